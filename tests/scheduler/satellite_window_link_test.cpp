// The satellite window and the path listing joined to the schedule: the
// priority table's answers, nextEventTime watching the current pass, and the
// element set of a pass found by its satellite's priority-file name.
#include <gtest/gtest.h>

#include "console/time_text.h"
#include "scheduler/satellite_window_link.h"
#include "screens/pass_path.h"
#include "station/kep_loader.h"
#include "support/element_text.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::makePass;
using testing::twoLineSet;

constexpr std::int32_t kStart = 1733140800;  // 2024-12-02 12:00 UTC, near the sets' epoch

class SatelliteWindowLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("orbs120n.ele", twoLineSet("FUNCUBE-1", 39444) + twoLineSet("AO-7", 7530));
        ASSERT_EQ(orbit::loadKepSets(table, orbit::KepSettings{}, false), orbit::KepLoadResult::Loaded);
        SatellitePriority funcube;
        funcube.satName = "funcube-1";
        funcube.priority = 1;
        funcube.minElevation = 12;
        priorities.entries.push_back(funcube);
        settings = satelliteWindowSettings(config, false);
        settings.displayAOSLOS = 1;
    }

    orbit::WindowResult draw()
    {
        platform::Host host = fake.host();
        SatelliteWindowLink link(host, table, settings.search, priorities, list);
        return orbit::drawSatelliteWindow(host, style, table, settings, window, link, false);
    }

    testing::ScratchDir dir;
    testing::FakeHost fake{kStart};
    console::ConsoleStyle style;
    Config config;
    orbit::KepTable table;
    PriorityTable priorities;
    PassList list;
    orbit::SatelliteWindowSettings settings;
    orbit::SatelliteWindow window;
};

TEST_F(SatelliteWindowLinkTest, AnswersFromThePriorityTableAndThePassList)
{
    platform::Host host = fake.host();
    list.passes.push_back(makePass("cube-1", kStart + 600, 600));
    SatelliteWindowLink link(host, table, settings.search, priorities, list);
    // The pass-name look-up compares "funcub" with "cube-1"; the set the
    // search takes for "funcube-1" is found instead.
    EXPECT_EQ(link.minElevation("funcube-1"), 12);
    EXPECT_EQ(link.minElevation("ao-7"), std::nullopt);
    priorities.entries[0].satName = "fo-99";
    EXPECT_EQ(link.minElevation("fo-99 (funcube)"), 12);  // by the pass-name look-up
    EXPECT_TRUE(link.isCurrentPassSatellite("funcube-1"));
    EXPECT_FALSE(link.isCurrentPassSatellite("ao-7"));
    list.currentPass = 5;
    EXPECT_FALSE(link.isCurrentPassSatellite("funcube-1"));

    // A search that stops with the current pass not due ran out of time.
    list.currentPass = 0;
    EXPECT_EQ(link.nextEvent(7, false, 0), orbit::NextEvent(orbit::kNeverSearched));  // no such set
    list.passes[0].aos = kStart;
    EXPECT_EQ(link.nextEvent(1, false, 0),
              orbit::NextEvent(orbit::EventSearchStop::Stopped));  // the current pass is due
}

TEST_F(SatelliteWindowLinkTest, EventTimesFromTheRealSearch)
{
    ASSERT_EQ(draw(), orbit::WindowResult::Done);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_GT(window.eventTimes[i], kStart) << i;
        EXPECT_LT(window.eventTimes[i], kStart + 86400) << i;
    }
    EXPECT_EQ(fake.screen.rowText(9, 71, 79), console::formatCountdown(kStart, window.eventTimes[0]).substr(3) + " ");
}

TEST_F(SatelliteWindowLinkTest, ADueCurrentPassStopsTheSearches)
{
    list.passes.push_back(makePass("ao-7", kStart - 10, 600));
    EXPECT_EQ(draw(), orbit::WindowResult::Done);
    EXPECT_EQ(window.eventTimes[0], 0);
    EXPECT_EQ(fake.screen.rowText(9, 71, 79), std::string(9, ' '));
}

TEST_F(SatelliteWindowLinkTest, PathOfAPassFoundByItsPriorityName)
{
    list.passes.push_back(makePass("cube-1", kStart, 120));  // "FUNCUBE-1": no set begins with "cube-1"
    list.passes.push_back(makePass("ao-7", kStart, 120));    // not in the priority table: by its pass name
    list.passes.push_back(makePass("rs-44", kStart, 120));
    platform::Host host = fake.host();
    platform::PrinterStream printer(">prn.txt");
    for (int index : {0, 1}) {
        orbit::PathResult result = listScheduledPassPath(host, style, table, settings.search.site, priorities, list,
                                                         index, 10, false, 0, printer);
        EXPECT_NE(result, orbit::PathResult::NoKepSet) << index;
    }
    EXPECT_EQ(
        listScheduledPassPath(host, style, table, settings.search.site, priorities, list, 2, 10, false, 0, printer),
        orbit::PathResult::NoKepSet);
    EXPECT_EQ(
        listScheduledPassPath(host, style, table, settings.search.site, priorities, list, 3, 10, false, 0, printer),
        orbit::PathResult::NoKepSet);
}

TEST_F(SatelliteWindowLinkTest, MenuChoiceThreeAsksAndLists)
{
    list.passes.push_back(makePass("cube-1", kStart, 600));
    list.passes.push_back(makePass("ao-7", kStart, 120));
    platform::Host host = fake.host();
    platform::PrinterStream printer(">prn.txt");
    int redraws = 0;
    auto redraw = [&] { ++redraws; };

    fake.keyboard.type("2\r-5\r1\rx");  // a step not above 0 takes 60
    runPathListingChoice(host, style, table, settings.search.site, priorities, list, redraw, printer);
    EXPECT_EQ(redraws, 3);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
    EXPECT_EQ(dir.read("prn.txt").substr(0, 49), "\r\nComputing ao-7 path with step size 60 seconds\r\n");

    fake.keyboard.type("0\r");
    runPathListingChoice(host, style, table, settings.search.site, priorities, list, redraw, printer);
    EXPECT_EQ(redraws, 5);
    EXPECT_EQ(fake.keyboard.pending(), 0u);

    priorities.entries.clear();  // nothing to ask without satellites
    runPathListingChoice(host, style, table, settings.search.site, priorities, list, redraw, printer);
    EXPECT_EQ(redraws, 5);
}

}  // namespace
}  // namespace quorvel::scheduler
