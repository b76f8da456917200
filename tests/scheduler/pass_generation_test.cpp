// Pass generation: the abort-time rule, the order of the sorted list, the
// search's starting point after a satellite's last listed pass, the room
// left in the list, the generation screen and the menu's choices.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scheduler/pass_generation.h"
#include "station/pass_file.h"
#include "support/fakes.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::FakeHost;
using testing::localInstant;
using testing::makePass;
using testing::ScratchDir;

constexpr std::int32_t kNoon = 1733140800;  // 2024-12-02 12:00 UTC

// The run window is given in minutes of the day, so the defaults 0 to 1439 cover 00:00 to 23:59
// and a test that doesn't care about the window never trips over it.
SatellitePriority satellite(const std::string& name, int priority, int minElevation = 0, int runStart = 0,
                            int runEnd = 1439)
{
    SatellitePriority s;
    s.satName = name;
    s.priority = static_cast<std::uint8_t>(priority);
    s.minElevation = static_cast<std::int16_t>(minElevation);
    s.runStart = static_cast<std::int16_t>(runStart);
    s.runEnd = static_cast<std::int16_t>(runEnd);
    return s;
}

// The count of entries with a nonzero priority is kept beside the entries, so it has to be worked
// out here. The loop reads table.entries because the parameter has already been moved from.
PriorityTable tableOf(std::vector<SatellitePriority> entries)
{
    PriorityTable table;
    table.entries = std::move(entries);
    for (const auto& e : table.entries) table.nonZeroCount += e.priority != 0;
    return table;
}

std::int32_t at(int hour, int minute, int second = 0) { return localInstant(2024, 12, 2, hour, minute, second); }

// The examples of the overlap rule: pass i of priority 1 from 10:00 to
// 10:15, pass k of priority 3 from 10:10 reaching 20 degrees.
TEST(AbortTimes, LaterHigherPriorityPassCutsAnEarlierOneShort)
{
    // The window of "high" runs from 09:00 to 11:00 and so holds its 10:10 AOS. The window
    // therefore decides none of the cases below.
    PriorityTable table = tableOf({satellite("low", 1), satellite("high", 3, 0, 9 * 60, 11 * 60)});
    // An abort time of -1 means none is set. The count is what assignAbortTimes returns: 1 when it
    // gives the low pass a new time, 0 when it leaves the pass as it was, even if a time is
    // already there.
    struct Case {
        const char* what;
        std::int32_t abortBefore;
        bool fromFile;
        int kMinElevation;
        bool reset;
        std::int32_t abortAfter;
        int count;
    } cases[] = {
        {"no abort time yet", -1, false, 0, false, at(10, 10), 1},
        {"an earlier abort time stays", at(10, 5), false, 0, false, at(10, 5), 0},
        {"within abortMin of k's AOS it moves", at(10, 9, 30), false, 0, false, at(10, 10), 1},
        {"k below its satellite's minimum", -1, false, 25, false, -1, 0},
        {"from the file it stays", at(10, 12), true, 0, false, at(10, 12), 0},
        {"reset clears the file's time first", at(10, 12), true, 0, true, at(10, 10), 1},
    };
    for (const Case& c : cases) {
        // The pass reaches 20 degrees, so a minimum of 0 lets it cut the other short and a minimum
        // of 25 rules it out. The table is shared by the cases, so each one sets this value anew.
        table.entries[1].minElevation = static_cast<std::int16_t>(c.kMinElevation);
        PassList list;
        list.passes = {makePass("low", at(10, 0), 15 * 60, 30, 1, c.abortBefore),
                       makePass("high", at(10, 10), 600, 20, 3)};
        list.passes[0].abortFromFile = c.fromFile;
        // The 60 is abortMin in seconds and the 2 is abortElevationMin in degrees. A time of
        // 10:09:30 is only 30 s before the 10:10 AOS and moves to it, while 10:05 is 300 s before
        // and stays.
        EXPECT_EQ(assignAbortTimes(list, table, 0, 2, table.count(), 60, 2, c.reset), c.count) << c.what;
        EXPECT_EQ(list.passes[0].abortTime, c.abortAfter) << c.what;
        EXPECT_EQ(list.passes[1].abortTime, -1) << c.what;
    }
}

