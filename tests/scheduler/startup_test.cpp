/*
 * Checks the first steps of a start and the fatal way out of the program. The command line yields
 * a suffix letter, the letter yields a notice text, and beginStartup shows that text in a box that
 * closes on a key or a time-out. Time is simulated, so the clock tells exactly how long the beep
 * and the wait took. Since the box is gone when beginStartup returns, a keyboard that copies the
 * screen at its first look is what lets a test see it. The fatal exits end the process and
 * therefore run in a forked child, judged by its exit code and the track.bat it leaves.
 */
#include "scheduler/startup.h"

#include <gtest/gtest.h>

#include <vector>

#include "station/config.h"
#include "support/fake_hardware_clock.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::FakeHost;

// Keeps the screen as it stood when the program first looked for a key.
class SnapshotKeyboard : public testing::ScriptedKeyboard {
public:
    SnapshotKeyboard(testing::FakeClock& clock, platform::Screen& screen) : ScriptedKeyboard(clock), screen_(screen) {}
    // The comma takes the snapshot before the scripted keyboard answers, since answering may move
    // the clock or use up a key.
    bool keyAvailable() override { return snap(), ScriptedKeyboard::keyAvailable(); }
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        return snap(), ScriptedKeyboard::waitForKeyOrTimeout(timeoutMs);
    }
    std::vector<std::string> rows;  // screen rows 1-25 at index 0-24

private:
    void snap()
    {
        // Filled rows mean the snapshot exists, so later looks leave it alone. Rows that stay
        // empty prove that no key was ever looked for.
        if (rows.empty())
            for (int row = 1; row <= platform::kScreenRows; ++row) rows.push_back(screen_.rowText(row));
    }
    platform::Screen& screen_;
};

struct StartupFixture : ::testing::Test {
    FakeHost fake;
    // Built on the clock and screen of fake, and used in turn by host, so these three members must
    // stay in this order.
    SnapshotKeyboard keyboard{fake.clock, fake.screen};
    platform::Host host{fake.screen, keyboard, fake.clock, fake.speaker, fake.commands};
    std::int64_t startMs = fake.clock.milliseconds();

    int start(std::vector<const char*> argv)
    {
        return beginStartup(host, consoleStyle(Config{}, false),
                            readCommandLine(static_cast<int>(argv.size()), argv.data()));
    }
};

TEST_F(StartupFixture, SuffixLetterIsAnnouncedInATimedNoticeBox)
{
    // Leaves a coloured attribute and some text behind, to show that the start clears them.
    fake.screen.setTextAttr(0x4F);
    fake.screen.write("left over");
    EXPECT_EQ(start({"quorvel", "B"}), 0);

    ASSERT_EQ(keyboard.rows.size(), 25u);
    const std::string text = "Adding 'B' to the root file name for all batch and .cfg files";
    // Index 12 is screen row 13. The bytes around the text are the box's sides, so this also
    // checks one blank of padding on either side.
    EXPECT_NE(keyboard.rows[12].find("\xBA " + text + " \xBA"), std::string::npos) << keyboard.rows[12];
    EXPECT_NE(keyboard.rows[11].find("\xC9\xCD"), std::string::npos);
    EXPECT_EQ(keyboard.rows[0], std::string(80, ' '));  // text mode cleared the screen first

    ASSERT_EQ(fake.speaker.tones.size(), 1u);
    EXPECT_EQ(fake.speaker.tones[0].frequency, 800);
    EXPECT_EQ(fake.clock.milliseconds() - startMs, 50 + 2000);  // the beep, then the whole time-out
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(fake.screen.rowText(row), std::string(80, ' ')) << row;
    // The mask keeps the background colour bits; the foreground may be anything on a cleared cell.
    EXPECT_EQ(fake.screen.cellAt(1, 13).attr & 0x70, 0x00);  // cleared in the screen background
}

