/*
 * Checks how station configuration text turns into Config values and what happens to values a file
 * leaves out. One group of tests walks the key table through forEachKey and pins its names, order,
 * types and defaults. The fixture tests write a small file into a scratch folder, run readConfig
 * over a Config that lives for the whole test, and then look at the fields, the fake screen, the
 * fake clock or the fake keyboard. Several of them read twice on purpose, because the second
 * reading starts from what the first one left. The last test feeds the example station's file line
 * by line to applyConfigLine.
 */
#include "station/config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::FakeHost;
using testing::ScratchDir;

// The defaulted comparison goes member by member, so a changed name, type letter or default value
// is enough to fail the row.
struct KeyRow {
    std::string name, type, defaultValue;
    bool operator==(const KeyRow&) const = default;
};

// GoogleTest finds this operator through KeyRow's namespace and uses it to print a mismatch. The
// quotes around the value keep an empty default visible.
std::ostream& operator<<(std::ostream& out, const KeyRow& row)
{
    return out << row.name << " " << row.type << " '" << row.defaultValue << "'";
}

// Describes one field of the key table as name, kind and value.
struct Describe {
    std::string_view name;
    KeyRow operator()(std::int16_t v) const { return {std::string(name), "I", std::to_string(v)}; }
    KeyRow operator()(std::int32_t v) const { return {std::string(name), "L", std::to_string(v)}; }
    KeyRow operator()(double v) const
    {
        char text[32];
        // %g drops trailing zeros, so 33.08 stays "33.08" and 1.0 becomes "1", where
        // std::to_string would give "33.080000". The expected table relies on this short form.
        std::snprintf(text, sizeof text, "%g", v);
        return {std::string(name), "R", text};
    }
    // Texts are built by appending: GCC 12 at -O2 warns falsely (restrict)
    // about a literal + a temporary string.
    KeyRow operator()(const ElevationMask& v) const
    {
        std::string text;
        for (auto e : v) {
            // Any number adds at least one character, so the text is empty only before the first
            // element. That puts commas between values and none at the front.
            if (!text.empty()) text += ',';
            text += std::to_string(e);
        }
        return {std::string(name), "V", text};
    }
    KeyRow operator()(const TextKey& v) const
    {
        std::string type = "T";
        // The limit becomes part of the type, so a text key with a limit of 60 is described as
        // "T60" and a changed limit fails the table test.
        type += std::to_string(v.limit);
        return {std::string(name), type, v.value};
    }
    // The key has several slots but one row in the table, so the first slot stands for its
    // default.
    KeyRow operator()(const UserCommandKey& v) const { return {std::string(name), "T59", v.slots[0]}; }
};

// Takes its own copy of the Config, which gives forEachKey fields it may bind to without touching
// the caller's object. The rows come out in the order of the walk, and the table test depends on
// that.
std::vector<KeyRow> describeKeys(Config config)
{
    std::vector<KeyRow> rows;
    forEachKey(config, [&](std::string_view name, auto&& field) {
        rows.push_back(Describe{name}(field));
        // Returning false lets the walk go on to the next key; the table test needs it to reach
        // the last one.
        return false;
    });
    return rows;
}

