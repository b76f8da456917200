#include "console/toolkit.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace quorvel::console {
namespace {

using platform::key::kF1;
using testing::FakeHost;

TEST(Toolkit, BoxGeometryOfTwoPieces)
{
    FakeHost fake;
    auto host = fake.host();
    ConsoleStyle style;
    messageBox(host, style, "A\r\nBC", kMessageStays, 1, 14, 2000);
    // W = 5, H = 3: columns 38-44, rows 12-15.
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(38, 12).ch), 201);
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(44, 12).ch), 187);
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(38, 15).ch), 200);
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(44, 15).ch), 188);
    EXPECT_EQ(fake.screen.cellAt(37, 12).ch, ' ');
    EXPECT_EQ(fake.screen.rowText(13, 39, 43), " A   ");
    EXPECT_EQ(fake.screen.rowText(14, 39, 43), " BC  ");
    EXPECT_TRUE(fake.speaker.tones.empty());  // mode 0 never beeps
    EXPECT_EQ(fake.screen.window(), (platform::TextWindow{1, 1, 80, 25}));
}

// A line feed in the first place starts no piece of its own; every later one
// does and is measured with its piece.
TEST(Toolkit, LeadingLineFeedIsMeasuredWithTheFirstPiece)
{
    struct Case {
        const char* text;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"\nABC", 37, 12, 44, 15},    // one piece of 4: W = 6, H = 3
        {"\nAB\nC", 38, 11, 44, 15},  // pieces of 3 and 2: W = 5, H = 4
        {"ABC\n", 38, 12, 44, 15},    // pieces of 3 and 1: W = 5, H = 3
    };
    for (const Case& c : cases) {
        FakeHost fake;
        auto host = fake.host();
        openBox(host, ConsoleStyle{}, c.text, 0, 1, 14, 0);
        EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(c.left, c.top).ch), 201) << c.text;
        EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(c.right, c.bottom).ch), 188) << c.text;
        EXPECT_EQ(fake.screen.cellAt(c.left - 1, c.top).ch, ' ') << c.text;
    }
}

TEST(Toolkit, WaitKeyModeHasTwoExtraRowsAndEndsOnALateKey)
{
    FakeHost fake;
    auto host = fake.host();
    ConsoleStyle style;
    fake.keyboard.keyAfter(5000, 'q');
    std::string seen;
    // Look at the box before it is cleared: the key comes long after the time-out.
    messageBox(host, style, "A\r\nBC", kMessageWaitKey, 1, 12, 2000);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
    EXPECT_GE(fake.clock.milliseconds() - 1700000000000LL, 5000);
    ASSERT_EQ(fake.speaker.tones.size(), 1u);
    EXPECT_EQ(fake.speaker.tones[0].frequency, 800);
    EXPECT_EQ(fake.speaker.tones[0].durationMs, 50);
    EXPECT_EQ(fake.screen.rowText(12), std::string(80, ' '));  // cleared afterwards
}

TEST(Toolkit, WaitKeyModeShowsItsLineBelowTheText)
{
    FakeHost fake;
    auto host = fake.host();
    ConsoleStyle style;
    openBox(host, style, "A\r\nBC", 2, 1, 12, 0);
    // H = 5 in mode 2: rows 11-16.
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(38, 11).ch), 201);
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(38, 16).ch), 200);
}