TEST_F(StartupFixture, AKeyEndsTheNoticeEarly)
{
    keyboard.keyAt(startMs + 700, 'q');
    start({"quorvel", "bravo"});
    // The 50 ms beep lies inside these 700 ms: the key is due at an absolute time, so the box
    // waits just 650 ms more.
    EXPECT_EQ(fake.clock.milliseconds() - startMs, 700);
    EXPECT_EQ(keyboard.pending(), 0u);
    ASSERT_EQ(keyboard.rows.size(), 25u);
    EXPECT_NE(keyboard.rows[12].find("Adding 'b' to"), std::string::npos);
}

TEST_F(StartupFixture, WithoutSuffixNothingIsShownAndNoTimePasses)
{
    // The start must undo the hidden cursor and the small window even when it has no notice to
    // show.
    fake.screen.setCursorVisible(false);
    fake.screen.setWindow(10, 10, 20, 12);
    start({"quorvel"});
    EXPECT_TRUE(keyboard.rows.empty());
    EXPECT_TRUE(fake.speaker.tones.empty());
    EXPECT_EQ(fake.clock.milliseconds(), startMs);
    EXPECT_EQ(fake.screen.window(), platform::TextWindow{});
    EXPECT_TRUE(fake.screen.cursorVisible());
    EXPECT_EQ(fake.screen.textAttr(), 0x07);
}

