// The screen saver's tick on the fake clock and keyboard: when it shows,
// what each mode draws, how a key ends it, and the graphics failure.
#include "saver/screen_saver.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/fake_graphics.h"
#include "support/fakes.h"

namespace quorvel::saver {
namespace {

using testing::FakeGraphics;
using testing::FakeHost;

// Takes the place of the main screen. A logo is only noted, not drawn, so whatever stands beside
// it on the screen came from the saver itself; restoring leaves a text in the top row that a test
// can look for.
class RecordingScene : public SaverScene {
public:
    explicit RecordingScene(platform::Screen& screen) : screen_(screen) {}
    void drawLogo(int column, int row) override { logos.emplace_back(column, row); }
    void restoreMainScreen() override
    {
        ++restores;
        screen_.gotoXY(1, 1);
        screen_.write("MAIN SCREEN");
    }
    std::vector<std::pair<int, int>> logos;
    int restores = 0;

private:
    platform::Screen& screen_;
};

// The fake keyboard, with the screen kept at every wait (a box's time-out).
class WatchingKeyboard : public platform::Keyboard {
public:
    // Passes everything on to the keyboard it wraps and owns neither that nor the screen; both
    // must outlive it.
    WatchingKeyboard(platform::Keyboard& keys, platform::Screen& screen) : keys_(keys), screen_(screen) {}
    bool keyAvailable() override { return keys_.keyAvailable(); }
    int readKey() override { return keys_.readKey(); }
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        // The picture is taken before the wait is passed on, because the box may be gone from the
        // screen once the wait returns.
        seen.push_back(testing::screenText(screen_));
        return keys_.waitForKeyOrTimeout(timeoutMs);
    }
    std::vector<std::string> seen;

private:
    platform::Keyboard& keys_;
    platform::Screen& screen_;
};

// The mode goes through its number, so a test can also hand over a value the enum does not name,
// as a configuration file could.
scheduler::ScreenSaverSettings settingsOf(int delay, SaverMode mode)
{
    scheduler::ScreenSaverSettings s;
    s.screenSaveSeconds = static_cast<std::int16_t>(delay);
    s.screenSaveMode = static_cast<std::int16_t>(mode);
    return s;
}

class ScreenSaverTest : public ::testing::Test {
protected:
    ScreenSaverTest() { saver.useGraphics(graphics); }

    // One second of the main loop: the clock on, then the tick.
    bool tick()
    {
        // The clock moves before the tick, so a delay of 3 is over at the third call. The stop
        // flag is cleared each time and therefore tells about the latest tick only.
        fake.clock.advanceMs(1000);
        stop = false;
        return saver.tick(style, scene, picture, stop);
    }

