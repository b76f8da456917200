// The sky plot: the sky seen from the station as a disc, north up and east
// to the right, the zenith in the centre and the horizon at the rim; on it
// the path of a pass by the orbit model, the horizon mask's eight sectors,
// the rotor's position and target and the azimuth of its stop. Drawn as
// SVG with no outside parts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"
#include "station/pass_list.h"
#include "station/priority_file.h"

namespace quorvel::status {

struct PathPoint {
    std::int32_t time = 0;  // calendar seconds
    double azimuth = 0;     // degrees
    double elevation = 0;   // degrees
};

// The element set of a pass's satellite: the set the priority file's name
// finds (as the pass search took it), else the first set whose short pass
// name is the pass's; -1 when there is none the orbit model can follow.
int passSetIndex(const orbit::KepTable& table, const scheduler::PriorityTable& priorities,
                 const scheduler::PassRecord& pass);

// points places (at least 2) evenly from aos to los, both included, of the
// set at table index; none when the model gives no finite place.
std::vector<PathPoint> passPath(const orbit::KepTable& table, int setIndex, const orbit::Site& site, std::int32_t aos,
                                std::int32_t los, int points);

// Where a direction lands on the plot: x, y in the SVG's units.
struct PlotXY {
    double x = 0, y = 0;
};
inline constexpr double kPlotSize = 240;    // the SVG's width and height
inline constexpr double kPlotRadius = 100;  // the horizon's circle
PlotXY plotPosition(double azimuth, double elevation);

struct RotorMark {
    double azimuth = 0, elevation = 0;              // where it points
    double targetAzimuth = 0, targetElevation = 0;  // where it is sent
};

struct SkyPlot {
    std::vector<PathPoint> path;         // may be empty
    std::string satellite;               // the pass's name, shown at its AOS end
    std::optional<PathPoint> now;        // the satellite's place now, during the pass
    std::array<std::int16_t, 8> mask{};  // lowest elevation at 0, 45, ... 315 degrees
    std::optional<RotorMark> rotor;
    int rotorStop = -1;  // azimuth, -1 none
};

std::string skyPlotSvg(const SkyPlot& plot);

}  // namespace quorvel::status
