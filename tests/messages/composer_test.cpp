// Key m on fake hardware: scripted keys, the child programs and the
// interpreter's lines recorded (or acted out by the test), a scratch folder
// as the station folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/keyboard.h"
#include "messages/composer.h"
#include "support/command_test_support.h"
#include "support/pfh_reader.h"

namespace quorvel::messages {
namespace {

namespace key = platform::key;
using Lines = std::vector<std::string>;

constexpr std::int32_t k142530 = 1699971930;  // 2023-11-14 14:25:30 UTC

// The folder is given in DOS form, with a backslash; an empty one keeps the satellite off the menu
// of key m.
scheduler::SatellitePriority satellite(const std::string& name, const std::string& folder)
{
    scheduler::SatellitePriority entry;
    entry.satName = name;
    entry.priority = 5;
    entry.directory = folder;
    return entry;
}

// Each test scripts every key before press('m'), because the composition runs to its end inside
// that call. A pending() of 0 afterwards shows that the composer asked for exactly the scripted
// keys, no fewer.
class Composer : public testing::CommandFixture {
protected:
    Composer()
    {
        clock.set(k142530);
        station.config.mycall = "G0XYZ";
        station.priorities.entries = {satellite("SO-50", "pb\\so50")};
        // Writing a file is what creates the satellite's folder; the uploads land there.
        dir.write("pb/so50/.keep", "");
        // act() reads the members below when a command runs, so a test may still set typed and the
        // sizes after construction.
        commands.onRun = [this](const std::string& line) { return act(line); };
    }

    // What the programs do: the editor adds the text, the archivers write
    // their archives when the test gave them a size.
    int act(const std::string& line)
    {
        // The file name starts after the 9 characters of the command word and its space. The
        // composed header and greeting are already in the file, so the typed text goes behind
        // them.
        if (line.rfind("ted3.com ", 0) == 0) {
            std::string text = dir.read(line.substr(9)) + typed;
            // Pads or cuts the whole file, header included, to the exact size the test asks for.
            if (messageSize) text.resize(*messageSize, 'x');
            dir.write(line.substr(9), text);
        }
        // Takes exactly 10 characters as the archive name, which fits 142530.zip and 142530.lzh;
        // tests that set a size must therefore use the time name.
        if (line.rfind("pkzip -a ", 0) == 0 && zipSize) dir.write(line.substr(9, 10), std::string(*zipSize, 'z'));
        if (line.rfind("lha a ", 0) == 0 && lzhSize) dir.write(line.substr(6, 10), std::string(*lzhSize, 'l'));
        // Reports success even when no archive was written. The copy and del lines are only
        // recorded, so files they name stay in the scratch folder.
        return 0;
    }
    // Picks the first satellite, then ends each of the four answers with Return. With
    // useTimeMsgName at 0 a fifth question, the message name, follows, and those tests type their
    // keys themselves.
    void answer(const std::string& destination, const std::string& title = "", const std::string& keywords = "",
                const std::string& expiry = "")
    {
        keyboard.type("1" + destination + "\r" + title + "\r" + keywords + "\r" + expiry + "\r");
    }
    void send() { keyboard.type("\r"); }  // "hit return to send message"
    std::optional<pfh::File> upload(const std::string& name = "142530.out")
    {
        return pfh::read(dir.read("pb/so50/" + name));
    }
    Lines linesStartingWith(const std::string& word) const
    {
        Lines found;
        for (const std::string& line : commands.lines)
            if (line.rfind(word, 0) == 0) found.push_back(line);
        return found;
    }