// The line stands whole inside the box, at least one column in from the
// left frame, however short the text: a text up to 22 characters gets a box
// wide enough for it.
TEST(Toolkit, WaitKeyLineStartsInsideTheBoxForShortTexts)
{
    struct Keyboard : testing::ScriptedKeyboard {
        Keyboard(testing::FakeClock& c, platform::Screen& s) : ScriptedKeyboard(c), screen(s) {}
        bool waitForKeyOrTimeout(int timeoutMs) override
        {
            if (shot.empty()) shot = testing::screenText(screen);
            return ScriptedKeyboard::waitForKeyOrTimeout(timeoutMs);
        }
        platform::Screen& screen;
        std::string shot;
    };
    const std::string hint = "Hit any key to continue";
    const std::vector<std::string> texts{"",
                                         "Disk full",
                                         "Cannot open file *.txt",
                                         "Cannot open file ab.txt",
                                         "Message name length error",
                                         std::string(60, 'x')};
    for (const std::string& text : texts) {
        testing::FakeClock clock{1700000000};
        testing::HeadlessScreen screen;
        Keyboard keyboard{clock, screen};
        testing::RecordingSpeaker speaker{clock};
        testing::RecordingCommands commands;
        platform::Host host{screen, keyboard, clock, speaker, commands};
        keyboard.typeKey(' ');
        messageBox(host, ConsoleStyle{}, text, kMessageWaitKey, 1, 12, 2000);
        std::size_t at = keyboard.shot.find(hint);
        ASSERT_NE(at, std::string::npos) << text;
        std::size_t rowStart = keyboard.shot.rfind('\n', at) + 1;
        std::string row = keyboard.shot.substr(rowStart, 80);
        std::size_t frame = row.find(static_cast<char>(186));
        std::size_t column = at - rowStart;
        EXPECT_GE(column, frame + 2) << text;  // the blank column after the frame, then the line
        EXPECT_EQ(row.find(static_cast<char>(186), frame + 1), row.find_last_not_of(' ')) << text;
        EXPECT_LT(column + hint.size(), row.find_last_not_of(' ')) << text;
        if (!text.empty()) {
            EXPECT_NE(keyboard.shot.find(text + ' '), std::string::npos) << text;
        }
    }
}

TEST(Toolkit, TimedModeEndsAtTheTimeOutOrEarlierKey)
{
    FakeHost fake;
    auto host = fake.host();
    ConsoleStyle style;
    std::int64_t start = fake.clock.milliseconds();
    messageBox(host, style, "Notice", kMessageTimed, 1, 14, 2000);
    EXPECT_EQ(fake.clock.milliseconds() - start, 2050);

    fake.keyboard.keyAfter(300, 'k');
    start = fake.clock.milliseconds();
    messageBox(host, style, "Notice", kMessageTimed, 1, 14, 2000);
    EXPECT_EQ(fake.clock.milliseconds() - start, 300);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
}

TEST(Toolkit, KeepOpenModeLeavesTheBoxAsTheWindow)
{
    FakeHost fake;
    auto host = fake.host();
    ConsoleStyle style;
    messageBox(host, style, "Working", kMessageKeepOpen, 1, 14, 0);
    EXPECT_NE(fake.screen.window(), (platform::TextWindow{1, 1, 80, 25}));
    EXPECT_EQ(fake.screen.textAttr() & 0x7F, 0x1E);
}

// Without a key: how long each mode waits (50 ms beep included), whether it
// beeps, and what is left on the screen afterwards.
TEST(Toolkit, EachModeWaitsBeepsAndLeavesTheScreenAsItsTableSays)
{
    struct Case {
        int mode;
        std::int64_t waitedMs;
        std::size_t tones;
        bool boxLeft;      // the frame is still on the screen
        bool windowIsBox;  // the box is still the output window
    };
    const Case cases[] = {
        {kMessageStays, 0, 0, true, false},
        {kMessageTimed, 2050, 1, false, false},
        {kMessageKeepOpen, 2050, 1, true, true},
    };
    for (const Case& c : cases) {
        FakeHost fake;
        auto host = fake.host();
        std::int64_t start = fake.clock.milliseconds();
        messageBox(host, ConsoleStyle{}, "A\r\nBC", c.mode, 1, 14, 2000);
        EXPECT_EQ(fake.clock.milliseconds() - start, c.waitedMs) << c.mode;
        EXPECT_EQ(fake.speaker.tones.size(), c.tones) << c.mode;
        EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(38, 12).ch) == 201, c.boxLeft) << c.mode;
        EXPECT_EQ(fake.screen.window() == (platform::TextWindow{40, 13, 43, 14}), c.windowIsBox) << c.mode;
    }
}

TEST(Toolkit, MutedSoundStillWaits)
{
    FakeHost fake;
    auto host = fake.host();
    ConsoleStyle style;
    style.soundMuted = true;
    messageBox(host, style, "Quiet", kMessageTimed, 1, 14, 100);
    EXPECT_TRUE(fake.speaker.tones.empty());
}

TEST(Toolkit, FrameColourAvoidsTheBoxBackground)
{
    FakeHost fake;
    auto host = fake.host();
    ConsoleStyle style;
    style.borderColor = 1;
    drawFrame(host, style, 10, 5, 20, 8, 1, 14);
    EXPECT_EQ(fake.screen.cellAt(10, 5).attr & 0x0F, 2);
    drawFrame(host, style, 10, 5, 20, 8, 3, 14);
    EXPECT_EQ(fake.screen.cellAt(10, 5).attr & 0x0F, 1);
    EXPECT_TRUE(fake.screen.lineWrap());
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(20, 8).ch), 188);
}

