// The satellite window on a headless screen: geometry, scrolling and
// sorting keys, names, the time column, the blink rule, the sweep and the
// event searches through a fake schedule.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/keyboard.h"
#include "screens/satellite_window.h"
#include "station/kep_loader.h"
#include "support/element_text.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::orbit {
namespace {

using testing::ScratchDir;
using testing::twoLineSet;
namespace key = platform::key;

constexpr std::int32_t kStart = 1733140800;  // 2024-12-02 12:00 UTC, near the sets' epoch

// Answers the window's questions about the schedule from plain members that a test sets, and
// records each event search so that its number, order and arguments can be checked.
class FakeSchedule : public WindowSchedule {
public:
    std::optional<int> minElevation(std::string_view setName) const override
    {
        auto found = minElevations.find(std::string(setName));
        return found == minElevations.end() ? std::nullopt : std::optional<int>(found->second);
    }
    bool isCurrentPassSatellite(std::string_view setName) const override { return setName == currentSatellite; }
    NextEvent nextEvent(int tableIndex, bool divisorFlag, int minElevation) override
    {
        // The request is recorded before the answer is made, so searches that end with a stop
        // reason are counted too.
        searches.push_back({tableIndex, divisorFlag, minElevation});
        return answer(tableIndex);
    }

    struct Search {
        int tableIndex;
        bool divisorFlag;
        int minElevation;
    };
    std::map<std::string, int> minElevations;
    std::string currentSatellite;
    // The default answer is a fixed time, not one relative to the clock; a test that moves the
    // clock beyond it would find the event due again.
    std::function<NextEvent(int)> answer = [](int) { return kStart + 3600; };
    std::vector<Search> searches;
};

// Small letters, because loading turns the SAT-10 of the element file into sat-10 by default.
// Index 0 is sat-10, index 4 is sat-14.
std::string setName(int i) { return "sat-" + std::to_string(i + 10); }

class SatelliteWindowTest : public ::testing::Test {
protected:
    // An element file of n sets named SAT-10, SAT-11, ...
    void writeSets(int n)
    {
        std::string text;
        for (int i = 0; i < n; ++i) text += twoLineSet("SAT-" + std::to_string(i + 10), 10000 + i);
        dir.write("orbs120n.ele", text);
    }

    // As the main loop draws it: the element file loaded (once) by the caller.
    WindowResult draw(bool reload = false)
    {
        // The result is not checked here, because NoElementSets draws without an element file and
        // expects the drawing itself to report that.
        loadKepSets(table, KepSettings{}, false);
        platform::Host host = fake.host();
        return drawSatelliteWindow(host, style, table, settings, window, schedule, reload);
    }

    std::string row(int r) { return fake.screen.rowText(r); }
    std::string cells(int r, int from, int to) { return fake.screen.rowText(r, from, to); }
    int colorAt(int column, int r) { return fake.screen.cellAt(column, r).attr & 0x8f; }
    // The satellite name shown on a screen row.
    std::string nameOnRow(int r)
    {
        // Names of up to 12 characters have a blank in column 28, so reading starts at 29. A
        // 13-character name would lose its first letter here.
        std::string text = cells(r, 29, 40);
        return text.substr(0, text.find(' '));
    }