    std::string typed = "The text.\n";
    // Left unset, an archiver writes no file and the editor leaves the message at its natural
    // length.
    std::optional<std::size_t> zipSize, lzhSize, messageSize;
};

// The index counts from zero: 0 gives 1, 8 gives 9, and 9 already gives a.
TEST(SatelliteKeys, HexDigitsThenLettersFromTheEleventh)
{
    std::string keys;
    for (int k = 0; k < 15; ++k) keys += satelliteKey(k);
    EXPECT_EQ(keys, "123456789abcdef");
}

// A satellite without a folder is left out but keeps its number, so FO-29 stays 3 after the
// missing ISS at 2. The key thus matches the position in the priority list.
TEST_F(Composer, OnlySatellitesWithAMessageFolderAreOffered)
{
    station.priorities.entries = {satellite("SO-50", "pb\\so50"), satellite("ISS", ""), satellite("FO-29", "pb\\fo29"),
                                  satellite("AO-07", "pb\\ao07")};
    keyboard.type("20");  // 2 has no folder: asked again; 0 returns
    press('m');
    std::string menu = keyboard.shots.front();
    EXPECT_NE(menu.find("1 - SO-50"), std::string::npos);
    EXPECT_EQ(menu.find("ISS"), std::string::npos);
    EXPECT_NE(menu.find("3 - FO-29"), std::string::npos);
    EXPECT_NE(menu.find("4 - AO-07"), std::string::npos);
    EXPECT_NE(menu.find("0 - return to Quorvel"), std::string::npos);
    EXPECT_EQ(keyboard.shots.size(), 2u);
    EXPECT_TRUE(commands.lines.empty());
    EXPECT_EQ(keyboard.pending(), 0u);
}

TEST_F(Composer, TimeNamedMessageWithHeaderGreetingAndSignature)
{
    station.config.msgDir = "sent";
    station.config.suffixFile = "sig.txt";
    dir.write("sig.txt", "73 de G0XYZ\r\n");
    // The lookup ignores case, as n0abc finds N0ABC, and the name ends at the first space, so the
    // trailing x stays out of the greeting.
    dir.write("userlist.txt", "W1AW    Hiram\r\nN0ABC   Bob   x\r\n");
    answer("n0abc", "Hello there", "news", "");
    send();
    press('m');
    EXPECT_EQ(commands.lines,
              (Lines{"ted3.com 142530.msg", "copy 142530.msg sent", "del 142530.msg", "del 142530.bak"}));
    // The signature stands before the typed text because it is in the file when the editor opens,
    // and act() appends.
    std::string text =
        "To:    n0abc\r\nFrom:  G0XYZ\r\nTime:  142530 UTC\r\nDate:  14NOV23\r\nTitle: Hello there\r\n"
        "----------------\r\nHello Bob,\r\n\r\n73 de G0XYZ\r\nThe text.\n";
    // Still readable after the del line, since that command was only recorded.
    EXPECT_EQ(dir.read("142530.msg"), text);
    auto file = upload();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body, text);
    EXPECT_EQ(file->text(0x14), "n0abc");
    EXPECT_EQ(file->text(0x10), "G0XYZ");
    EXPECT_EQ(file->text(0x26), "142530.msg");
    EXPECT_EQ(file->number(0x19), 0u);
    // An empty expiry answer means two days: 2 * 86400 = 172800 seconds from the clock's time.
    EXPECT_EQ(file->number(0x17), static_cast<std::uint32_t>(k142530 + 172800));
    EXPECT_EQ(keyboard.pending(), 0u);
}

TEST_F(Composer, GreetingWithoutAHeaderBlockOrAKnownCorrespondent)
{
    station.config.addMessageHeader = 0;
    station.config.greeting = "Hi all";
    // The second line matches the destination but ends before any name, and the last has no line
    // end; neither may upset the lookup, and the greeting stands alone.
    dir.write("userlist.txt", "N0AB\r\nN0ABC\r\n\x01\x02garbage without end");  // a line too short for a name
    answer("N0ABC", "", "", "7");
    send();
    press('m');
    EXPECT_EQ(dir.read("142530.msg"), "Hi all\r\n\r\nThe text.\n");
    auto file = upload();
    ASSERT_TRUE(file);
    // The expiry answer counts days, so 7 adds 604800 seconds.
    EXPECT_EQ(file->number(0x17), static_cast<std::uint32_t>(k142530 + 7 * 86400));
    EXPECT_EQ(file->find(0x22), nullptr);
}

TEST_F(Composer, EscInAnyAnswerEndsWithNothingWritten)
{
    station.config.useTimeMsgName = 0;
    // Each row gets one question further before Esc, the last one to the message name. Esc does
    // not cut the answer short: the keys after it, up to Return, are still consumed, as the
    // pending() check shows.
    const std::string answers[] = {"\x1b\r", "N0ABC\rT\x1b\r", "N0ABC\rT\rkw\x1b\r", "N0ABC\rT\rkw\r\x1b\r",
                                   "N0ABC\rT\rkw\r2\rab\x1b.txt\r"};
    for (const std::string& keys : answers) {
        keyboard.type("1" + keys);
        press('m');
        EXPECT_TRUE(commands.lines.empty()) << keys;
        EXPECT_EQ(keyboard.pending(), 0u) << keys;
    }
    // The iterator does not descend into folders, hence the separate look into pb/so50.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // pb alone
    EXPECT_FALSE(dir.exists("pb/so50/142530.out"));
}

TEST_F(Composer, EmptyDestinationSoundsAndAsksAgain)
{
    // The first Return is the empty destination; the same question then takes N0ABC, and three
    // Returns leave title, keywords and expiry empty.
    keyboard.type("1\rN0ABC\r\r\r\r");
    send();
    press('m');
    EXPECT_TRUE(upload());
    ASSERT_FALSE(speaker.tones.empty());
    EXPECT_EQ(speaker.tones.front().frequency, 800);
    EXPECT_EQ(speaker.tones.front().durationMs, 100);
}

TEST_F(Composer, TypedNamesAndTheirLengthRules)
{
    station.config.useTimeMsgName = 0;
    struct Case {
        std::string typed, editor, upload, box;
    };
    // A name may have 1 to 8 characters and an extension of up to 3; no name at all becomes
    // quorvel.msg. The last two rows pass the length rule and are refused for characters that
    // would act on a command line. Accepted rows need distinct names, because their files stay
    // behind and a taken name is refused.
    const Case cases[] = {
        {"notes.txt", "ted3.com notes.txt", "notes.out", ""},
        {"memo", "ted3.com memo", "memo.out", ""},
        {"", "ted3.com quorvel.msg", "quorvel.out", ""},
        {"averylongname.txt", "", "", "Message name length error"},
        {"notes.text", "", "", "Message name length error"},
        {".txt", "", "", "Message name length error"},
        {"a>b.txt", "", "", "Cannot open file a>b.txt"},
        {"-r.txt", "", "", "Cannot open file -r.txt"},
    };
    for (const Case& c : cases) {
        commands.lines.clear();
        keyboard.shots.clear();
        keyboard.type("1N0ABC\r\r\r\r" + c.typed + "\r");
        // An accepted name leads on to the send prompt, a refused one to an error box that waits
        // for any key; the wrong key here would leave the script out of step.
        if (c.box.empty())
            send();
        else
            keyboard.typeKey(' ');
        press('m');
        EXPECT_EQ(commands.lines.empty() ? "" : commands.lines.front(), c.editor) << c.typed;
        EXPECT_EQ(upload(c.upload).has_value(), !c.upload.empty()) << c.typed;
        if (!c.box.empty()) {
            EXPECT_TRUE(keyboard.shown(c.box)) << c.typed;
        }
        EXPECT_EQ(keyboard.pending(), 0u) << c.typed;
    }
    EXPECT_FALSE(dir.exists("a>b.txt"));
    EXPECT_TRUE(dir.exists("memo"));
    // Names are checked before any file is made.
    EXPECT_FALSE(dir.exists("averylongname.txt"));
    EXPECT_FALSE(dir.exists("notes.text"));
}

// A name already taken by a file the composition would make, replace or
// delete ends the message at once: nothing runs, the file stays as it was.
TEST_F(Composer, ANameAlreadyTakenEndsTheMessageBeforeAnyFileIsMade)
{
    struct Case {
        std::string typed, compressor, existing, box;
    };
    // Besides the message itself, the check covers the .bak that the clean-up deletes, the archive
    // of the chosen compressor and the .out file in the satellite's folder. Case is ignored, since
    // on a DOS disk both spellings are one file.
    const Case cases[] = {
        {"quorvel.pri", "", "quorvel.pri", "Error, quorvel.pri already exists"},
        {"QUORVEL.CFG", "", "quorvel.cfg", "Error, QUORVEL.CFG already exists"},
        {"track", "", "track", "Error, track already exists"},
        {"pass.txt", "", "pass.bak", "Error, pass.bak already exists"},
        {"keps.txt", "zip", "keps.zip", "Error, keps.zip already exists"},
        {"keps.txt", "a", "keps.lzh", "Error, keps.lzh already exists"},
        {"", "", "pb/so50/quorvel.out", "Error, quorvel.out already exists"},
        {"", "", "pb/so50/QUORVEL.OUT", "Error, quorvel.out already exists"},
    };
    station.config.useTimeMsgName = 0;
    for (const Case& c : cases) {
        station.config.compressor = c.compressor;
        dir.write(c.existing, "station file");
        commands.lines.clear();
        keyboard.shots.clear();
        keyboard.type("1N0ABC\r\r\r\r" + c.typed + "\r");
        keyboard.typeKey(' ');
        press('m');
        EXPECT_TRUE(keyboard.shown(c.box)) << c.existing;
        EXPECT_TRUE(commands.lines.empty()) << c.existing;
        EXPECT_EQ(dir.read(c.existing), "station file") << c.existing;
        EXPECT_EQ(keyboard.pending(), 0u) << c.existing;
        // Clears the way for the next row and for the count of folder entries after the loop.
        std::filesystem::remove(dir.path() / c.existing);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // pb alone
    // The time name too: an earlier message of the same second stays.
    station.config.useTimeMsgName = 1;
    dir.write("142530.msg", "an earlier message");
    answer("N0ABC");
    keyboard.typeKey(' ');
    press('m');
    EXPECT_TRUE(keyboard.shown("Error, 142530.msg already exists"));
    EXPECT_EQ(dir.read("142530.msg"), "an earlier message");
    EXPECT_TRUE(commands.lines.empty());
}

// The upload name is checked before the editor starts, so nobody types a message that cannot be
// stored.
TEST_F(Composer, AnUploadFileAlreadyThereIsNotReplaced)
{
    dir.write("pb/so50/142530.out", "old");
    answer("N0ABC");
    keyboard.typeKey(' ');
    press('m');
    EXPECT_TRUE(keyboard.shown("Error, 142530.out already exists"));
    EXPECT_TRUE(keyboard.shown(" in dir pb\\so50"));
    EXPECT_TRUE(commands.lines.empty());
    EXPECT_EQ(dir.read("pb/so50/142530.out"), "old");
}

// A 1 at the send prompt, where Return would send, drops the message: its file and the editor's
// backup are deleted and no upload is made.
TEST_F(Composer, AbortAfterTheEditorDeletesTheMessage)
{
    answer("N0ABC");
    keyboard.type("1");
    press('m');
    EXPECT_EQ(commands.lines, (Lines{"ted3.com 142530.msg", "del 142530.msg", "del 142530.bak"}));
    EXPECT_FALSE(dir.exists("pb/so50/142530.out"));
}

// Compressor a runs both archivers and compares sizes. At 400 bytes the message goes out as it is,
// although the archives of 100 and 90 bytes are smaller.
TEST_F(Composer, AutomaticChoiceSendsASmallMessageUncompressed)
{
    station.config.compressor = "a";
    messageSize = 400;
    zipSize = 100;
    lzhSize = 90;
    answer("N0ABC");
    keyboard.typeKey(key::kF1);  // no enclosure
    keyboard.typeKey(' ');       // the result box
    press('m');
    ASSERT_EQ(dir.read("142530.msg").size(), 400u);
    EXPECT_EQ(linesStartingWith("pkzip"), Lines{"pkzip -a 142530.zip 142530.msg "});
    EXPECT_EQ(linesStartingWith("lha"), Lines{"lha a 142530.lzh 142530.msg "});
    // The unused archives go first, then the message and its backup; dir.txt belongs to the
    // enclosure chooser.
    EXPECT_EQ(linesStartingWith("del"),
              (Lines{"del dir.txt", "del 142530.zip", "del 142530.lzh", "del 142530.msg", "del 142530.bak"}));
    EXPECT_TRUE(keyboard.shown("LHARC:   142530.lzh - 90 bytes"));
    EXPECT_TRUE(keyboard.shown("UNCMP:   142530.msg - 400 bytes"));
    EXPECT_TRUE(keyboard.shown("Sending file 142530.msg (type 0)"));
    auto file = upload();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body.size(), 400u);
    EXPECT_EQ(file->number(0x19), 0u);
}

// A missing archive counts as a huge one, so it can never win: 500 bytes beat 1410065407. The type
// and file name in the upload must then both follow the zip.
TEST_F(Composer, AutomaticChoiceWithoutAnLhaArchiveTakesPkzip)
{
    station.config.compressor = "a";
    messageSize = 2000;
    zipSize = 500;  // no .lzh: counted as 1410065407 bytes
    answer("N0ABC");
    keyboard.typeKey(key::kF1);
    keyboard.typeKey(' ');
    press('m');
    EXPECT_TRUE(keyboard.shown("LHARC:   142530.lzh - 1410065407 bytes"));
    EXPECT_TRUE(keyboard.shown("Sending file 142530.zip (type 2)"));
    auto file = upload();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body, std::string(500, 'z'));
    EXPECT_EQ(file->number(0x19), 2u);
    EXPECT_EQ(file->text(0x26), "142530.zip");
    // The losing archive is deleted at once, even though it was never made; the one sent goes
    // last, after its bytes are in the upload.
    EXPECT_EQ(linesStartingWith("del"),
              (Lines{"del dir.txt", "del 142530.lzh", "del 142530.msg", "del 142530.bak", "del 142530.zip"}));
}