// Each expectation breaks one condition of the rule and leaves the low pass without an abort time.
// The last one meets them all, which shows that the setup can produce an abort.
TEST(AbortTimes, NothingAbortsOutsideTheRuleItsConditions)
{
    PriorityTable table =
        tableOf({satellite("low", 1), satellite("high", 3, 0, 11 * 60, 12 * 60), satellite("same", 1)});
    // The filler has priority 0 and cannot cut anything short. It puts the later pass two places
    // after the low one, so a lookahead of 2 reaches it and a lookahead of 1 does not.
    auto abortOf = [&](PassRecord later, int lookahead = 2) {
        PassList list;
        list.passes = {makePass("low", at(10, 0), 15 * 60, 30, 1), makePass("filler", at(10, 1), 60, 30, 0), later};
        assignAbortTimes(list, table, 0, 3, lookahead, 60, 2, false);
        return list.passes[0].abortTime;
    };
    EXPECT_EQ(abortOf(makePass("high", at(10, 10), 600, 20, 3)), -1);    // outside its run window
    EXPECT_EQ(abortOf(makePass("same", at(10, 10), 600, 20, 1)), -1);    // equal priority
    EXPECT_EQ(abortOf(makePass("nosuch", at(10, 10), 600, 20, 9)), -1);  // not in the table
    // This widens the window to 00:00 to 12:00, so that 10:10 falls inside it. Without this step
    // the checks below would give -1 because of the window and prove nothing about their own
    // conditions.
    table.entries[1].runStart = 0;
    // The low pass ends at 10:15, the very second the other begins. Passes that only touch do not
    // overlap.
    EXPECT_EQ(abortOf(makePass("high", at(10, 15), 600, 20, 3)), -1);     // no overlap
    EXPECT_EQ(abortOf(makePass("high", at(10, 10), 600, 1, 3)), -1);      // below abortElevationMin
    EXPECT_EQ(abortOf(makePass("high", at(10, 10), 600, 20, 3), 1), -1);  // beyond the lookahead
    EXPECT_EQ(abortOf(makePass("high", at(10, 10), 600, 20, 3)), at(10, 10));
}

// comparePassAos looks at the AOS alone and gives 0 for a tie. The sort settles ties by position
// in the table, so "bbb" comes before "aaa" at 100, and "zzz", which has no table entry, goes
// last.
TEST(PassOrder, EqualAosFollowsTheTableOrder)
{
    PriorityTable table = tableOf({satellite("bbb", 1), satellite("aaa", 1)});
    PassList list;
    list.passes = {makePass("zzz", 100, 60), makePass("aaa", 100, 60), makePass("bbb", 100, 60),
                   makePass("aaa", 50, 60)};
    EXPECT_EQ(comparePassAos(list.passes[0], list.passes[3]), 1);
    EXPECT_EQ(comparePassAos(list.passes[3], list.passes[0]), -1);
    EXPECT_EQ(comparePassAos(list.passes[0], list.passes[1]), 0);
    sortPassesByAos(list, table);
    std::vector<std::string> names;
    for (const auto& p : list.passes) names.push_back(p.name + "@" + std::to_string(p.aos));
    EXPECT_EQ(names, (std::vector<std::string>{"aaa@50", "bbb@100", "aaa@100", "zzz@100"}));
}

// A listed pass carries a short name made from the end of the satellite's name, with a blank
// turned into a tilde: "ISS (ZARYA)" becomes "ZARYA)" and "OSCAR 7" becomes "SCAR~7". Matching has
// to go through that form.
TEST(PassOrder, LastListedPassesAndTheirRange)
{
    PriorityTable table = tableOf({satellite("ISS (ZARYA)", 1), satellite("OSCAR 7", 2), satellite("AO-10", 1)});
    PassList list;
    list.passes = {makePass("ZARYA)", 1, 60), makePass("  SCAR", 2, 60), makePass("ZARYA)", 3, 60),
                   makePass("xx", 4, 60)};
    EXPECT_EQ(findLastPass(table, 0, list), 2);
    EXPECT_EQ(findLastPass(table, 1, list), 1);  // leading blanks skipped, a prefix of "SCAR~7" matches
    EXPECT_EQ(findLastPass(table, 2, list), -1);
    // The range spans the last listed pass of each satellite, here index 2 for the first and 1 for
    // the second. The earlier "ZARYA)" at 0 and the unknown "xx" at 3 don't widen it, and the
    // unlisted AO-10 is skipped.
    EXPECT_EQ(findListedRange(table, list), (std::pair{1, 2}));
    EXPECT_EQ(findListedRange(tableOf({satellite("AO-10", 1)}), list), std::nullopt);
}

class Generating : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/tle-amateur-2024.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        dir.write("keps.txt", text.str());
        settings.kep.kepFileName = "keps.txt";
        settings.kepSearchHours = 12;
    }

    Generation generation() { return Generation{host, style, kepTable, settings}; }

    ScratchDir dir;
    // The fake must stay declared before host, because members are initialised in declaration
    // order and host is made from it.
    FakeHost fake{kNoon};
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    orbit::KepTable kepTable;
    GenerationSettings settings;
    PriorityTable table = tableOf({satellite("ISS", 2), satellite("OSCAR 7", 1), satellite("FUNCUBE-1", 0)});
    PassList list;
};