    ScratchDir dir;
    testing::FakeHost fake{kStart};
    console::ConsoleStyle style;
    KepTable table;
    SatelliteWindowSettings settings;
    SatelliteWindow window;
    FakeSchedule schedule;
};

TEST_F(SatelliteWindowTest, GeometryFollowsThePassWindow)
{
    // With at least one pass row the satellites start at row passesToDisplay + 5 and end at row
    // 24: 4 gives row 9 and 16 rows, 19 gives row 24 and one row. For 22 the start lies below the
    // screen and the row count is held at 0. Zero and negative values give 22 rows from row 3.
    struct Case {
        int passesToDisplay, rows, firstScreenRow;
    } cases[] = {{4, 16, 9}, {0, 22, 3}, {1, 19, 6}, {19, 1, 24}, {22, 0, 27}, {-3, 22, 3}};
    for (const Case& c : cases) {
        WindowGeometry g = windowGeometry(c.passesToDisplay);
        EXPECT_EQ(g.rows, c.rows) << c.passesToDisplay;
        EXPECT_EQ(g.rowBeforeFirst + 1, c.firstScreenRow) << c.passesToDisplay;
    }

    // Thirty sets are more than the 22 rows of the larger window, so every row must hold a name in
    // both layouts.
    writeSets(30);
    for (int p : {4, 0}) {
        SCOPED_TRACE(p);
        fake.screen.textMode();
        settings.passesToDisplay = p;
        ASSERT_EQ(draw(), WindowResult::Done);
        int first = p == 4 ? 9 : 3, rows = p == 4 ? 16 : 22;
        // The row above the first satellite stays blank, since the heading belongs to the pass
        // window, which is not drawn here.
        EXPECT_EQ(row(first - 1), std::string(80, ' '));
        for (int k = 0; k < rows; ++k) EXPECT_EQ(nameOnRow(first + k), setName(k)) << "row " << first + k;
        EXPECT_EQ(row(25), std::string(80, ' '));
        EXPECT_EQ(window.endRow, rows);
    }
}

TEST_F(SatelliteWindowTest, PlainLineLayout)
{
    writeSets(1);
    ASSERT_EQ(draw(), WindowResult::Done);
    // Screen columns count from 1 and string positions from 0, so line[46] is column 47.
    std::string line = row(9);
    EXPECT_EQ(line.substr(0, 27), std::string(27, ' '));
    EXPECT_EQ(line.substr(27, 13), " sat-10      ");
    EXPECT_EQ(line[46], '\xf8');  // degree signs after azimuth and elevation
    EXPECT_EQ(line[53], '\xf8');
    EXPECT_EQ(line[55], ' ');  // no trend at the first sample
    EXPECT_NE(line[77], ' ');  // altitude ends in column 78
    EXPECT_EQ(line.substr(78), "  ");
    EXPECT_EQ(colorAt(28, 9), 7);  // below the horizon, not the current pass

    // A trend needs two samples at different times. Either direction is accepted, as the test does
    // not depend on which way the satellite moves.
    fake.clock.advanceMs(10000);
    ASSERT_EQ(draw(), WindowResult::Done);
    EXPECT_TRUE(row(9)[55] == kTrendRising || row(9)[55] == kTrendFalling);
    EXPECT_TRUE(schedule.searches.empty());  // no times column, no searches
}

TEST_F(SatelliteWindowTest, ColoursOfAboveBelowAndCurrentPass)
{
    writeSets(2);
    schedule.currentSatellite = setName(1);
    settings.search.horizonMask.fill(-90);    // threshold below everything: always up
    schedule.minElevations[setName(1)] = 90;  // but this one never
    ASSERT_EQ(draw(), WindowResult::Done);
    // Colour 14 marks a satellite above its threshold. The second one has its own minimum
    // elevation of 90, which takes the place of the mask, and still gets 10 as the satellite of
    // the current pass.
    EXPECT_EQ(colorAt(28, 9), 14);
    EXPECT_EQ(colorAt(28, 10), 10);
}

TEST_F(SatelliteWindowTest, ScrollingKeys)
{
    writeSets(40);  // 16 rows: first row 0 to 24
    struct Case {
        int start, key, first;
    } cases[] = {
        {0, key::kCtrlEnd, 24},
        {10, key::kCtrlHome, 0},
        {0, key::kCtrlPageDown, 16},
        {20, key::kCtrlPageDown, 24},
        {20, key::kCtrlPageUp, 4},
        {3, key::kCtrlPageUp, 0},
        {5, key::kCtrlUp, 4},
        {0, key::kCtrlUp, 0},
        {5, key::kCtrlDown, 6},
        {24, key::kCtrlDown, 24},
        {500, 0, 24},
        {-7, 0, 0},
    };
    ASSERT_EQ(draw(), WindowResult::Done);
    // Page keys move by the 16 visible rows and are held within 0 to 24: 20 + 16 becomes 24, and 3
    // - 16 becomes 0. The last two cases press no key and show that a first row out of range is
    // corrected by the drawing alone.
    for (const Case& c : cases) {
        window.firstRow = static_cast<std::int16_t>(c.start);
        window.key = c.key;
        ASSERT_EQ(draw(), WindowResult::Done);
        EXPECT_EQ(window.firstRow, c.first) << c.start << " key " << c.key;
        EXPECT_EQ(window.endRow, c.first + 16);
        // The drawing must use up the key, or the next one would scroll again.
        EXPECT_EQ(window.key, 0);
        EXPECT_EQ(nameOnRow(9), setName(c.first));
    }
}

TEST_F(SatelliteWindowTest, FiveSatellitesInSixteenRows)
{
    writeSets(5);
    // Five sets less 16 rows would be negative, so the End key has to leave the first row at 0.
    // endRow is one past the last set shown.
    window.key = key::kCtrlEnd;
    ASSERT_EQ(draw(), WindowResult::Done);
    EXPECT_EQ(window.firstRow, 0);
    EXPECT_EQ(window.endRow, 5);
    EXPECT_EQ(nameOnRow(13), setName(4));
    EXPECT_EQ(row(14), std::string(80, ' '));
}

TEST_F(SatelliteWindowTest, SortKeysSetTheFlag)
{
    writeSets(3);
    window.key = key::kCtrlInsert;
    draw();
    EXPECT_EQ(window.sortFlag, 1);
    window.key = key::kCtrlDelete;
    draw();
    EXPECT_EQ(window.sortFlag, 0);
}

TEST_F(SatelliteWindowTest, NamesOfThirteenAndFourteenCharacters)
{
    // The name field is 13 wide. Up to 12 characters get a leading blank, 13 fill it exactly, and
    // with 14 the first two characters give way to an X.
    EXPECT_EQ(shownSatelliteName("AO-7"), " AO-7        ");
    EXPECT_EQ(shownSatelliteName("ABCDEFGHIJKL"), " ABCDEFGHIJKL");
    EXPECT_EQ(shownSatelliteName("ABCDEFGHIJKLM"), "ABCDEFGHIJKLM");
    EXPECT_EQ(shownSatelliteName("ABCDEFGHIJKLMN"), "XCDEFGHIJKLMN");

    dir.write("orbs120n.ele", twoLineSet("ABCDEFGHIJKLM") + twoLineSet("ABCDEFGHIJKLMN", 8000));
    draw();
    EXPECT_EQ(cells(9, 28, 40), "abcdefghijklm");  // names in small letters by default
    // The X stays a capital because the name is already in small letters when it is shortened for
    // display.
    EXPECT_EQ(cells(10, 28, 40), "Xcdefghijklmn");
}

// Turns on the time column, which is what makes the drawing search for events. Its nine cells hold
// HH:MM:SS and a last one for the plus sign.
class TimedWindow : public SatelliteWindowTest {
protected:
    void SetUp() override { settings.displayAOSLOS = 1; }
    std::string timeText(int r) { return cells(r, 71, 79); }
};

TEST_F(TimedWindow, TimeColumnWithPlusForADayOrMore)
{
    writeSets(3);
    draw();  // the first drawing loads quorvel2.dat (none: all times 0) and searches
    ASSERT_EQ(schedule.searches.size(), 3u);
    std::int32_t now = fake.clock.now();
    // 3661 seconds are 1 hour, 1 minute and 1 second. Whole days are dropped from the text and
    // leave only the plus, so 86407 shows 00:00:07+ while 86399 still fits without it.
    window.eventTimes[0] = now + 3661;
    window.eventTimes[1] = now + 86400 + 7;
    window.eventTimes[2] = now + 86399;
    draw();
    EXPECT_EQ(timeText(9), "01:01:01 ");
    EXPECT_EQ(timeText(10), "00:00:07+");
    EXPECT_EQ(timeText(11), "23:59:59 ");
    // All three times lie ahead, so the second drawing adds no search.
    EXPECT_EQ(schedule.searches.size(), 3u);
    EXPECT_EQ(cells(9, 28, 70).size(), 43u);
}

TEST_F(TimedWindow, DueTimesAreSearchedWithThresholdAndDivisor)
{
    writeSets(2);
    settings.search.horizonMask.fill(-90);    // up, so the in-pass divisor is asked for
    schedule.minElevations[setName(1)] = 90;  // never up
    // Both times start at 0, which counts as due, so the first drawing searches for both
    // satellites in table order.
    ASSERT_EQ(draw(), WindowResult::Done);
    ASSERT_EQ(schedule.searches.size(), 2u);
    EXPECT_EQ(schedule.searches[0].tableIndex, 0);
    EXPECT_TRUE(schedule.searches[0].divisorFlag);
    EXPECT_EQ(schedule.searches[0].minElevation, 0);  // no priority entry
    EXPECT_FALSE(schedule.searches[1].divisorFlag);
    EXPECT_EQ(schedule.searches[1].minElevation, 90);
    EXPECT_EQ(window.eventTimes[0], kStart + 3600);
    EXPECT_EQ(timeText(9), "01:00:00 ");
}

TEST_F(TimedWindow, AnInterruptedSearchStopsTheDrawingsSearches)
{
    writeSets(3);
    // Only the first satellite's search is interrupted. The single recorded search shows that the
    // drawing did not go on to the other two.
    schedule.answer = [](int i) { return i == 0 ? NextEvent(EventSearchStop::KeyWaiting) : kStart + 60; };
    EXPECT_EQ(draw(), WindowResult::SearchStopped);
    ASSERT_EQ(schedule.searches.size(), 1u);
    EXPECT_EQ(timeText(9), "Calculate");
    // 132 is the blink bit plus colour 4, and the mask keeps both.
    EXPECT_EQ(colorAt(71, 9), 132 & 0x8f);
    EXPECT_EQ(timeText(10), std::string(9, ' '));  // time 0 left over: nothing to show

    schedule.answer = [](int) { return NextEvent(kStart + 60); };
    EXPECT_EQ(draw(), WindowResult::Done);
    // The interrupted entry is still due, so the next drawing searches for all three: 1 + 3 = 4.
    EXPECT_EQ(schedule.searches.size(), 4u);
}

TEST_F(TimedWindow, NoElementSets)
{
    // No element file has been written, so the table is empty and the message takes the first
    // satellite row.
    EXPECT_EQ(draw(), WindowResult::NoKepSets);
    EXPECT_EQ(cells(9, 28, 53), "Error: orbs???n.ele BAD!  ");
    EXPECT_EQ(colorAt(28, 9), 14);
}

TEST_F(TimedWindow, EqualEventTimesWhenSorted)
{
    writeSets(3);
    // The first drawing has to come before the times are set, because it loads the saved state and
    // would overwrite them.
    draw();
    window.sortFlag = 1;
    std::int32_t t = kStart + 600;
    window.eventTimes[0] = t;
    window.eventTimes[1] = t;
    window.eventTimes[2] = t + 300;
    draw();
    // When sorted, a satellite's row follows from its time, so two equal times would claim the
    // same row. Moving one on by a second separates them.
    EXPECT_EQ(window.eventTimes[0], t + 1);  // drawn first: one second on, placed below the other
    EXPECT_EQ(nameOnRow(9), setName(1));
    EXPECT_EQ(nameOnRow(10), setName(0));
    EXPECT_EQ(nameOnRow(11), setName(2));
    // The times now differ, so a second drawing must change nothing; otherwise the entry would
    // drift by a second each time.
    draw();
    EXPECT_EQ(window.eventTimes[0], t + 1);
    EXPECT_EQ(window.eventTimes[1], t);
    EXPECT_EQ(nameOnRow(9), setName(1));
    EXPECT_EQ(nameOnRow(10), setName(0));
}

TEST_F(TimedWindow, SortingNeverPutsTwoLinesOnOneRow)
{
    writeSets(3);
    draw();
    window.sortFlag = 1;
    std::int32_t t = kStart + 600;
    window.eventTimes = {};
    window.eventTimes[0] = t;
    // Moving entry 0 on by one second to part it from entry 2 would make it equal to entry 1, so a
    // single adjustment is not enough here.
    window.eventTimes[1] = t + 1;
    window.eventTimes[2] = t;
    // Clearing the screen keeps names left from the earlier drawing from passing as new ones.
    fake.screen.textMode();
    draw();
    std::vector<std::string> shown = {nameOnRow(9), nameOnRow(10), nameOnRow(11)};
    // Only the presence of all three names matters here, not their order, so they are sorted
    // before the comparison.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{setName(0), setName(1), setName(2)}));
}

TEST_F(TimedWindow, DisplayModeTwoShowsTheAltitudeAndNeverSearches)
{
    writeSets(2);
    // The number after each name in keporder.txt becomes that set's display mode. Mode 2 puts the
    // altitude in the time column and mode 3 leaves it blank; both get the never-searched mark in
    // place of an event time.
    dir.write("keporder.txt", "sat-10 2\nsat-11 3\n");
    draw();
    EXPECT_EQ(table.sets[0].displayMode, 2);
    EXPECT_TRUE(schedule.searches.empty());
    EXPECT_EQ(window.eventTimes[0], kNeverSearched);
    EXPECT_EQ(window.eventTimes[1], kNeverSearched);
    std::string altitude = timeText(9);
    EXPECT_EQ(altitude.substr(0, 2), "  ");
    // The altitude ends in column 78, as it does when the time column is off.
    EXPECT_NE(altitude[7], ' ');
    EXPECT_EQ(altitude[8], ' ');
    EXPECT_EQ(timeText(10), std::string(9, ' '));
    EXPECT_EQ(row(9).find("Calculate"), std::string::npos);
}

TEST_F(TimedWindow, NeverSearchedSatellitesKeepDistinctRowsWhenSorted)
{
    writeSets(3);
    // Two satellites in mode 3 share the same never-searched mark, a tie that has to be resolved
    // in each of the three drawings, while sat-12 has a real event time.
    dir.write("keporder.txt", "sat-10 3\nsat-11 3\n");
    window.sortFlag = 1;
    for (int n = 0; n < 3; ++n) {
        fake.screen.textMode();
        draw();
        fake.clock.advanceMs(1000);
        std::vector<std::string> shown = {nameOnRow(9), nameOnRow(10), nameOnRow(11)};
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::string>{setName(0), setName(1), setName(2)})) << "drawing " << n;
    }
}

