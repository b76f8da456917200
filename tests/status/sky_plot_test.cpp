// The sky plot's geometry: a pass's path where the orbit model and the pass
// search put it (rising and setting at the satellite's minimum elevation,
// culminating at the pass's maximum), each direction where the polar plot
// puts it, and the drawing made of those points.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "console/local_zone.h"
#include "orbit/two_line_file.h"
#include "station/element_files.h"
#include "status/sky_plot.h"
#include "support/scratch_dir.h"

namespace quorvel::status {
namespace {

// The demo station's first pass, 2026-10-06: AO-07 from its minimum
// elevation of 10 degrees at 13:03:16 to 13:08:46, 12 degrees at 13:06:01
// (qvpredict passes, the station of examples/station).
constexpr std::int32_t kAos = 1791291796, kLos = 1791292126, kMax = 1791291961;
const orbit::Site kSite{52.21, 0.09, 20};

orbit::KepTable bulletinSets()
{
    testing::ScratchDir dir;
    std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/tle-amsat-bulletin-2026.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    dir.write("orbs280n.ele", text.str());
    orbit::KepTable table;
    orbit::readTwoLineFile(table, "orbs280n.ele", 1);
    return table;
}

TEST(SkyPlot, APassPathLiesWhereTheOrbitModelAndThePassSearchPutIt)
{
    orbit::KepTable table = bulletinSets();
    scheduler::PriorityTable priorities;
    priorities.entries.push_back({"AO-07", 4, 2, 0, 10, 0, 1439, ""});
    scheduler::PassRecord pass{kAos, kLos, kMax, -1, 12, "ao-07", 4, false};
    int set = passSetIndex(table, priorities, pass);
    ASSERT_GE(set, 0);
    EXPECT_EQ(table.sets[static_cast<std::size_t>(set)].name, "AO-07");

    std::vector<PathPoint> path = passPath(table, set, kSite, kAos, kLos, 61);
    ASSERT_EQ(path.size(), 61u);
    EXPECT_EQ(path.front().time, kAos);
    EXPECT_EQ(path.back().time, kLos);
    EXPECT_NEAR(path.front().elevation, 10, 0.3);  // rises through the minimum elevation
    EXPECT_NEAR(path.back().elevation, 10, 0.3);
    auto highest = std::max_element(path.begin(), path.end(),
                                    [](const PathPoint& a, const PathPoint& b) { return a.elevation < b.elevation; });
    EXPECT_EQ(std::lround(highest->elevation), 12);  // the pass's maximum elevation, rounded
    EXPECT_NEAR(highest->time, kMax, 6);
    const orbit::SatelliteOrbit orbit(table.sets[static_cast<std::size_t>(set)], kSite);
    for (const PathPoint& p : {path[0], path[17], path[60]}) {
        orbit::SatState state = orbit.stateAt(console::dayNumberAt(p.time));
        EXPECT_DOUBLE_EQ(p.azimuth, state.azimuth);
        EXPECT_DOUBLE_EQ(p.elevation, state.elevation);
    }
    // A satellite the table does not hold, or a set the model cannot follow, has no path.
    EXPECT_EQ(passSetIndex(table, priorities, {kAos, kLos, kMax, -1, 12, "zz-99", 4, false}), -1);
    EXPECT_TRUE(passPath(table, -1, kSite, kAos, kLos, 61).empty());
}

TEST(SkyPlot, DirectionsOnThePolarPlot)
{
    const double c = kPlotSize / 2, r = kPlotRadius;
    struct Case {
        double azimuth, elevation, x, y;
    };
    for (const Case& k :
         {Case{0, 90, c, c}, Case{0, 0, c, c - r}, Case{90, 0, c + r, c}, Case{180, 45, c, c + r / 2},
          Case{270, 0, c - r, c}, Case{45, 30, c + r * 2 / 3 * std::sqrt(0.5), c - r * 2 / 3 * std::sqrt(0.5)}}) {
        PlotXY at = plotPosition(k.azimuth, k.elevation);
        EXPECT_NEAR(at.x, k.x, 1e-6) << k.azimuth << " " << k.elevation;
        EXPECT_NEAR(at.y, k.y, 1e-6) << k.azimuth << " " << k.elevation;
    }
}

TEST(SkyPlot, TheDrawingIsMadeOfThePathsPointsTheMaskAndTheMarks)
{
    SkyPlot plot;
    plot.path = {{0, 90, 0}, {60, 180, 45}, {120, 270, 0}};
    plot.satellite = "A<B";
    plot.mask = {10, 10, 0, 0, 0, 0, 0, 0};
    plot.rotor = RotorMark{90, 0, 180, 45};
    plot.rotorStop = 0;
    std::string svg = skyPlotSvg(plot);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(svg, found, std::regex("<polyline class=\"path\" points=\"([^\"]*)\"")));
    EXPECT_EQ(found[1].str(), "220.0,120.0 120.0,170.0 20.0,120.0");
    EXPECT_NE(svg.find("<polygon class=\"mask\""), std::string::npos);
    EXPECT_NE(svg.find("<line class=\"stop\" x1=\"120.0\" y1=\"120.0\" x2=\"120.0\" y2=\"20.0\""), std::string::npos);
    EXPECT_NE(svg.find("<circle class=\"target\" cx=\"120.0\" cy=\"170.0\""), std::string::npos);
    EXPECT_NE(svg.find("A&lt;B"), std::string::npos);
    EXPECT_EQ(svg.find("A<B"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::status