TEST(ConfigKeys, EveryKeyInOrderWithItsTypeAndDefault)
{
    // Adding, removing, moving or retyping a key means changing this list at the same position,
    // and the count below as well.
    const std::vector<KeyRow> expected = {
        {"beforeAOS", "I", "30"},
        {"beforeLOS", "I", "30"},
        {"abortMin", "I", "60"},
        {"abortElevationMin", "I", "2"},
        {"startElevationMin", "I", "1"},
        {"beepBefore", "I", "60"},
        {"numberBeepCycles", "I", "5"},
        {"beepSpeed", "I", "10"},
        {"beepOnZeroPriority", "I", "0"},
        {"injectI", "I", "80"},
        {"screenSaveSeconds", "I", "120"},
        {"holdToLOS", "I", "0"},
        {"currentPassColor", "I", "10"},
        {"futurePassColor", "I", "3"},
        {"borderColor", "I", "1"},
        {"commandColor", "I", "5"},
        {"currentTimeColor", "I", "9"},
        {"titleColor", "I", "4"},
        {"termTextColor", "I", "14"},
        {"termBackColor", "I", "1"},
        {"deadPassColor", "I", "5"},
        {"commPort", "I", "1"},
        {"baudRate", "I", "19200"},
        {"cpAddress", "I", "0"},
        {"cpInterrupt", "I", "0"},
        {"asciiTransferDelay", "I", "0"},
        {"tbcommPort", "I", "2"},
        {"tbbaudRate", "I", "9600"},
        {"tbcpAddress", "I", "0"},
        {"tbcpInterrupt", "I", "0"},
        {"tbasciiTransferDelay", "I", "0"},
        {"expandTabs", "I", "8"},
        {"backgroundColor", "I", "0"},
        {"logoColor", "I", "12"},
        {"directvideo", "I", "1"},
        {"conflictColor", "I", "6"},
        {"aboveHorizonColor", "I", "14"},
        {"belowHorizonColor", "I", "7"},
        {"rotorColor", "I", "3"},
        {"maximumRuns", "I", "3"},
        {"cwFreq", "I", "800"},
        {"marktime", "I", "50"},
        {"spaceMarkTime", "I", "75"},
        {"useTimeMsgName", "I", "1"},
        {"addMessageHeader", "I", "1"},
        {"deleteMsgSource", "I", "1"},
        {"compressionThreshold", "L", "1000"},
        {"dvSwaps", "I", "10"},
        {"swapEnvironmentSize", "I", "0"},
        {"passesToDisplay", "I", "4"},
        {"beepMode", "I", "0"},
        {"maxPgCycles", "I", "5"},
        {"addUploadLF", "I", "0"},
        {"sortGenThreshold", "I", "50"},
        {"kepSearchHours", "I", "48"},
        {"genKepZeroPriority", "I", "0"},
        {"stopTBAtStart", "I", "0"},
        {"genKepMinElevation", "V", "0,0,0,0,0,0,0,0"},
        {"minKepTimeStep", "I", "15"},
        {"dailyBatchRunSeconds", "I", "0"},
        {"orbitdrvTrackOnExit", "I", "0"},
        {"KCTdisableDelay", "I", "2200"},
        {"stopKCTAtStart", "I", "0"},
        {"parkKCTAtStart", "I", "0"},
        {"parkTBAtStart", "I", "0"},
        {"tbParkSeconds", "I", "0"},
        {"parkAzimuth", "I", "0"},
        {"parkElevation", "I", "0"},
        {"parkKCTwait", "I", "0"},
        {"flashHorizon", "I", "60"},
        {"rotorInterrupt", "I", "99"},
        {"twoLineKeps", "I", "1"},
        {"changeRdDisplay", "I", "0"},
        {"displayAOSLOS", "I", "0"},
        {"horizonBeep", "I", "1"},
        {"abortWhenIdle", "I", "0"},
        {"abortIdleSeconds", "I", "1"},
        {"updateClockOnExit", "I", "0"},
        {"clockAdjustSeconds", "I", "0"},
        {"residentClockMinutes", "I", "0"},
        {"idleTaskRunSeconds", "I", "0"},
        {"debug", "I", "0"},
        {"tbTrackOnExit", "I", "0"},
        {"tbAutoKepUpdate", "I", "0"},
        {"tbupdateClockOnExit", "I", "0"},
        {"screenBlankCalculate", "I", "1"},
        {"screenFreqCycles", "I", "2"},
        {"screenColorCycles", "I", "1"},
        {"screenPatternCycles", "I", "1"},
        {"screenLineRate", "I", "500"},
        {"screenLineStep", "I", "1"},
        {"screenSaveMode", "I", "1"},
        {"swapType", "I", "3"},
        {"keepPassLog", "I", "1"},
        {"exitToTrack", "I", "0"},
        {"dravelonTimeDelay", "I", "2000"},
        {"passMessageStartDelay", "I", "2000"},
        {"displaySatelliteCaps", "I", "0"},
        {"renameXULtoOUT", "I", "1"},
        {"rotorStop", "I", "-1"},
        {"siteLatitude", "R", "33.08"},
        {"siteLongitude", "R", "-97.15"},
        {"siteElevation", "L", "206"},
        {"aoslosAccuracy", "R", "1"},
        {"kepFileName", "T60", "orbs???n.ele"},
        {"compressor", "T3", ""},
        {"mycall", "T9", "Quorvel"},
        {"suffixFile", "T59", ""},
        {"editor", "T59", "ted3.com"},
        {"userCommand", "T59", ""},
        {"vCommand", "T59", ""},
        {"dosCommand", "T59", ""},
        {"externalBeepPath", "T59", ""},
        {"msgDir", "T59", ""},
        {"greeting", "T30", "Hello"},
        {"dailyBatchTime", "T5", ""},
        {"termFkey4", "T39", ""},
        {"termFkey5", "T39", ""},
        {"termFkey6", "T39", ""},
        {"termFkey7", "T39", ""},
        {"termFkey8", "T39", ""},
        {"termFkey9", "T39", ""},
        {"termFkey10", "T39", ""},
        {"termFkey11", "T39", ""},
        {"termFkey12", "T39", ""},
    };
    ASSERT_EQ(expected.size(), 125u);
    std::vector<KeyRow> actual = describeKeys(Config{});
    // Must stop the test on a mismatch, because the loop indexes both vectors with the same i.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "key " << i + 1;
}

