// Element sets the model cannot follow (checksums and format valid, values
// not): each is kept out of the pass search and the event search and shows
// no position in the satellite window (qvpredict's "no orbit" is tested with
// the tool). Every computed-to-whole-number conversion stays defined.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/local_zone.h"
#include "orbit/pass_search.h"
#include "orbit/whole_number.h"
#include "recording_search.h"
#include "screens/satellite_window.h"
#include "station/kep_loader.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::orbit {
namespace {

using testing::ScratchDir;

constexpr std::int32_t kStart = 1733140800;  // 2024-12-02 12:00 UTC, a day after the epoch below

// A verbose set of a low orbit near the start, with one line replaced (or
// added) by the given "Key: value" line.
std::string verboseSet(const std::string& name, const std::string& changed = "")
{
    std::vector<std::string> lines = {"Satellite: " + name,        "Catalog number: 25544",
                                      "Epoch time: 24336.5",       "Inclination: 51.64 deg",
                                      "RA of node: 240.0 deg",     "Eccentricity: 0.0007",
                                      "Arg of perigee: 90.0 deg",  "Mean anomaly: 270.0 deg",
                                      "Mean motion: 15.5 rev/day", "Decay rate: 1.0e-05 rev/day^2",
                                      "Epoch rev: 48000",          "Beacon: 145.800 MHz"};
    std::string key = changed.substr(0, changed.find(':') + 1);
    bool replaced = false;
    for (std::string& line : lines)
        if (!key.empty() && line.starts_with(key)) line = changed, replaced = true;
    if (!replaced && !changed.empty()) lines.push_back(changed);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The bad sets: the values a garbled or hand-edited file can hold.
const std::vector<std::string> kBadFields = {
    "Mean motion: 0",     "Mean motion: -15.5", "Mean motion: 1e-320",   "Eccentricity: 1",    "Eccentricity: 1.5",
    "Eccentricity: -0.2", "Inclination: 1e999", "Epoch time: 1e999",     "RA of node: -1e999", "Mean anomaly: 1e999",
    "Decay rate: 1e999",  "Beacon: 1e999",      "Arg of perigee: 1e999", "Mean motion: 1e999",
};

class CountingSchedule : public WindowSchedule {
public:
    std::optional<int> minElevation(std::string_view) const override { return std::nullopt; }
    bool isCurrentPassSatellite(std::string_view) const override { return false; }
    NextEvent nextEvent(int tableIndex, bool, int) override
    {
        searched.push_back(tableIndex);
        return kStart + 3600;
    }
    std::vector<int> searched;
};

class UnusableOrbit : public ::testing::Test {
protected:
    // The element file: a good set "good" first, then the bad one as "bad".
    void load(const std::string& changed)
    {
        dir.write("keps.txt", verboseSet("good") + verboseSet("bad", changed));
        table = KepTable{};
        ASSERT_EQ(loadKepSets(table, {"keps.txt", 0, 0}, true), KepLoadResult::Loaded);
        ASSERT_EQ(table.count, 2);
    }

    // Searches as generation and the satellite window run them, without a screen.
    PassSearchResult search(std::string_view name, std::int32_t start, std::int32_t end, CollectedPasses& list)
    {
        RecordingSearch observer(kStart);
        return searchPasses({table, settings, zone}, {name, 0}, start, end, list, observer);
    }
    NextEvent nextEvent(int tableIndex)
    {
        RecordingSearch control(fake.clock.now());
        return nextEventTime({table, settings, zone}, tableIndex, {0, 0}, false, 0, fake.clock.now(), control);
    }

    ScratchDir dir;
    testing::FakeHost fake{kStart};
    KepTable table;
    PassSearchSettings settings;
    console::LocalZone zone;
};

TEST_F(UnusableOrbit, GoodSetIsUsableAndFindsPasses)
{
    load("");
    EXPECT_TRUE(orbitUsable(table.sets[0]));
    EXPECT_TRUE(orbitUsable(table.sets[1]));
    CollectedPasses list;
    EXPECT_EQ(search("bad", kStart, kStart + 86400, list), PassSearchResult::Done);
    EXPECT_FALSE(list.passes.empty());
}

TEST_F(UnusableOrbit, BadSetGetsNoPassesAndNoEvent)
{
    for (const std::string& field : kBadFields) {
        SCOPED_TRACE(field);
        load(field);
        EXPECT_FALSE(orbitUsable(table.sets[1]));
        CollectedPasses list;
        EXPECT_EQ(search("bad", kStart, kStart + 86400, list), PassSearchResult::NoOrbit);
        EXPECT_TRUE(list.passes.empty());
        EXPECT_EQ(nextEvent(1), NextEvent(EventSearchStop::Stopped));
        // The good set in the same file is searched as ever.
        EXPECT_EQ(search("good", kStart, kStart + 86400, list), PassSearchResult::Done);
        EXPECT_FALSE(list.passes.empty());
    }
}

// A decay rate that stops the satellite two days after its epoch: usable at
// its epoch, no position later. The search ends at the first such sample.
TEST_F(UnusableOrbit, SetThatLeavesTheModelLaterEndsTheSearch)
{
    load("Decay rate: -7.75 rev/day^2");
    ASSERT_TRUE(orbitUsable(table.sets[1]));
    CollectedPasses list;
    EXPECT_EQ(search("bad", kStart + 2 * 86400, kStart + 4 * 86400, list), PassSearchResult::Done);
    EXPECT_TRUE(list.passes.empty());
    fake.clock.set(kStart + 2 * 86400);
    EXPECT_EQ(nextEvent(1), NextEvent(EventSearchStop::Stopped));
}

TEST_F(UnusableOrbit, WindowShowsTheRowWithoutPositionAndNeverSearches)
{
    for (int displayAOSLOS : {0, 1}) {
        SCOPED_TRACE(displayAOSLOS);
        load("Eccentricity: 1.5");
        fake.screen.textMode();
        SatelliteWindowSettings window;
        window.search = settings;
        window.displayAOSLOS = displayAOSLOS;
        SatelliteWindow state;
        CountingSchedule schedule;
        platform::Host host = fake.host();
        console::ConsoleStyle style;
        ASSERT_EQ(drawSatelliteWindow(host, style, table, window, state, schedule, false), WindowResult::Done);
        std::string good = fake.screen.rowText(9), bad = fake.screen.rowText(10);
        EXPECT_NE(good.find("good "), std::string::npos);
        EXPECT_EQ(bad.substr(27, 13), " bad         ");
        EXPECT_EQ(bad.substr(40), std::string(40, ' '));  // no position, no time
        EXPECT_EQ(bad.find("nan"), std::string::npos);
        if (displayAOSLOS) {
            EXPECT_EQ(schedule.searched, std::vector<int>{0});
            EXPECT_EQ(state.eventTimes[1], kNeverSearched);
            // The round of event updates passes it by as well.
            EXPECT_TRUE(updateNextEvent(host, style, table, window, state, schedule, kStart, 2));
            EXPECT_TRUE(updateNextEvent(host, style, table, window, state, schedule, kStart, 2));
            EXPECT_EQ(state.eventTimes[1], kNeverSearched);
            EXPECT_EQ(schedule.searched.size(), 1u);
        }
    }
}

TEST(WholeNumber, ConversionsStayDefined)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(truncatedTo<int>(kNaN), 0);
    EXPECT_EQ(truncatedTo<int>(kInf), std::numeric_limits<int>::max());
    EXPECT_EQ(truncatedTo<std::int16_t>(-kInf), std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(truncatedTo<std::int64_t>(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(truncatedTo<int>(-2.7), -2);
    EXPECT_EQ(roundedHalfUp(kNaN), 0);
    EXPECT_EQ(roundedHalfUp(44.5), 45);
    EXPECT_EQ(roundedHalfUp(-0.7), 0);
}

}  // namespace
}  // namespace quorvel::orbit