// The never-searched mark (999999999, a day of 2001) is older than any
// event time now: sorted, such a satellite still goes below the others.
TEST_F(TimedWindow, NeverSearchedSatellitesSortBelowRealEvents)
{
    writeSets(3);
    draw();
    window.sortFlag = 1;
    window.eventTimes[0] = kNeverSearched;
    window.eventTimes[1] = kStart + 900;
    window.eventTimes[2] = kStart + 300;
    draw();
    EXPECT_EQ(nameOnRow(9), setName(2));
    EXPECT_EQ(nameOnRow(10), setName(1));
    EXPECT_EQ(nameOnRow(11), setName(0));
}

TEST_F(TimedWindow, ASatelliteWithoutEventsIsNotSearchedAgain)
{
    writeSets(2);
    // Here the search itself returns the never-searched mark, as its answer for a satellite
    // without events.
    schedule.answer = [](int i) { return NextEvent(i == 0 ? kNeverSearched : kStart + 60); };
    EXPECT_EQ(draw(), WindowResult::Done);
    fake.clock.advanceMs(120000);
    EXPECT_EQ(draw(), WindowResult::Done);
    std::vector<int> searched;
    for (const auto& s : schedule.searches) searched.push_back(s.tableIndex);
    // Two minutes later entry 1, due at kStart + 60, is searched again, while the mark keeps entry
    // 0 out although its value is in the past.
    EXPECT_EQ(searched, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(timeText(9), std::string(9, ' '));
    platform::Host host = fake.host();
    // Entry 1 is due once more, so the unchanged count shows that this update took entry 0 and
    // left it alone.
    EXPECT_TRUE(updateNextEvent(host, style, table, settings, window, schedule, fake.clock.now(), 2));
    EXPECT_EQ(schedule.searches.size(), 3u);
}

TEST_F(TimedWindow, SweepAfterAnEventThatJustPassed)
{
    writeSets(1);
    draw();
    // Ten seconds past is recent enough for the sweep of 20 tones. The tones are not cleared
    // afterwards, so a count still at 20 means the later drawings were silent.
    window.eventTimes[0] = fake.clock.now() - 10;
    draw();
    ASSERT_EQ(fake.speaker.tones.size(), 20u);
    window.eventTimes[0] = fake.clock.now() - 30;
    settings.horizonBeep = 1;
    draw();
    EXPECT_EQ(fake.speaker.tones.size(), 20u);  // 30 seconds past: no sweep
    window.eventTimes[0] = fake.clock.now() - 1;
    // One second past would be recent enough, so here only the setting can keep the speaker
    // silent.
    settings.horizonBeep = 0;
    draw();
    EXPECT_EQ(fake.speaker.tones.size(), 20u);
}

TEST(HorizonSweep, TwentyTonesUpOrDown)
{
    testing::FakeHost fake;
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    for (bool up : {true, false}) {
        fake.speaker.tones.clear();
        horizonSweep(host, style, up);
        ASSERT_EQ(fake.speaker.tones.size(), 20u);
        // The speaker must be off after the last tone, or it would go on sounding.
        EXPECT_FALSE(fake.speaker.sounding());
        EXPECT_EQ(fake.speaker.tones.front().frequency, up ? 120 : 2400);
        EXPECT_EQ(fake.speaker.tones.back().frequency, up ? 2400 : 120);
        EXPECT_EQ(fake.speaker.tones.front().durationMs, 10);
        EXPECT_EQ(fake.speaker.tones.back().durationMs, 60);
    }
    style.soundMuted = true;
    fake.speaker.tones.clear();
    horizonSweep(host, style, true);
    EXPECT_TRUE(fake.speaker.tones.empty());
}

TEST(BlinkRule, SecondsToTheThresholdAtThePresentRate)
{
    // Falling 0.5 degree per second (5 degrees in 10 s).
    auto falling = [](double aboveThreshold) {
        // The fields are the earlier elevation and its time, the present elevation and its time,
        // the threshold and the trend. For 20 degrees above, that is 35 then 30 against 10: at 0.5
        // degree per second, 40 seconds remain.
        return BlinkInput{10 + aboveThreshold + 5, kStart - 10, 10 + aboveThreshold, kStart, 10, kTrendFalling};
    };
    // The first argument is the warning time in seconds, with 0 turning the blink off; the last is
    // the colour returned when nothing blinks.
    EXPECT_EQ(blinkColor(60, falling(20), 14), kLosBlinkColor);          // 40 s to LOS
    EXPECT_EQ(blinkColor(60, falling(40), 14), 14);                      // 80 s
    EXPECT_EQ(blinkColor(0, falling(20), 14), 14);                       // flashing off
    BlinkInput rising{-25.5, kStart - 1, -25, kStart, 0, kTrendRising};  // 50 s to AOS
    EXPECT_EQ(blinkColor(60, rising, 7), kAosBlinkColor);
    EXPECT_EQ(blinkColor(45, rising, 7), 7);
    BlinkInput risingUp{20, kStart - 1, 21, kStart, 0, kTrendRising};  // already up: no AOS to come
    EXPECT_EQ(blinkColor(60, risingUp, 14), 14);
    // Without an earlier elevation there is no rate to work with, so the colour stays.
    BlinkInput firstSample{kNoElevation, 0, 5, kStart, 0, kTrendFalling};
    EXPECT_EQ(blinkColor(60, firstSample, 14), 14);
    // Two samples in the same second give a time difference of zero, which must not be used as a
    // divisor.
    BlinkInput sameSecond{6, kStart, 5, kStart, 0, kTrendFalling};
    EXPECT_EQ(blinkColor(60, sameSecond, 14), 14);
}

TEST_F(SatelliteWindowTest, ReloadForgetsTrends)
{
    writeSets(1);
    draw();
    fake.clock.advanceMs(5000);
    draw();
    ASSERT_NE(window.trend[0], kTrendNone);
    ASSERT_EQ(loadKepSets(table, KepSettings{}, true), KepLoadResult::Loaded);  // after a child program
    // After a reload the present sample counts as the first one again, so it has no trend.
    draw(true);
    EXPECT_EQ(window.trend[0], kTrendNone);
}

TEST_F(TimedWindow, StateComesFromQuorvel2DatOnceAndOnReload)
{
    writeSets(20);
    dir.write("keporder.txt", "sat-10\n");
    draw();
    window.eventTimes[3] = kStart + 999;
    // Twenty sets in 16 rows allow a first row of at most 4, so the saved value comes through the
    // range check unchanged.
    window.firstRow = 4;
    window.sortFlag = 1;
    saveWindowState(table, window.eventTimes, window.firstRow, window.sortFlag);
    // The values in memory now differ from the saved ones, which shows whether a drawing has read
    // the file.
    window.eventTimes[3] = kStart + 5;
    window.firstRow = 0;
    window.sortFlag = 0;
    draw();
    EXPECT_EQ(window.firstRow, 0);  // read only at the first drawing of the run
    draw(true);
    EXPECT_EQ(window.firstRow, 4);
    EXPECT_EQ(window.sortFlag, 1);
    EXPECT_EQ(window.eventTimes[3], kStart + 999);
}

class UpdateNextEvent : public SatelliteWindowTest {
protected:
    bool update(int count)
    {
        platform::Host host = fake.host();
        return updateNextEvent(host, style, table, settings, window, schedule, fake.clock.now(), count);
    }
};

TEST_F(UpdateNextEvent, CyclesThroughTheFirstEntriesAndRetriesAFailure)
{
    writeSets(5);
    draw();
    // With a count of 0 there is nothing to update, and that is reported as success. The time
    // column is off in this fixture, so the drawing made no searches and all later ones come from
    // the updates.
    EXPECT_TRUE(update(0));
    EXPECT_TRUE(schedule.searches.empty());
    schedule.answer = [](int i) { return i == 1 ? NextEvent(EventSearchStop::NoKepSets) : kStart + 100; };
    EXPECT_TRUE(update(3));
    EXPECT_FALSE(update(3));
    // A failed search leaves -1 as the time and does not move on, so the next call tries entry 1
    // again.
    EXPECT_EQ(window.eventTimes[1], -1);
    EXPECT_FALSE(update(3));  // the same satellite again
    schedule.answer = [](int) { return NextEvent(kStart + 100); };
    EXPECT_TRUE(update(3));
    EXPECT_TRUE(update(3));
    EXPECT_TRUE(update(3));  // entry 0 is still in the future: no search
    std::vector<int> searched;
    for (const auto& s : schedule.searches) searched.push_back(s.tableIndex);
    EXPECT_EQ(searched, (std::vector<int>{0, 1, 1, 1, 2}));
    // The count of 3 limits the cycle to entries 0 to 2 of the five sets. After entry 2 it
    // returned to entry 0, found it not due and moved on to 1.
    EXPECT_EQ(window.nextUpdate, 1);
}

TEST_F(UpdateNextEvent, SweepsAfterAnEventThatJustPassed)
{
    writeSets(1);
    draw();
    window.eventTimes[0] = fake.clock.now() - 5;
    EXPECT_TRUE(update(1));
    EXPECT_EQ(fake.speaker.tones.size(), 20u);
    // The sweep belongs to the event that passed; the same call then searches and stores the next
    // one.
    EXPECT_EQ(window.eventTimes[0], kStart + 3600);
}

}  // namespace
}  // namespace quorvel::orbit