// ISS passes after noon (reference_orbit.py crossings): up through 0 degrees.
constexpr std::int32_t kIssSecondUp = 1733162361, kIssThirdUp = 1733168333;

// The search begins 15 s after the satellite's last listed LOS: a LOS
// 14 s before the next rise starts it with the satellite up (that pass is
// not listed), 16 s before lists it.
TEST_F(Generating, SearchRestarts15SecondsAfterTheLastListedPass)
{
    // The clock stands an hour after the third rise, beyond the end of the search. A search that
    // began from now could find neither of the expected passes.
    fake.clock.set(kIssThirdUp + 3600);  // now is of no account
    Generation g = generation();
    // With a gap of 16 the search starts 1 s before the second rise and catches it. With 14 it
    // starts 1 s after, finds the satellite already up, and the first pass it can list is the
    // third.
    for (auto [gap, firstUp] : {std::pair{16, kIssSecondUp}, std::pair{14, kIssThirdUp}}) {
        list.passes = {makePass("ISS", kIssSecondUp - gap - 600, 600, 30, 0)};  // passed by: not waited for
        ASSERT_EQ(searchSatellitePasses(g, table, 0, list, kIssThirdUp + 60), orbit::PassSearchResult::Done);
        ASSERT_GE(list.count(), 2) << gap;
        EXPECT_GE(list.passes[1].aos, firstUp) << gap;
        // The listed AOS may lie up to 30 s after the reference crossing, since the search finds
        // it in time steps.
        EXPECT_LT(list.passes[1].aos, firstUp + 30) << gap;
        EXPECT_EQ(list.passes[1].name, "ISS");
        // The pass already in the list has priority 0, so the 2 must come from the satellite's
        // table entry.
        EXPECT_EQ(list.passes[1].priority, 2);
        EXPECT_EQ(list.passes[1].abortTime, -1);
    }
}

TEST_F(Generating, FillsSortsAndSavesFromNow)
{
    Generation g = generation();
    ASSERT_EQ(generatePassData(g, table, list), GenerationResult::Done);
    ASSERT_GT(list.count(), 4);
    EXPECT_TRUE(list.listChanged);
    for (int i = 1; i < list.count(); ++i)
        EXPECT_LE(list.passes[static_cast<std::size_t>(i - 1)].aos, list.passes[static_cast<std::size_t>(i)].aos);
    for (const auto& p : list.passes) {
        EXPECT_TRUE(p.name == "ISS" || p.name == "SCAR~7") << p.name;  // priority 0 not searched
        // The 12 hours bound the AOS only; a pass that rises before the end may set after it.
        EXPECT_LT(p.aos, kNoon + 12 * 3600);
    }
    EXPECT_NE(dir.read("pass.txt").find("ISS"), std::string::npos);
    // A second generation goes on from the last listed LOS.
    int before = list.count();
    std::int32_t lastLos = list.passes.back().los;
    ASSERT_EQ(generatePassData(g, table, list), GenerationResult::Done);
    EXPECT_GT(list.count(), before);
    // Each satellite goes on from its own last listed pass, so a new pass of one can rise before
    // the last LOS of the other. The hour leaves room for that.
    for (int i = before; i < list.count(); ++i) EXPECT_GT(list.passes[static_cast<std::size_t>(i)].aos, lastLos - 3600);
}

TEST_F(Generating, ZeroPrioritySatellitesOnlyWhenAsked)
{
    settings.genKepZeroPriority = 1;
    table = tableOf({satellite("FUNCUBE-1", 0)});
    Generation g = generation();
    ASSERT_EQ(generatePassData(g, table, list), GenerationResult::Done);
    ASSERT_GT(list.count(), 0);
    // The short name is the last six characters of "FUNCUBE-1".
    EXPECT_EQ(list.passes[0].name, "CUBE-1");
}

TEST_F(Generating, ScreenShowsTheStepTheEndAndTheColumns)
{
    settings.search.minKepTimeStep = 20;
    Generation g = generation();
    drawGenerationScreen(host, g.style, g.settings.search.minKepTimeStep, kNoon + 3600);
    // The byte 0xba is the double vertical line of the PC character set, drawn as the left edge of
    // the frame. The end time is kNoon plus one hour, hence 13:00:00.
    EXPECT_EQ(fake.screen.rowText(2, 1, 77),
              "\xba  Generating pass data with min step 20 seconds, to Mon Dec  2 13:00:00 2024");
    EXPECT_EQ(fake.screen.rowText(5, 1, 79),
              "\xba  #  Satellite     AOS              Azup  Azdn     Pass Length  Max Elevation ");
    // The text window lies inside the frame and starts on row 6, just below the column headings on
    // row 5, so that scrolling pass lines leave the headings and the frame in place.
    EXPECT_EQ(fake.screen.window(), (platform::TextWindow{2, 6, 79, 24}));
    EXPECT_EQ(fake.screen.cellAt(1, 2).attr & 0x70, 0x10);  // blue frame at the top
}