TEST(Toolkit, OversizedTextIsCutToStayOnTheScreen)
{
    FakeHost fake;
    auto host = fake.host();
    ConsoleStyle style;
    std::string text(200, 'w');
    for (int i = 0; i < 40; ++i) text += "\r\nline";
    messageBox(host, style, text, kMessageStays, 1, 14, 0);
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(1, 1).ch), 201);
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(80, 25).ch), 188);
    EXPECT_EQ(fake.screen.rowText(2, 3, 78), std::string(75, 'w') + ' ');
    EXPECT_EQ(fake.screen.rowText(24, 3, 7), "line ");

    // An empty text gives the smallest box; a text of nothing but line feeds a tall, narrow one.
    messageBox(host, style, "", kMessageStays, 1, 14, 0);
    EXPECT_EQ(static_cast<unsigned char>(fake.screen.cellAt(39, 12).ch), 201);
    fake.keyboard.typeKey('k');
    messageBox(host, style, std::string(100, '\n'), kMessageWaitKey, 1, 14, 0);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
}

TEST(Toolkit, SingleKeypressDigitsAndHex)
{
    struct Case {
        int key;
        bool hex;
        int expected;
    };
    for (Case c : {Case{'b', false, 0}, Case{'b', true, 11}, Case{'B', true, 11}, Case{'7', false, 7},
                   Case{'7', true, 7}, Case{'g', true, 0}, Case{kF1, true, 0}}) {
        FakeHost fake;
        auto host = fake.host();
        fake.keyboard.typeKey(c.key);
        EXPECT_EQ(singleKeypressEntry(host, ConsoleStyle{}, "Pick", c.hex, false), c.expected) << c.key;
    }
}

TEST(Toolkit, SingleKeypressTitleIsCentred)
{
    FakeHost fake;
    auto host = fake.host();
    fake.keyboard.typeKey('1');
    singleKeypressEntry(host, ConsoleStyle{}, std::string(40, 'p'), false, true);
    // W = 42, left = 19, window columns 21-61 (41 wide): the title at window column 41 / 2 - 11.
    EXPECT_EQ(fake.screen.rowText(12, 29, 50), "Single Keypress Entry:");
}

// Takes a copy of one screen row whenever a key is read, to see a box that
// is gone by the time the call returns.
class RowAtKey : public platform::Keyboard {
public:
    RowAtKey(FakeHost& fake, int row) : fake_(fake), row_(row) {}
    bool keyAvailable() override { return fake_.keyboard.keyAvailable(); }
    int readKey() override
    {
        seen = fake_.screen.rowText(row_);
        return fake_.keyboard.readKey();
    }
    bool waitForKeyOrTimeout(int ms) override { return fake_.keyboard.waitForKeyOrTimeout(ms); }
    std::string seen;

private:
    FakeHost& fake_;
    int row_;
};

TEST(Toolkit, DataEntryGivesTheKeyAndClearsTheScreen)
{
    FakeHost fake;
    RowAtKey keyboard(fake, 12);
    platform::Host host{fake.screen, keyboard, fake.clock, fake.speaker, fake.commands};
    fake.keyboard.typeKey('y');
    ConsoleStyle style;
    style.backgroundColor = 2;
    EXPECT_EQ(dataEntry(host, style, std::string(40, 'p')), 'y');
    // W = 42, window columns 21-61 (41 wide): the title at window column 41 / 2 - 5 = 15.
    EXPECT_EQ(keyboard.seen.substr(34, 11), "Data Entry:");
    EXPECT_EQ(fake.screen.rowText(12), std::string(80, ' '));
    EXPECT_EQ(fake.screen.window(), (platform::TextWindow{}));
    EXPECT_EQ(fake.screen.cellAt(1, 1).attr >> 4, 2);
}

TEST(Toolkit, TextEntryLimits)
{
    struct Case {
        std::string prompt;
        int maxLength;
        std::size_t accepted;
    };
    for (const Case& c : {Case{"Your Entry? ", 12, 11}, Case{"Name? ", 300, 43}, Case{"X", 1, 0}}) {
        FakeHost fake;
        auto host = fake.host();
        fake.keyboard.type(std::string(60, '9') + "\r");
        std::string buffer = c.prompt;
        textEntry(host, ConsoleStyle{}, buffer, c.maxLength, 0);
        EXPECT_EQ(buffer.size(), c.accepted) << c.prompt;
    }
}