TEST_F(Composer, LhaWithAnEnclosureFoundWhateverItsCase)
{
    station.config.compressor = "lzh";
    station.config.msgDir = "OUTBOX";
    dir.write("outbox/Report.TXT", "report");
    lzhSize = 300;
    answer("N0ABC", "T", "kw");
    keyboard.typeKey(key::kF6);
    keyboard.type("nothere.txt\r");
    keyboard.typeKey(key::kF2);  // not found: the bell, then the command line again
    keyboard.typeKey(key::kF6);
    keyboard.type("REPORT.txt\r");
    keyboard.typeKey(key::kF2);
    keyboard.type("13\r");  // file type
    press('m');
    ASSERT_EQ(screen.presented.size(), 1u);
    EXPECT_NE(screen.presented.front().find("cannot find OUTBOX\\nothere.txt, try a new path or filename"),
              std::string::npos);
    EXPECT_EQ(speaker.tones.size(), 1u);
    // The folder keeps the spelling of the configuration, while the file name takes the one found
    // on disk, not the one typed.
    EXPECT_EQ(linesStartingWith("lha"), Lines{"lha a 142530.lzh 142530.msg OUTBOX\\Report.TXT"});
    auto file = upload();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body, std::string(300, 'l'));
    EXPECT_EQ(file->number(0x19), 3u);
    EXPECT_EQ(file->number(0x08), 13u);
    EXPECT_EQ(file->text(0x26), "142530.lzh");
}

// The archiver reported success, so the failure only shows when the archive is opened. The message
// must survive that, as it is the sole copy of the text.
TEST_F(Composer, AWriterFailureKeepsTheMessageAndSkipsTheCleanUp)
{
    station.config.compressor = "zip";  // the archiver writes nothing
    answer("N0ABC");
    keyboard.typeKey(key::kF1);
    keyboard.typeKey(' ');
    press('m');
    EXPECT_TRUE(keyboard.shown("Error opening 142530.zip for input,"));
    EXPECT_EQ(commands.lines, (Lines{"ted3.com 142530.msg", "del dir.txt", "pkzip -a 142530.zip 142530.msg "}));
    EXPECT_TRUE(dir.exists("142530.msg"));
}

}  // namespace
}  // namespace quorvel::messages