// The key is waiting before the search starts, so no pass is added and the count stays at 2. The
// two passes are given in the wrong order to show that sorting still takes place.
TEST_F(Generating, KeyStopsTheSearchButTheListIsStillSortedAndSaved)
{
    fake.keyboard.typeKey('q');
    Generation g = generation();
    list.passes = {makePass("ISS", kNoon + 5000, 600), makePass("ISS", kNoon + 100, 600)};
    ASSERT_EQ(generatePassData(g, table, list), GenerationResult::Done);
    // The key must be taken out of the buffer, or the next screen to read the keyboard would
    // receive it.
    EXPECT_EQ(fake.keyboard.pending(), 0u);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.passes[0].aos, kNoon + 100);
    EXPECT_TRUE(dir.exists("pass.txt"));
    EXPECT_EQ(fake.screen.rowText(2), std::string(80, ' '));  // cleared for the main screen
}

TEST_F(Generating, NeedsFiveFreeSlots)
{
    Generation g = generation();
    // The list holds 400 passes. With 396 only four slots are free and generation is refused
    // before the list or the file is touched; with 395 exactly five are free and it goes ahead.
    list.passes.assign(396, makePass("OLD", kNoon - 1000, 100000, 30, 0));
    EXPECT_EQ(generatePassData(g, table, list), GenerationResult::NoRoom);
    EXPECT_EQ(list.count(), 396);
    EXPECT_FALSE(dir.exists("pass.txt"));
    list.passes.resize(395);
    EXPECT_EQ(generatePassData(g, table, list), GenerationResult::Done);
    EXPECT_GT(list.count(), 395);
    EXPECT_TRUE(dir.exists("pass.txt"));
}

// The order of the calls matters: choices 1 and 3 must both meet the full list, and choice 2
// empties it. Choice 3 reports Done without changing anything.
TEST_F(Generating, MenuChoiceTwoWithAFullListStartsAgainFromNow)
{
    Generation g = generation();
    list.passes.assign(400, makePass("OLD", kNoon - 1000, 100000));
    list.currentPass = 17;
    list.windowTop = 15;
    EXPECT_EQ(runGenerationChoice(g, table, list, 1), GenerationResult::NoRoom);
    EXPECT_EQ(runGenerationChoice(g, table, list, 3), GenerationResult::Done);
    EXPECT_EQ(list.count(), 400);
    EXPECT_EQ(runGenerationChoice(g, table, list, 2), GenerationResult::Done);
    // Both positions refer to places in the old list, so they must go back to 0 when that list is
    // thrown away.
    EXPECT_EQ(list.currentPass, 0);
    EXPECT_EQ(list.windowTop, 0);
    ASSERT_GT(list.count(), 0);
    for (const auto& p : list.passes) EXPECT_NE(p.name, "OLD");
    EXPECT_GE(list.passes[0].aos, kNoon);
}

TEST_F(Generating, MenuPromptTakesOneDigit)
{
    // No Enter follows the digit, so the prompt has to return on the single key.
    fake.keyboard.type("2");
    EXPECT_EQ(askGenerationChoice(host, style), 2);
}

TEST_F(Generating, StartUpHooksGenerateAndKeepFileAbortTimes)
{
    Generation g = generation();
    GenerationAtStart hooks(g);
    // An empty result means that generation succeeded.
    EXPECT_EQ(hooks.generatePasses(list, table), std::nullopt);
    EXPECT_GT(list.count(), 0);
    PriorityTable overlap = tableOf({satellite("low", 1), satellite("high", 3)});
    PassList loaded;
    // There are two overlapping pairs an hour apart. The rule alone would give the first low pass
    // 10:10, but its loaded time of 10:12 stays; the second has no time yet and gets 11:10, the
    // AOS of the pass that cuts it short.
    loaded.passes = {makePass("low", at(10, 0), 900, 30, 1, at(10, 12)), makePass("high", at(10, 10), 600, 20, 3),
                     makePass("low", at(11, 0), 900, 30, 1), makePass("high", at(11, 10), 600, 20, 3)};
    hooks.assignAbortTimes(loaded, overlap);
    EXPECT_EQ(loaded.passes[0].abortTime, at(10, 12));  // from the file
    EXPECT_EQ(loaded.passes[2].abortTime, at(11, 10));
}

}  // namespace
}  // namespace quorvel::scheduler