TEST(Toolkit, TextEntryEditsWithBackspaceAndLeftArrow)
{
    FakeHost fake;
    auto host = fake.host();
    fake.keyboard.type("abc\b");
    fake.keyboard.typeKey(platform::key::kLeft);
    fake.keyboard.typeKey(platform::key::kF1);
    fake.keyboard.type("z\r");
    std::string buffer = "Call sign? ";
    EXPECT_EQ(textEntry(host, ConsoleStyle{}, buffer, 11, 0), "az");
}

TEST(Toolkit, NumbersFromAnswers)
{
    FakeHost fake;
    auto host = fake.host();
    fake.keyboard.type("  42x\r");
    std::string buffer = "Your Entry? ";
    EXPECT_EQ(enterNumber(host, ConsoleStyle{}, buffer), 42);
    fake.keyboard.type("x\r");
    buffer = "Your Entry? ";
    EXPECT_EQ(enterNumber(host, ConsoleStyle{}, buffer), 0);
    fake.keyboard.type("123456789\r");
    EXPECT_EQ(enterLongNumber(host, ConsoleStyle{}, "Seconds to add: "), 123456789);
}

TEST(Toolkit, WaitForKeyTimeOutsAndCodes)
{
    FakeHost fake;
    auto host = fake.host();
    EXPECT_EQ(waitForKey(host, 0), 0);
    std::int64_t start = fake.clock.milliseconds();
    EXPECT_EQ(waitForKey(host, 95), 0);
    EXPECT_EQ(fake.clock.milliseconds() - start, 100);
    fake.keyboard.keyAfter(40, kF1);
    EXPECT_EQ(waitForKey(host, 1000), 187);
}

// The station loop's stand-in: a fixed key wait, and the lines it was told.
struct RecordingUnattended : platform::Unattended {
    int keyWaitMs() const override { return 60000; }
    void report(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Run by hand, an error box waits for the operator however long it takes.
// Unattended, it goes on by itself 60 s after its own 2 s, as a key would,
// and the log gets its text on one line; a key typed in time ends it as
// ever and nothing is logged.
TEST(Toolkit, AnUnattendedWaitKeyBoxGoesOnAfterTheStationsWaitAndIsLogged)
{
    const char* text = "Error, could not open pass.tmp file to save pass data\r\n  second line";
    struct Case {
        bool unattended;
        std::int64_t keyAfterMs;  // -1: none
        std::int64_t endsAfterMs;
        bool logged;
    };
    const Case cases[] = {
        {false, 3600000, 3600000, false},  // an hour later, the operator
        {true, -1, 62050, true},           // the beep, the box's 2 s, 60 s: nobody comes
        {true, 30000, 30000, false},       // someone comes in time
        {true, 70000, 62050, true},        // too late: the key stays for the loop
    };
    for (const Case& c : cases) {
        FakeHost fake;
        RecordingUnattended station;
        auto host = fake.host();
        if (c.unattended) host.unattended = &station;
        if (c.keyAfterMs >= 0) fake.keyboard.keyAfter(c.keyAfterMs, 'q');
        std::int64_t start = fake.clock.milliseconds();
        messageBox(host, ConsoleStyle{}, text, kMessageWaitKey, 1, 12, 2000);
        EXPECT_EQ(fake.clock.milliseconds() - start, c.endsAfterMs) << c.keyAfterMs;
        if (c.logged) {
            EXPECT_EQ(station.lines,
                      std::vector<std::string>{"a box went on by itself after 60 s without a key: Error, "
                                               "could not open pass.tmp file to save pass data second "
                                               "line"});
        } else {
            EXPECT_TRUE(station.lines.empty());
        }
        EXPECT_EQ(fake.screen.rowText(12), std::string(80, ' '));  // cleared as after a key
    }
}

TEST(Toolkit, OneLineJoinsTheLinesOfABox)
{
    EXPECT_EQ(oneLine("\nQuorvel Ran Out Of Passes\n"), "Quorvel Ran Out Of Passes");
    EXPECT_EQ(oneLine("a  \r\n\r\n   b\r\nc"), "a b c");
    EXPECT_EQ(oneLine("plain"), "plain");
}

}  // namespace
}  // namespace quorvel::console
