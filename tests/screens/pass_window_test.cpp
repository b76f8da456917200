/*
 * Draws the pass list on a fake screen and compares the rows of columns 27 to 80, frame characters
 * included, and the colours of chosen cells. The fixture supplies the screen, a default
 * configuration and four passes, which a test changes before it draws. Cursor movement is followed
 * through the list's current pass and window top. The full redraw is followed through a recorder
 * that takes the place of the other screen parts, and the countdown text is checked both there and
 * by direct calls.
 */
#include "screens/pass_window.h"

#include <gtest/gtest.h>

#include "support/schedule_test_support.h"

namespace quorvel::scheduler {
namespace {

using testing::FakeHost;
using testing::makePass;

// The frame uses code page 437 double-line characters: two corners around 52 bars make the 54
// columns from 27 to 80.
const std::string kTop = "\xC9" + std::string(52, '\xCD') + "\xBB";
const std::string kSeparator = "\xCC" + std::string(52, '\xCD') + "\xB9";
const std::string kBottom = "\xC8" + std::string(52, '\xCD') + "\xBC";

std::string framed(const std::string& inside)  // columns 27 to 80
{
    // Padding to 52 lets the expected texts leave out trailing blanks; a longer text would be cut
    // here without notice.
    std::string text = inside;
    text.resize(52, ' ');
    return "\xBA" + text + "\xBA";
}

// The mask 0x8F drops the three background bits but keeps the blink bit, so a blinking cell does
// not compare equal to a steady one.
int foreground(const platform::Screen& screen, int column, int row) { return screen.cellAt(column, row).attr & 0x8F; }

struct PassWindowTest : ::testing::Test {
    FakeHost fake{1700000000};
    platform::Host host = fake.host();
    Config config;
    PassList list;