    // The order of these members matters: they are built from top to bottom, and the keyboard
    // refers to the fake, the host to the keyboard and the saver to the host.
    FakeHost fake;
    WatchingKeyboard keyboard{fake.keyboard, fake.screen};
    platform::Host host{fake.screen, keyboard, fake.clock, fake.speaker, fake.commands};
    FakeGraphics graphics;
    ScreenSaver saver{host};
    RecordingScene scene{fake.screen};
    console::ConsoleStyle style;
    // The 14 is the pass colour, which the logo test finds again in the screen cell.
    SaverPicture picture{"AO-7", "01:02:03", 14, 11, 1};
    bool stop = false;
};

TEST_F(ScreenSaverTest, ShowsAfterTheDelayAndAKeyEndsItAndIsDropped)
{
    saver.configure(settingsOf(3, SaverMode::BlankScreen));
    EXPECT_FALSE(tick());
    EXPECT_FALSE(tick());
    EXPECT_TRUE(tick());
    EXPECT_TRUE(saver.showing());
    // The key that ends the saver is taken off the keyboard and not reported through the stop
    // flag, so it can't start a command by accident.
    fake.keyboard.typeKey(platform::key::kF1);  // an extended key too
    EXPECT_FALSE(tick());
    EXPECT_FALSE(stop);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
    EXPECT_EQ(scene.restores, 1);
    EXPECT_EQ(fake.screen.rowText(1).substr(0, 11), "MAIN SCREEN");
    EXPECT_EQ(saver.idleSeconds(), 0);
}

TEST_F(ScreenSaverTest, AKeyWhileNotShowingStaysForTheCommands)
{
    saver.configure(settingsOf(5, SaverMode::BlankScreen));
    tick();
    tick();
    fake.keyboard.typeKey('p');
    EXPECT_FALSE(tick());
    EXPECT_TRUE(stop);
    EXPECT_EQ(fake.keyboard.pending(), 1u);
    // Two ticks were counted and the third, which found the key, added nothing. The key stays in
    // the keyboard for whoever reads commands, and the stop flag reports it.
    EXPECT_EQ(saver.idleSeconds(), 2);  // the key is counted by the loop's restartIdle
    saver.restartIdle();
    EXPECT_EQ(saver.idleSeconds(), 0);
}

TEST_F(ScreenSaverTest, DelayZeroShowsAtOnceAndAgainOneTickAfterTheKey)
{
    saver.configure(settingsOf(0, SaverMode::BlankScreen));
    EXPECT_TRUE(tick());
    fake.keyboard.typeKey('a');
    // Even with no delay, the tick that ends the saver reports it as not showing; the next one
    // starts it again.
    EXPECT_FALSE(tick());
    EXPECT_TRUE(tick());
}

TEST_F(ScreenSaverTest, NegativeDelayNeverShowsNotEvenAfterStartNow)
{
    saver.configure(settingsOf(-1, SaverMode::BlankScreen));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(tick());
    // A negative delay switches the saver off altogether, and that outranks a request to start it.
    saver.startNow();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(tick());
}

TEST_F(ScreenSaverTest, StartNowShowsAtTheNextTickAndStopGivesTheScreenBack)
{
    saver.configure(settingsOf(600, SaverMode::BlankScreen));
    EXPECT_FALSE(tick());
    saver.startNow();
    EXPECT_TRUE(tick());
    // Stopping also sets the idle time back to 0. With a delay of 600 the next tick must therefore
    // not show it, so the earlier request to start is used up as well.
    saver.stop();
    EXPECT_FALSE(saver.showing());
    EXPECT_EQ(saver.idleSeconds(), 0);
    EXPECT_FALSE(tick());
}

TEST_F(ScreenSaverTest, AModeOutsideZeroToTwoShowsButKeepsTheLastPicture)
{
    saver.configure(settingsOf(1, static_cast<SaverMode>(3)));
    // The text stands for a picture already on the screen; with a mode of 3 the saver counts as
    // showing but leaves it untouched.
    fake.screen.write("the main screen");
    EXPECT_TRUE(tick());
    EXPECT_TRUE(tick());
    EXPECT_EQ(fake.screen.rowText(1).substr(0, 15), "the main screen");
    EXPECT_TRUE(scene.logos.empty());
}

TEST_F(ScreenSaverTest, TheLogoWandersThreeColumnsRightAndOneRowDownAndWraps)
{
    saver.configure(settingsOf(0, SaverMode::WanderingLogo));
    std::set<int> columns, rows;
    // Columns 1 to 55 in threes are 19 places and rows 2 to 18 are 17, so 40 ticks go through both
    // cycles at least twice and reach every edge.
    for (int i = 0; i < 40; ++i) tick();
    ASSERT_EQ(scene.logos.size(), 40u);
    // The first step is taken before the first drawing: from column 1 and row 2 it leads to 4 and
    // 3.
    EXPECT_EQ(scene.logos[0], std::make_pair(4, 3));
    for (std::size_t i = 1; i < scene.logos.size(); ++i) {
        auto [column, row] = scene.logos[i];
        auto [before, rowBefore] = scene.logos[i - 1];
        EXPECT_EQ(column, before == 55 ? 1 : before + 3);
        EXPECT_EQ(row, rowBefore == 18 ? 2 : rowBefore + 1);
        columns.insert(column);
        rows.insert(row);
    }
    EXPECT_EQ(*columns.begin(), 1);
    EXPECT_EQ(*columns.rbegin(), 55);
    EXPECT_EQ(*rows.begin(), 2);
    EXPECT_EQ(*rows.rbegin(), 18);
    // The pass and its countdown beside the last logo, in the pass colour.
    auto [column, row] = scene.logos.back();
    // Fifteen characters: two blanks, the name, a blank and the countdown. The A of the name is
    // therefore at column + 7, and the low four bits of its attribute are the text colour.
    EXPECT_EQ(fake.screen.rowText(row + 1, column + 5, column + 19), "  AO-7 01:02:03");
    EXPECT_EQ(fake.screen.cellAt(column + 7, row + 1).attr & 0x0F, 14);
}

TEST_F(ScreenSaverTest, GraphicsOpensForEveryShowingAndClosesWithIt)
{
    saver.configure(settingsOf(0, SaverMode::LinePatterns));
    EXPECT_TRUE(tick());
    EXPECT_TRUE(tick());
    // The second tick draws on the graphics already open; only a new showing after a key opens
    // them again.
    EXPECT_EQ(graphics.opens, 1);
    EXPECT_TRUE(graphics.isOpen);
    EXPECT_FALSE(graphics.lines.empty());
    fake.keyboard.typeKey(' ');
    tick();
    EXPECT_EQ(graphics.closes, 1);
    EXPECT_FALSE(graphics.isOpen);
    EXPECT_TRUE(tick());
    EXPECT_EQ(graphics.opens, 2);
}

TEST_F(ScreenSaverTest, AGraphicsFailureShowsItsBoxThenTheLogoUntilConfiguredAgain)
{
    // Makes the next opening fail. The failed attempt still adds to the count of openings, which
    // is why that count is 1 later on.
    graphics.refuse = -3;
    saver.configure(settingsOf(0, SaverMode::LinePatterns));
    EXPECT_TRUE(tick());
    ASSERT_EQ(keyboard.seen.size(), 1u);  // the box's two seconds
    EXPECT_NE(keyboard.seen[0].find("Graphics error: no braille here"), std::string::npos) << keyboard.seen[0];
    EXPECT_EQ(saver.mode(), SaverMode::WanderingLogo);
    EXPECT_EQ(scene.logos.size(), 1u);  // the same second shows the logo
    fake.keyboard.typeKey(' ');
    tick();
    tick();
    tick();
    EXPECT_EQ(graphics.opens, 1);  // later showings stay with the logo
    // One logo in the second of the failure, none in the tick that took the key, and one in each
    // of the two ticks after it.
    EXPECT_EQ(scene.logos.size(), 3u);
    fake.keyboard.typeKey(' ');
    tick();
    graphics.refuse = platform::Graphics::kOk;
    // Configuring again is what lifts the fallback; without it the saver would stay with the logo
    // although the graphics would now open.
    saver.configure(settingsOf(0, SaverMode::LinePatterns));
    tick();
    EXPECT_EQ(graphics.opens, 2);
    EXPECT_TRUE(graphics.isOpen);
}

TEST_F(ScreenSaverTest, LineColoursAreOneAndTwoWithFourColours)
{
    saver.configure(settingsOf(0, SaverMode::LinePatterns));
    std::set<int> colours;
    for (int i = 0; i < 30; ++i) {
        tick();
        // Colour 0 marks the erasing lines, which are left out of the set.
        for (const FakeGraphics::Line& line : graphics.lines)
            if (line.color != 0) colours.insert(line.color);
    }
    EXPECT_EQ(colours, (std::set<int>{1, 2}));
}

TEST_F(ScreenSaverTest, TheSecondFrameEndsWithAnEmptyPatternArea)
{
    // Types 0 and 1 draw alike with the same parameters: each line is
    // erased right after it is drawn, and the erasing leaves no dot.
    saver.configure(settingsOf(0, SaverMode::LinePatterns));
    // The dots are counted after each tick: the first and third frames leave some, the second
    // leaves none.
    tick();
    EXPECT_GT(graphics.dotCount(), 0);
    tick();
    EXPECT_EQ(graphics.dotCount(), 0);
    tick();
    EXPECT_GT(graphics.dotCount(), 0);
}

TEST_F(ScreenSaverTest, TextsRideAlongTheTopAndTurnAtTheEdges)
{
    saver.configure(settingsOf(0, SaverMode::LinePatterns));
    // Free width 159 - 2 x 22 characters = 115: steps of 11, back at 115.
    std::vector<int> xs;
    // Tick n puts the text at 11 x n up to 110. The next step would give 121, so it is held at
    // 115, and from there the way back starts with 104.
    for (int i = 0; i < 14; ++i) {
        tick();
        xs.push_back(saver.patterns().textX());
    }
    EXPECT_EQ(xs[0], 11);
    EXPECT_EQ(xs[9], 110);
    EXPECT_EQ(xs[10], 115);
    EXPECT_EQ(xs[11], 104);
    // The first text of the frame drawn last stands in the top row, the second below it.
    std::string top, second;
    for (int column = 1; column <= 80; ++column) {
        // Dot patterns have glyphs above the ASCII range and become '#', so each cell gives one
        // character and the texts can be searched for.
        top += static_cast<char>(graphics.cellAt(column, 1).glyph < 128 ? graphics.cellAt(column, 1).glyph : '#');
        second += static_cast<char>(graphics.cellAt(column, 2).glyph < 128 ? graphics.cellAt(column, 2).glyph : '#');
    }
    EXPECT_NE(top.find("  AO-7 01:02:03"), std::string::npos) << top;
    EXPECT_NE(second.find("Quorvel 1.970  de "), std::string::npos) << second;
}

// A keyboard whose key comes after so many looks.
class KeyAfterLooks : public platform::Keyboard {
public:
    // Counts looks instead of time, so a frame can be interrupted at an exact point. With 11, the
    // first eleven looks find nothing and each later one finds the key; reading it does not take
    // it away.
    explicit KeyAfterLooks(int looks) : looks_(looks) {}
    bool keyAvailable() override { return ++seen > looks_; }
    int readKey() override { return ' '; }
    bool waitForKeyOrTimeout(int) override { return keyAvailable(); }
    int seen = 0;

private:
    int looks_;
};

TEST_F(ScreenSaverTest, AKeyDuringAFrameEndsItsLinesAndStaysWaiting)
{
    KeyAfterLooks lateKey(1 + 10);  // the tick's own look, then ten pairs of lines
    platform::Host keyed{fake.screen, lateKey, fake.clock, fake.speaker, fake.commands};
    ScreenSaver keyedSaver(keyed);
    keyedSaver.useGraphics(graphics);
    keyedSaver.configure(settingsOf(0, SaverMode::LinePatterns));
    bool stopFlag = false;
    EXPECT_TRUE(keyedSaver.tick(style, scene, picture, stopFlag));
    // The twelfth look finds the key. The first belongs to the tick and the others follow a pair
    // of lines each, so eleven pairs are drawn: 22 lines. The shortened frame still counts as
    // showing.
    EXPECT_EQ(graphics.lines.size(), 2u * 11u);
    EXPECT_FALSE(keyedSaver.tick(style, scene, picture, stopFlag));  // the next tick ends the saver
}

// Line 10 of each type with A 0.05, B 1.0, C 0.025, D 2.0 in a 159 x 91 area,
// worked out by hand: a1 = 1.5, a2 = 1.25, a3 = 2.25, a4 = 2.5.
TEST(PatternLine, EachTypeMatchesItsFormula)
{
    // The angles come from line number 10, for example a1 = 10 x 0.05 + 1.0 and a3 = 10 x 0.025 +
    // 2.0.
    const PatternParameters p{0.05, 1.0, 0.025, 2.0};
    // Types 0 and 1 share their ends, which the test of the empty second frame relies on; 6 and 7
    // do too.
    const std::pair<int, LineEnds> expected[] = {
        {0, {119, 44, 104, 80}}, {1, {119, 44, 104, 80}}, {2, {81, 36, 104, 80}}, {3, {84, 72, 104, 80}},
        {4, {133, 44, 112, 91}}, {5, {86, 24, 129, 91}},  {6, {90, 48, 77, 30}},  {7, {90, 48, 77, 30}},
    };
    for (const auto& [type, ends] : expected) EXPECT_EQ(patternLine(type, p, 10, 159, 91), ends) << "type " << type;
}

TEST(PatternLine, NegativePhasesStepTheOtherWay)
{
    const PatternParameters p{0.05, -1.0, 0.025, -2.0};
    LineEnds e = patternLine(6, p, 4, 159, 91);
    // The first part is half of the phase B, and the 0.75 takes the sign of the phase, so both
    // push the second end the same way.
    EXPECT_EQ(e.x2, e.x1 + 5);  // -4 x (-0.5 - 0.75)
    EXPECT_EQ(e.y2, e.y1 + 7);  // -4 x (-1 - 0.75)
}

TEST(RandomBetween, MagnitudeInRangeAndBothSigns)
{
    SaverRandom random;
    // A fixed seed makes the counts below the same in each run. Negative values are a little rarer
    // than positive ones, between 400 and 500 in 1000.
    random.seed(1700000000);
    int negative = 0;
    for (int i = 0; i < 1000; ++i) {
        double v = randomBetween(random, 0.008, 0.08);
        EXPECT_GE(std::abs(v), 0.008);
        EXPECT_LT(std::abs(v), 0.08);
        negative += v < 0 ? 1 : 0;
    }
    EXPECT_GT(negative, 400);
    EXPECT_LT(negative, 500);
}

}  // namespace
}  // namespace quorvel::saver
