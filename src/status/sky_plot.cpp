// The sky plot's geometry and drawing; see sky_plot.h.
#include "status/sky_plot.h"

#include <algorithm>
#include <cmath>

#include "console/local_zone.h"
#include "station/pass_list.h"
#include "status/html_text.h"
#include "text/case_blind.h"

namespace quorvel::status {

namespace {

// 120 of 240 units; with a horizon radius of 100 this leaves a margin of 20 units around the rim,
// where the compass letters go.
constexpr double kCentre = kPlotSize / 2;
// Must divide 360, or maskArea's outward walk stops short of 360 and its line no longer ends where
// it began.
constexpr int kMaskStepDegrees = 5;

std::string xy(const PlotXY& at) { return svgNumber(at.x) + "," + svgNumber(at.y); }

std::string grid()
{
    std::string svg;
    for (int elevation : {0, 30, 60}) {
        // The radius shrinks evenly with elevation: 0 gives 100, 30 gives 66.7 and 60 gives 33.3
        // units.
        double r = kPlotRadius * (90 - elevation) / 90;
        svg += "<circle class=\"ring\" cx=\"" + svgNumber(kCentre) + "\" cy=\"" + svgNumber(kCentre) + "\" r=\"" +
               svgNumber(r) + "\"/>";
    }
    const char* names[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        // A negative elevation lands outside the rim: -7 gives a radius of 107.8, so the letter
        // clears the horizon circle.
        PlotXY rim = plotPosition(i * 90.0, 0), label = plotPosition(i * 90.0, -7);
        svg += "<line class=\"ring\" x1=\"" + svgNumber(kCentre) + "\" y1=\"" + svgNumber(kCentre) + "\" x2=\"" +
               svgNumber(rim.x) + "\" y2=\"" + svgNumber(rim.y) + "\"/>";
        // SVG places text by its baseline, so 4 units down brings the letter nearer to the middle
        // of its point.
        svg += "<text class=\"compass\" x=\"" + svgNumber(label.x) + "\" y=\"" + svgNumber(label.y + 4) + "\">" +
               names[i] + "</text>";
    }
    return svg;
}

// The region under the mask, between its line and the rim.
std::string maskArea(const std::array<std::int16_t, 8>& mask)
{
    // Walks the mask line from azimuth 0 to 360, then returns along the rim from 360 to 0, so the
    // polygon encloses just the strip between the two.
    std::string points;
    for (int azimuth = 0; azimuth <= 360; azimuth += kMaskStepDegrees) {
        // Azimuth 360 asks for the mask at 0, so both ends of the line meet. Negative mask values
        // are raised to 0, since they would otherwise draw outside the rim.
        int elevation = std::max<int>(0, orbit::horizonElevation(azimuth % 360, mask));
        points += xy(plotPosition(azimuth, elevation)) + " ";
    }
    for (int azimuth = 360; azimuth >= 0; azimuth -= kMaskStepDegrees) points += xy(plotPosition(azimuth, 0)) + " ";
    points.pop_back();
    return "<polygon class=\"mask\" points=\"" + points + "\"/>";
}

std::string pathLine(const SkyPlot& plot)
{
    // front(), back() and pop_back() below need at least one point.
    if (plot.path.empty()) return "";
    std::string points;
    for (const PathPoint& p : plot.path) points += xy(plotPosition(p.azimuth, p.elevation)) + " ";
    points.pop_back();
    // The ends are taken by position, so the path must run from AOS to LOS, as passPath builds it.
    PlotXY aos = plotPosition(plot.path.front().azimuth, plot.path.front().elevation);
    PlotXY los = plotPosition(plot.path.back().azimuth, plot.path.back().elevation);
    std::string svg = "<polyline class=\"path\" points=\"" + points + "\"/>";
    svg += "<circle class=\"aos\" cx=\"" + svgNumber(aos.x) + "\" cy=\"" + svgNumber(aos.y) + "\" r=\"3\"/>";
    // A rect is placed by its upper left corner; half of its 5 units is taken off to centre it on
    // the LOS point.
    svg += "<rect class=\"los\" x=\"" + svgNumber(los.x - 2.5) + "\" y=\"" + svgNumber(los.y - 2.5) +
           "\" width=\"5\" height=\"5\"/>";
    svg += "<text class=\"label\" x=\"" + svgNumber(aos.x + 5) + "\" y=\"" + svgNumber(aos.y - 5) + "\">" +
           htmlEscaped(plot.satellite) + "</text>";
    return svg;
}

std::string marks(const SkyPlot& plot)
{
    std::string svg;
    // Stop 0 is a real stop at north, so only negative values mean none.
    if (plot.rotorStop >= 0) {
        PlotXY rim = plotPosition(plot.rotorStop, 0);
        svg += "<line class=\"stop\" x1=\"" + svgNumber(kCentre) + "\" y1=\"" + svgNumber(kCentre) + "\" x2=\"" +
               svgNumber(rim.x) + "\" y2=\"" + svgNumber(rim.y) + "\"><title>rotor stop " +
               std::to_string(plot.rotorStop) + "&#176;</title></line>";
    }
    if (plot.now) {
        PlotXY at = plotPosition(plot.now->azimuth, plot.now->elevation);
        svg += "<circle class=\"now\" cx=\"" + svgNumber(at.x) + "\" cy=\"" + svgNumber(at.y) + "\" r=\"5\"/>";
    }
    if (plot.rotor) {
        PlotXY target = plotPosition(plot.rotor->targetAzimuth, plot.rotor->targetElevation);
        PlotXY at = plotPosition(plot.rotor->azimuth, plot.rotor->elevation);
        svg +=
            "<circle class=\"target\" cx=\"" + svgNumber(target.x) + "\" cy=\"" + svgNumber(target.y) + "\" r=\"6\"/>";
        // Two strokes of 12 units: from 6 left of the rotor's position to the right, then from 6
        // above it downwards, crossing at the position itself.
        svg += "<path class=\"rotor\" d=\"M" + svgNumber(at.x - 6) + "," + svgNumber(at.y) + "h12M" + svgNumber(at.x) +
               "," + svgNumber(at.y - 6) + "v12\"/>";
    }
    return svg;
}

}  // namespace

// The priority file's name is tried first and the shortened names only when that finds nothing.
// The set found is final: if the orbit model cannot use it, the result is -1 even when a later set
// would also match.
int passSetIndex(const orbit::KepTable& table, const scheduler::PriorityTable& priorities,
                 const scheduler::PassRecord& pass)
{
    int index = -1;
    int entry = scheduler::findPrioritySatellite(priorities, pass.name);
    if (entry >= 0) index = orbit::findKepSet(table, priorities.at(entry).satName);
    // The index < 0 test skips this scan when the priority name already found a set, and ends it
    // at the first match.
    for (int i = 0; index < 0 && i < table.count; ++i) {
        const std::string& name = table.sets[static_cast<std::size_t>(i)].name;
        if (text::equalIgnoringCase(scheduler::shortPassName(name, scheduler::kPassNameLength), pass.name)) index = i;
    }
    if (index < 0 || !orbit::orbitUsable(table.sets[static_cast<std::size_t>(index)])) return -1;
    return index;
}

std::vector<PathPoint> passPath(const orbit::KepTable& table, int setIndex, const orbit::Site& site, std::int32_t aos,
                                std::int32_t los, int points)
{
    std::vector<PathPoint> path;
    // los equal to aos is accepted and gives the same moment repeated; skyPath uses this to ask
    // for a single place. A setIndex of -1 from passSetIndex gives an empty path.
    if (setIndex < 0 || setIndex >= table.count || los < aos) return path;
    // With one point the division by points - 1 below would be by zero.
    points = std::max(points, 2);
    const orbit::SatelliteOrbit orbit(table.sets[static_cast<std::size_t>(setIndex)], site);
    // Widened before subtracting, so two distant 32-bit times cannot overflow.
    double span = static_cast<double>(los) - aos;
    for (int i = 0; i < points; ++i) {
        // For a 600 second pass and 61 points the step is 10 seconds; i = 60 gives 600, so the
        // last point falls exactly on los.
        auto time = static_cast<std::int32_t>(aos + std::llround(span * i / (points - 1)));
        orbit::SatState state = orbit.stateAt(console::dayNumberAt(time));
        // One place that is not finite drops the whole path, so callers get either all points or
        // none.
        if (!orbit::stateFinite(state)) return {};
        path.push_back({time, state.azimuth, state.elevation});
    }
    return path;
}

// Turns azimuth clockwise from north, and subtracts the cosine because SVG's y grows downwards.
// Azimuth 90 at elevation 0 gives (220, 120); azimuth 0 at elevation 45 gives (120, 70).
PlotXY plotPosition(double azimuth, double elevation)
{
    // Above 90 the radius would turn negative and throw the point to the opposite side of the
    // zenith. Elevations below 0 are let through on purpose for the compass letters.
    double r = kPlotRadius * (90 - std::min(elevation, 90.0)) / 90;
    double angle = azimuth * orbit::kDegreesToRadians;
    return {kCentre + r * std::sin(angle), kCentre - r * std::cos(angle)};
}

// Later elements paint over earlier ones, so the order matters: the sky disc must come first or it
// would hide the rest, and the marks come last to stay visible over the path.
std::string skyPlotSvg(const SkyPlot& plot)
{
    std::string size = svgNumber(kPlotSize);
    return "<svg id=\"skyplot\" class=\"skyplot\" viewBox=\"0 0 " + size + " " + size +
           "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"sky plot\">" +
           "<circle class=\"sky\" cx=\"" + svgNumber(kCentre) + "\" cy=\"" + svgNumber(kCentre) + "\" r=\"" +
           svgNumber(kPlotRadius) + "\"/>" + maskArea(plot.mask) + grid() + pathLine(plot) + marks(plot) + "</svg>";
}

}  // namespace quorvel::status