    // Passes 1 and 2 overlap; 0 and 3 stand alone.
    PassWindowTest()
    {
        // 1700000000 is 14 Nov 2023 22:13:20 UTC, so the first pass starts at 23:13:20. Pass 1
        // runs from 00:13:20 to 00:28:20 and pass 2 starts at 00:23:20, a five-minute overlap.
        std::int32_t t = 1700000000 + 3600;
        // UO-22 aborts 500 seconds after its start, at 00:21:40. That is before CAR~20 begins, yet
        // the drawing test still expects CAR~20 in the conflict colour.
        list.passes = {makePass("AO-16", t, 600, 45, 5), makePass("UO-22", t + 3600, 900, 12, 3, t + 3600 + 500),
                       makePass("CAR~20", t + 4200, 600, 80, 120), makePass("RS-12", t + 9000, 600, 7, 1)};
    }
};

TEST_F(PassWindowTest, FourRowsPutTheSatelliteFrameInRowsSevenAndEight)
{
    list.currentPass = 1;
    drawPassWindow(host, config, list);
    const platform::Screen& screen = fake.screen;
    EXPECT_EQ(screen.rowText(1, 27, 80), kTop);
    EXPECT_EQ(screen.rowText(2, 27, 80), framed("  #  P  Bird   Date   AOS Time LOS Time El Abort at"));
    EXPECT_EQ(screen.rowText(3, 27, 80), framed("  1  5  AO-16 14NOV23 23:13:20 23:23:20 45         "));
    EXPECT_EQ(screen.rowText(4, 27, 80), framed("  2  3  UO-22 15NOV23 00:13:20 00:28:20 12 00:21:40"));
    EXPECT_EQ(screen.rowText(5, 27, 80), framed("  3 120 CAR~20 15NOV23 00:23:20 00:33:20 80         "));
    EXPECT_EQ(screen.rowText(6, 27, 80), framed("  4  1  RS-12 15NOV23 01:43:20 01:53:20  7         "));
    EXPECT_EQ(screen.rowText(7, 27, 80), kSeparator);
    EXPECT_EQ(screen.rowText(8, 27, 80), framed("   Bird        Azim   Elev \x7f"
                                                "E Range dR/dt MA  Alt."));
    for (int row = 9; row <= 24; ++row) EXPECT_EQ(screen.rowText(row, 27, 80), framed("")) << row;
    EXPECT_EQ(screen.rowText(25, 27, 80), kBottom);
    EXPECT_EQ(screen.rowText(3, 1, 26), std::string(26, ' '));  // the left side is not touched

    // Dead before the current pass, current, overlapping neighbours in conflict, the rest future.
    EXPECT_EQ(foreground(screen, 28, 3), config.deadPassColor);
    EXPECT_EQ(foreground(screen, 28, 4), config.currentPassColor);
    // With index 1 as the current pass, row 5 holds index 2, the one that overlaps it.
    EXPECT_EQ(foreground(screen, 28, 5), config.conflictColor);
    EXPECT_EQ(foreground(screen, 28, 6), config.futurePassColor);
    EXPECT_EQ(foreground(screen, 27, 1), config.borderColor);
    EXPECT_EQ(foreground(screen, 28, 2), config.titleColor);
}

TEST_F(PassWindowTest, RowsPastTheListAreBlankAndTheAosLosHeadingFollowsTheSetting)
{
    // Six pass rows fill rows 3 to 8 and move the separator to row 9. From window top 1 only three
    // passes remain, so rows 6 to 8 are empty.
    config.passesToDisplay = 6;
    config.displayAOSLOS = 1;
    list.windowTop = 1;
    drawPassWindow(host, config, list);
    EXPECT_EQ(fake.screen.rowText(5, 27, 80), framed("  4  1  RS-12 15NOV23 01:43:20 01:53:20  7         "));
    EXPECT_EQ(fake.screen.rowText(6, 27, 80), framed(""));
    EXPECT_EQ(fake.screen.rowText(8, 27, 80), framed(""));
    EXPECT_EQ(fake.screen.rowText(9, 27, 80), kSeparator);
    EXPECT_EQ(fake.screen.rowText(10, 27, 80), framed("   Bird       Azim  Elev \x7f"
                                                      "E Range dR/dt MA Time/Alt."));
}

TEST_F(PassWindowTest, FullHeightAndNoRows)
{
    // Twenty-two pass rows take rows 3 to 24, which leaves no room for a separator before the
    // bottom border.
    config.passesToDisplay = 22;
    drawPassWindow(host, config, list);
    EXPECT_EQ(fake.screen.rowText(24, 27, 80), framed(""));
    EXPECT_EQ(fake.screen.rowText(25, 27, 80), kBottom);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(fake.screen.rowText(row, 28, 40).find("Bird        "), std::string::npos) << row;

    // A second host gives an empty screen, so nothing left from the 22-row drawing can satisfy the
    // checks. With no pass rows the satellite heading moves up to row 2, without a separator.
    FakeHost other;
    platform::Host otherHost = other.host();
    config.passesToDisplay = 0;
    drawPassWindow(otherHost, config, list);
    EXPECT_EQ(other.screen.rowText(1, 27, 80), kTop);
    EXPECT_EQ(other.screen.rowText(2, 27, 80), framed("   Bird        Azim   Elev \x7f"
                                                      "E Range dR/dt MA  Alt."));
    EXPECT_EQ(other.screen.rowText(3, 27, 80), framed(""));
    EXPECT_EQ(other.screen.rowText(25, 27, 80), kBottom);
}

TEST_F(PassWindowTest, MovingTheCurrentPassScrollsAndStopsTheBlink)
{
    // Ten passes in four rows make 6 the highest window top.
    for (int i = 0; i < 6; ++i) list.passes.push_back(makePass("XX", 1800000000 + i * 7200, 600));
    struct Step {
        int delta, current, top;
    };
    bool alarmDone = true;
    list.currentBlinks = true;
    // The window moves only as far as needed to show the current pass: index 5 becomes the bottom
    // row with top 2, while going from 9 to 6 leaves top 6 alone. Moves past either end stop at
    // index 0 or 9.
    for (Step step : {Step{5, 5, 2}, Step{-4, 1, 1}, Step{-10, 0, 0}, Step{100, 9, 6}, Step{-3, 6, 6}}) {
        movePassCursor(host, config, list, step.delta, alarmDone, false);
        EXPECT_EQ(list.currentPass, step.current) << step.delta;
        EXPECT_EQ(list.windowTop, step.top) << step.delta;
        EXPECT_FALSE(alarmDone);
        EXPECT_FALSE(list.currentBlinks);
    }
    EXPECT_EQ(foreground(fake.screen, 28, 3), config.currentPassColor);  // pass 7 at the top row

    // While the screen saver shows nothing is drawn and the blink stays.
    FakeHost saver;
    platform::Host saverHost = saver.host();
    list.currentBlinks = true;
    movePassCursor(saverHost, config, list, 1, alarmDone, true);
    EXPECT_EQ(list.currentPass, 7);
    EXPECT_TRUE(list.currentBlinks);
    EXPECT_EQ(saver.screen.rowText(1), std::string(80, ' '));
}

TEST_F(PassWindowTest, RedrawClearsAndCallsEveryPartWithTheCountdown)
{
    // One shared list records the calls, so their order is checked along with the countdown text.
    struct Recording final : MainScreenParts {
        std::vector<std::string> calls;
        void drawCommandPage() override { calls.push_back("page"); }
        void drawRotorBox() override { calls.push_back("rotor"); }
        void drawSatelliteWindow() override { calls.push_back("satellites"); }
        void drawStatusLines(const std::string& countdown) override { calls.push_back("status " + countdown); }
    } painters;
    std::vector<std::string>& calls = painters.calls;
    fake.screen.gotoXY(1, 10);
    fake.screen.write("stale");
    std::int32_t aos = list.passes[0].aos;
    // 3723 seconds before AOS is 1 hour, 2 minutes and 3 seconds, shown after a two-digit day
    // count.
    redrawMainScreen(host, config, list, aos - 3723, painters, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"page", "rotor", "satellites", "status 00 01:02:03"}));
    EXPECT_EQ(fake.screen.rowText(10, 1, 5), "     ");
    EXPECT_EQ(fake.screen.rowText(1, 27, 80), kTop);
    EXPECT_FALSE(fake.screen.cursorVisible());

    EXPECT_EQ(currentPassCountdown(list, aos + 10), "");  // in the pass
    EXPECT_EQ(currentPassCountdown(list, list.passes[0].los + 1), "\x7f");
    redrawMainScreen(host, config, list, aos, painters, false);
}

}  // namespace
}  // namespace quorvel::scheduler