TEST(Startup, SuffixLetterIsTheFirstCharacterOfTheFirstArgument)
{
    struct Case {
        std::vector<const char*> argv;
        char suffix;
    };
    // An empty argument gives 0 because its first character is the terminating zero, the same
    // value as having no argument.
    const Case cases[] = {
        {{"quorvel"}, 0}, {{"quorvel", "B"}, 'B'}, {{"quorvel", "xyz", "q"}, 'x'}, {{"quorvel", ""}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(readCommandLine(static_cast<int>(c.argv.size()), c.argv.data()).suffixLetter, c.suffix);
    // With a count of 0 the array must not be touched, as the null pointer shows.
    EXPECT_EQ(readCommandLine(0, nullptr).suffixLetter, 0);
}

TEST(Startup, NoticesPutTheMultitaskerFirstOnItsOwnLine)
{
    EXPECT_EQ(startupNotices(0, 0), "");
    EXPECT_EQ(startupNotices(0, 'B'), "Adding 'B' to the root file name for all batch and .cfg files");
    EXPECT_EQ(startupNotices(0x0200, 'B'),
              "Deskview Detected\r\nAdding 'B' to the root file name for all batch and .cfg files");
    // The multitasker line keeps its line end even when no suffix notice follows it.
    EXPECT_EQ(startupNotices(0x0200, 0), "Deskview Detected\r\n");
    EXPECT_EQ(detectDesqview(), 0);  // never present on this host
}

TEST(Startup, ProgramDirectoryOnlyFromAPathWithADrive)
{
    // The folder loses its trailing backslash except at a drive's root, where "C:" alone would
    // mean the current folder of that drive. Paths without a drive letter give an empty folder.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\QUORVEL\\QUORVEL.EXE", "C:\\QUORVEL"},
        {"D:\\STATION\\BIN\\QUORVEL.EXE", "D:\\STATION\\BIN"},
        {"C:\\QUORVEL.EXE", "C:\\"},
        {"C:QUORVEL.EXE", "C:"},
        {"/usr/local/bin/quorvel", ""},
        {"./quorvel", ""},
        {"q", ""},
        {"", ""},
    };
    for (auto [path, folder] : cases) EXPECT_EQ(programDirectory(path), folder) << path;
}

TEST(Startup, FatalMessageStandsAloneFromRowOne)
{
    FakeHost fake;
    platform::Host host = fake.host();
    // A small window, a blinking colour and a hidden cursor are what an open box could leave; the
    // message has to reset all three.
    fake.screen.setWindow(5, 5, 30, 10);
    fake.screen.setTextAttr(0x9E);
    fake.screen.setCursorVisible(false);
    fake.screen.write("box contents");
    showFatalMessage(host, "\r\nSort file failure:\r\n  Check kepFileName");
    EXPECT_EQ(fake.screen.rowText(1), std::string(80, ' '));
    // The message opens with a line break, so its text starts on row 2 and row 1 stays blank.
    EXPECT_EQ(fake.screen.rowText(2, 1, 20), "Sort file failure:  ");
    EXPECT_EQ(fake.screen.rowText(3, 1, 20), "  Check kepFileName ");
    EXPECT_EQ(fake.screen.rowText(5), std::string(80, ' '));
    EXPECT_EQ(fake.screen.cellAt(1, 2).attr, 0x07);
    EXPECT_EQ(fake.screen.cellAt(80, 25).attr, 0x07);
    EXPECT_TRUE(fake.screen.cursorVisible());
    EXPECT_EQ(fake.screen.window(), platform::TextWindow{});
}

// A kill in the middle of a save leaves its temporary file; the next start
// removes the station's own and keeps the files they were to replace, and
// the pass file's temporary of another station in the folder.
TEST(Startup, TemporariesOfInterruptedSavesAreRemovedAtStart)
{
    testing::ScratchDir station;
    // With suffix B the pass file's temporary is passB.tmp, so pass.tmp below belongs to another
    // station and stays. The others are a dot, the target's name and .tmp, with upper case found
    // too.
    const char* leftovers[] = {"passB.tmp",      ".quorvel.dat.tmp",  ".quorvel2.dat.tmp",
                               ".track.bat.tmp", ".keporder.txt.tmp", ".QUORVEL4.DAT.tmp"};
    // .profile.tmp has the same form but names no file of the station, so the form alone must not
    // be enough to delete it.
    const char* kept[] = {"pass.tmp", "passB.txt", "quorvel.dat", "track.bat", ".profile.tmp"};
    for (const char* name : leftovers) station.write(name, "half");
    for (const char* name : kept) station.write(name, "whole");
    removeInterruptedSaves('B');
    for (const char* name : leftovers) EXPECT_FALSE(station.exists(name)) << name;
    for (const char* name : kept) EXPECT_EQ(station.read(name), "whole") << name;
}

// The fatal exit ends with code 1 and leaves the pause of command x in
// track.bat, so a station loop never runs the last hand-over again; the
// out-of-passes pause written before it stays.
TEST(StartupDeathTest, FatalExitEndsWithCodeOneAtThePauseOfCommandX)
{
    // Forked at the statement, so the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string passHandOver = "call UO-22.bat L 12:10:00 1733141370 80 5 1 0 2000\r\ncall qvclean.bat UO-22";
    const std::string outOfPasses = "cls\r\n@Echo Hit ^C to abort, out of passes\r\n@PAUSE\r\n";
    const std::string exitPause = "cls\r\n@Echo Hit ^C to abort\r\n@PAUSE\r\n";
    testing::ScratchDir station;
    FakeHost fake;
    platform::Host host = fake.host();

    station.write("track.bat", passHandOver);
    // The exit happens in a forked child. Its file writes are seen here, but its changes to the
    // fake host are lost with it.
    EXPECT_EXIT(fatalExit(host, "\nexitinfo.dat file could not be opened for write.\n"), ::testing::ExitedWithCode(1),
                "");
    EXPECT_EQ(station.read("track.bat"), exitPause);

    station.write("track.bat", outOfPasses);
    // The last argument says that the out-of-passes pause is already written, so the exit must not
    // replace it.
    EXPECT_EXIT(fatalExit(host, "\nQuorvel Ran Out Of Passes\n", true), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(station.read("track.bat"), outOfPasses);

    // A start without a configuration file ends in the fatal exit.
    station.write("track.bat", passHandOver);
    // Typed before the fork, so that the child's copy of the keyboard holds it; otherwise the
    // child would find no key for the box.
    fake.keyboard.typeKey(platform::key::kEnter);  // for the box about the missing file
    const char* argv[] = {"quorvel"};
    testing::FakeHardwareClock hardwareClock(fake.clock);
    EXPECT_EXIT(runQuorvel(host, hardwareClock, readCommandLine(1, argv)), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(station.read("track.bat"), exitPause);
}

}  // namespace
}  // namespace quorvel::scheduler