// Matching is case-blind and asks for nothing after the name, so a key that began another would
// also catch the longer key's lines. The names termFkey10 to termFkey12 can stand in the table
// because there is no plain termFkey1.
TEST(ConfigKeys, NoKeyBeginsAnother)
{
    std::vector<KeyRow> keys = describeKeys(Config{});
    auto lower = [](std::string s) {
        // std::tolower is defined only for unsigned char values and EOF, hence the cast before the
        // call.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const KeyRow& a : keys)
        for (const KeyRow& b : keys)
            if (a.name != b.name) {
                // With a start position of 0, rfind can match only at the front, so a result of 0
                // means that a begins b. A name found further in, as commPort is inside
                // tbcommPort, does no harm.
                EXPECT_NE(lower(b.name).rfind(lower(a.name), 0), 0u) << a.name << " / " << b.name;
            }
}

// A station folder with one configuration file, read over a given Config.
class ConfigReading : public ::testing::Test {
protected:
    // Writes the text under the name that belongs to the suffix, then reads it with the same
    // suffix. The fixture's config is not reset in between, so a second call in one test shows
    // what a reading keeps and what it replaces.
    int read(const std::string& text, char suffix = 0)
    {
        dir.write(configFileName(suffix), text);
        auto host = fake.host();
        return readConfig(host, false, suffix, config);
    }
    // Rows count from 1. The newline after each one keeps a search from matching text that runs
    // across two rows.
    std::string screenText() const
    {
        std::string all;
        for (int row = 1; row <= platform::kScreenRows; ++row) all += fake.screen.rowText(row) + "\n";
        return all;
    }

    ScratchDir dir;
    FakeHost fake;
    Config config;
};

// The one character after the name is dropped and the value starts right behind it. In "beforeAOS
// = 45" the blank is dropped, the value is "= 45", and a number cannot start with an equals sign,
// so it reads as 0. In "beforeAOSx=5" the x is dropped in the same way and "=5" gives 0.
TEST_F(ConfigReading, KeyMatchingAndWhereTheValueBegins)
{
    struct Case {
        const char* line;
        int beforeAOS;
    } cases[] = {
        {"BEFOREAOS=45", 45},                             // case-blind
        {"beforeAOS = 45", 0},                            // the value starts at the equals sign
        {"beforeAOS 45", 45},                             // any one character separates
        {"beforeAOS\t45", 45}, {"beforeAOS=  \t45", 45},  // numbers skip blanks and tabs
        {"beforeAOSx=5", 0},                              // nothing is needed after the name
        {"beforeAOS", 0},                                 // no value at all reads as 0
        {" beforeAOS=45", 99},                            // a blank before the key matches nothing
        {";beforeAOS=45", 99},                            // comment
        {"beforeAO=45", 99},   {"beforeAOS=45\r", 45},   {"beforeAOS=-12abc", -12}, {"beforeAOS=abc", 0},
    };
    for (const Case& c : cases) {
        // 99 is neither the default of 30 nor a value in the lines, so it tells a line that
        // matched no key (still 99) from one that matched but held no number (0).
        config.beforeAOS = 99;
        ASSERT_EQ(read(std::string(c.line) + "\n"), kConfigRead);
        EXPECT_EQ(config.beforeAOS, c.beforeAOS) << c.line;
    }
}

// Integers too large for their field keep their low bits: 38400 - 65536 = -27136 in 16 bits, and
// -2147483649 + 4294967296 = 2147483647 in 32 bits. Reals skip the leading blank and stop at the
// first character that does not fit, so " -12.5e1x" is -125.
TEST_F(ConfigReading, NumbersWrapAtTheirWidthAndRealsReadDecimals)
{
    read(
        "sortGenThreshold=99999999999\ncompressionThreshold=99999999999\nsiteElevation=-2147483649\n"
        "siteLatitude= -12.5e1x\nsiteLongitude=inf\nrotorStop=-1\nbaudRate=38400\n");
    EXPECT_EQ(config.sortGenThreshold, -6145);           // 99999999999 modulo 2^16
    EXPECT_EQ(config.compressionThreshold, 1215752191);  // modulo 2^32
    EXPECT_EQ(config.siteElevation, 2147483647);
    EXPECT_DOUBLE_EQ(config.siteLatitude, -125.0);
    EXPECT_DOUBLE_EQ(config.siteLongitude, 0.0);  // only decimal forms are numbers
    EXPECT_EQ(config.rotorStop, -1);
    EXPECT_EQ(config.baudRate, -27136);  // 38400 does not fit 16 bits
}

// Unquoted text ends at the first blank, while quoted text is taken from between the quotes even
// when something stands before them, as in x"dir /w". Both are cut to the key's limit: mycall
// holds 9 characters, so VERYLONGCALLSIGN becomes VERYLONGC.
TEST_F(ConfigReading, QuotedAndUnquotedTexts)
{
    read(
        "kepFileName=keps.txt extra\n"
        "greeting=\"Hi there\" and more\n"
        "mycall=VERYLONGCALLSIGN\n"
        "editor=\"a very long quoted text that runs on far beyond the fifty-nine characters allowed\"\n"
        "msgDir= c:\\msg\n"
        "dosCommand=x\"dir /w\"\n"
        "compressor=\"\"\n");
    EXPECT_EQ(config.kepFileName, "keps.txt");
    EXPECT_EQ(config.greeting, "Hi there");
    EXPECT_EQ(config.mycall, "VERYLONGC");
    // This prefix has 62 characters and the limit is 59, so the stored text ends in "fifty-n". The
    // whole line is 90 characters long, which keeps its closing quote within one 99-character
    // piece.
    std::string quoted = "a very long quoted text that runs on far beyond the fifty-nine";
    EXPECT_EQ(config.editor, quoted.substr(0, 59));
    EXPECT_EQ(config.msgDir, "");  // the value began with a blank
    EXPECT_EQ(config.dosCommand, "dir /w");
    EXPECT_EQ(config.compressor, "");

    // Reads over the values of the first call, which is how the checks below can show that an
    // unclosed quote leaves the old text in place.
    read("greeting=\"Hi there\nkepFileName=\"unclosed\n");
    EXPECT_EQ(config.greeting, "Hi there");  // unchanged without the closing quote
    EXPECT_EQ(config.kepFileName, "keps.txt");
}

// Values are adjusted as they are read: passesToDisplay of 20 or 21 becomes 22 while 19 stays,
// minKepTimeStep is at least 1, aoslosAccuracy is at least 0.1, and any directvideo other than 0
// becomes 1.
TEST_F(ConfigReading, SpecialRules)
{
    struct Case {
        const char* text;
        std::int16_t passes, step, video;
        double accuracy;
    } cases[] = {
        {"passesToDisplay=21\nminKepTimeStep=0\naoslosAccuracy=0.01\ndirectvideo=5\n", 22, 1, 1, 0.1},
        {"passesToDisplay=19\nminKepTimeStep=-4\naoslosAccuracy=0.5\ndirectvideo=0\n", 19, 1, 0, 0.5},
        {"passesToDisplay=20\nminKepTimeStep=2\naoslosAccuracy=-3\ndirectvideo=-1\n", 22, 2, 1, 0.1},
    };
    for (const Case& c : cases) {
        read(c.text);
        EXPECT_EQ(config.passesToDisplay, c.passes) << c.text;
        EXPECT_EQ(config.minKepTimeStep, c.step) << c.text;
        EXPECT_EQ(config.directvideo, c.video) << c.text;
        EXPECT_DOUBLE_EQ(config.aoslosAccuracy, c.accuracy) << c.text;
    }
}

TEST_F(ConfigReading, BackgroundColorClearsTheScreenAsItIsRead)
{
    fake.screen.write("old text");
    read("backgroundColor=1\n");
    EXPECT_EQ(config.backgroundColor, 1);
    // Eight blanks cover exactly the length of "old text".
    EXPECT_EQ(fake.screen.rowText(1).substr(0, 8), "        ");
    // The high four bits of a cell's attribute hold the background color. A cell far from the
    // written text shows that the clearing used the new color across the screen.
    EXPECT_EQ(fake.screen.cellAt(40, 12).attr >> 4, 1);
}

// Thirteen commands are offered and the last is dropped, leaving slots 0 to 11 filled. The next
// reading counts from zero again instead of appending.
TEST_F(ConfigReading, TwelveUserCommandsAndRefillOnTheNextReading)
{
    std::string text;
    for (int i = 1; i <= 13; ++i) text += "userCommand=cmd" + std::to_string(i) + "\n";
    read(text);
    EXPECT_EQ(config.userCommandCount, 12);
    EXPECT_EQ(config.userCommand[0], "cmd1");
    EXPECT_EQ(config.userCommand[11], "cmd12");

    read("userCommand=\"first one\"\nuserCommand=\"broken\nuserCommand=second\n");
    EXPECT_EQ(config.userCommandCount, 2);  // a text that cannot be taken fills no slot
    EXPECT_EQ(config.userCommand[0], "first one");
    EXPECT_EQ(config.userCommand[1], "second");
}

// A value other than 0 that lies below beforeAOS + 3 is raised to that sum and announced. With the
// default beforeAOS of 30 the limit is 33, so 32 is raised, while 33, 600 and 0 pass silently.
TEST_F(ConfigReading, IdleTaskRunSecondsIsRaisedToBeforeAOSPlusThree)
{
    read("idleTaskRunSeconds=32\n");
    EXPECT_EQ(config.idleTaskRunSeconds, 33);
    EXPECT_NE(screenText().find("IdleTaskRunSeconds loaded as 32, now set to beforeAOS (30)"), std::string::npos);

    FakeHost quiet;
    for (const char* text : {"idleTaskRunSeconds=33\n", "idleTaskRunSeconds=0\n", "idleTaskRunSeconds=600\n"}) {
        dir.write("quorvel.cfg", text);
        auto host = quiet.host();
        // The fake clock moves when the code under test waits, so an unchanged time shows that no
        // notice held up the reading.
        std::int64_t before = quiet.clock.milliseconds();
        readConfig(host, false, 0, config);
        EXPECT_EQ(quiet.clock.milliseconds(), before) << text;  // no notice, no wait
    }
    EXPECT_EQ(config.idleTaskRunSeconds, 600);
}

TEST_F(ConfigReading, IdleTaskNoticeWaitsUpToOneAndAHalfSecondsOrAKey)
{
    std::int64_t start = fake.clock.milliseconds();
    read("beforeAOS=100\nidleTaskRunSeconds=50\n");
    EXPECT_EQ(config.idleTaskRunSeconds, 103);
    EXPECT_EQ(fake.clock.milliseconds() - start, 1500);

    // The key arrives after 200 ms and ends the 1500 ms wait early. The notice also takes it from
    // the keyboard, so it cannot reach whatever reads keys next.
    fake.keyboard.keyAfter(200, 'k');
    start = fake.clock.milliseconds();
    read("idleTaskRunSeconds=5\n");
    EXPECT_EQ(fake.clock.milliseconds() - start, 200);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
}

// Blanks, tabs and commas separate values, and a run of them counts as one. The last value given
// fills the remaining slots, a ninth is ignored, and a word without a number counts as 0: "-3,x,7"
// gives -3, 0 and then 7 six times.
TEST_F(ConfigReading, ElevationMaskLists)
{
    struct Case {
        const char* value;
        ElevationMask mask;
    } cases[] = {
        {"10", {10, 10, 10, 10, 10, 10, 10, 10}}, {"0,5", {0, 5, 5, 5, 5, 5, 5, 5}},
        {"1 2\t3,,4", {1, 2, 3, 4, 4, 4, 4, 4}},  {"1,2,3,4,5,6,7,8,9", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"-3,x,7", {-3, 0, 7, 7, 7, 7, 7, 7}},    {"", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Filling with 99 first shows that a reading replaces all eight slots, even for an empty
        // value.
        config.genKepMinElevation.fill(99);
        read(std::string("genKepMinElevation=") + c.value + "\n");
        EXPECT_EQ(config.genKepMinElevation, c.mask) << c.value;
    }
}

TEST_F(ConfigReading, LongLinesAreReadInPiecesOf99)
{
    // 150 characters: the second piece begins with a key of its own.
    std::string line = "greeting=" + std::string(90, 'x') + "beforeAOS=45" + std::string(39, ' ');
    ASSERT_EQ(line.size(), 150u);
    // "greeting=" and 90 x's make exactly 99 characters, so the next piece starts at
    // "beforeAOS=45" and is treated as a line of its own. The real next line must still be
    // recognized after the leftover blanks and the carriage return.
    read(line + "\r\nbeforeLOS=7\r\n");
    EXPECT_EQ(config.greeting, std::string(30, 'x'));
    EXPECT_EQ(config.beforeAOS, 45);
    EXPECT_EQ(config.beforeLOS, 7);
}

TEST_F(ConfigReading, SuffixLetterNamesTheFile)
{
    // The plain file holds a different value, so a result of 2 can only come from quorvelB.cfg.
    dir.write("quorvel.cfg", "beforeAOS=1\n");
    ASSERT_EQ(read("beforeAOS=2\n", 'B'), kConfigRead);
    EXPECT_TRUE(dir.exists("quorvelB.cfg"));
    EXPECT_EQ(config.beforeAOS, 2);
}

TEST_F(ConfigReading, MissingFileShowsTheBoxAndKeepsEveryValue)
{
    // Sets a screen saver value and a user command because a successful reading resets both kinds.
    // The comparison below would fail if that reset happened before the file was known to open.
    read("beforeAOS=45\nscreenSaveSeconds=10\nuserCommand=a\n");
    Config before = config;
    ::remove("quorvel.cfg");
    fake.keyboard.keyAfter(100, ' ');
    auto host = fake.host();
    EXPECT_EQ(readConfig(host, false, 'Q', config), kConfigMissing);
    EXPECT_EQ(config, before);
    EXPECT_EQ(fake.keyboard.pending(), 0u);  // the box waited for the key
}

TEST_F(ConfigReading, MissingFileBoxNamesTheFile)
{
    // A keyboard that takes a look at the screen when the box waits for its key.
    class Peek : public platform::Keyboard {
    public:
        explicit Peek(FakeHost& f) : fake(f) {}
        bool keyAvailable() override { return false; }
        int readKey() override { return ' '; }
        // Copies the screen while the box is still up, since the text may be gone once readConfig
        // returns. Returning true reports a key, and readKey then supplies the blank.
        bool waitForKeyOrTimeout(int) override
        {
            for (int row = 1; row <= platform::kScreenRows; ++row) seen += fake.screen.rowText(row) + "\n";
            return true;
        }
        FakeHost& fake;
        std::string seen;
    } peek(fake);
    // Built by hand so that peek takes the keyboard's place while the screen, clock, speaker and
    // commands remain those of the same fake that peek looks at.
    platform::Host host{fake.screen, peek, fake.clock, fake.speaker, fake.commands};
    EXPECT_EQ(readConfig(host, false, 'Z', config), kConfigMissing);
    EXPECT_NE(peek.seen.find("Error opening quorvelZ.cfg, all batch, xx-nn.bat, quorvel.cfg,"), std::string::npos);
    EXPECT_NE(peek.seen.find("and quorvel.pri files must be located in the same directory"), std::string::npos);
    EXPECT_NE(peek.seen.find("as QUORVEL.EXE!"), std::string::npos);
}

// Ordinary keys keep their earlier values when a file omits them, but the screen saver settings go
// back to their defaults at each successful reading. After the second file, screenLineStep is 4
// and the 10 and 7 from the first are gone.
TEST_F(ConfigReading, ReadingAgainChangesOnlyWhatTheFileHolds)
{
    read("beforeAOS=45\nscreenSaveSeconds=10\nscreenLineRate=7\nmycall=W5ABC\n");
    EXPECT_EQ(config.screenSaver.screenSaveSeconds, 10);
    EXPECT_EQ(config.screenSaver.screenLineRate, 7);
    read("beforeLOS=12\nscreenLineStep=4\n");
    EXPECT_EQ(config.beforeAOS, 45);
    EXPECT_EQ(config.beforeLOS, 12);
    EXPECT_EQ(config.mycall, "W5ABC");
    ScreenSaverSettings expected;
    expected.screenLineStep = 4;
    EXPECT_EQ(config.screenSaver, expected);  // the others are back to their defaults
}

TEST_F(ConfigReading, GarbageNeverCrashes)
{
    std::string junk;
    // 7919 is odd, so its multiples run through all 256 byte values, NUL and newline included,
    // before repeating; 4096 bytes hold 16 such rounds.
    for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
    std::string text = junk + "\n" + std::string(10240, 'k') + "\nkepFileName=" + std::string(10240, 'a') + "\n" +
                       "beforeAOS=99999999999\nsiteLatitude=1e999999\ngenKepMinElevation=99999999999,,,\n" +
                       std::string("mycall=\0\0abc", 12) + "\nbeforeLOS=\x01\xff" + "\n\"\"\"\n";
    // The string given for mycall in the text above has an explicit length of 12, because without
    // it the text would end at the first NUL and the characters behind it would never reach the
    // file.
    ASSERT_EQ(read(text), kConfigRead);
    EXPECT_EQ(config.beforeAOS, -6145);
    // The first 99-character piece holds the key and 87 a's, of which the limit keeps 60. The
    // pieces after it are plain a's and match no key.
    EXPECT_EQ(config.kepFileName, std::string(60, 'a'));
    EXPECT_EQ(config.mycall, "");  // the text ends at its NUL
    EXPECT_EQ(config.beforeLOS, 0);
}

// The example station's file: every setting line names a key, no line needs
// reading in pieces, and the values arrive.
TEST(ExampleConfig, EverySettingLineIsAKey)
{
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/examples/station/quorvel.cfg");
    ASSERT_TRUE(in);
    FakeHost fake;
    auto host = fake.host();
    Config config;
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_LE(line.size(), 99u) << line;
        if (line.empty() || line[0] == ';') continue;
        // Calls applyConfigLine directly because its result tells whether a line named a key, so a
        // misspelled key in the example fails here with its line shown.
        EXPECT_TRUE(applyConfigLine(host, line, config)) << line;
    }
    EXPECT_DOUBLE_EQ(config.siteLatitude, 52.21);
    EXPECT_EQ(config.userCommand[0], "ls -l");
    EXPECT_EQ(config.dailyBatchTime, "02:30");
}

}  // namespace
}  // namespace quorvel::scheduler
