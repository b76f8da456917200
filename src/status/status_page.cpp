// The status page; see status_page.h.
#include "status/status_page.h"

#include <algorithm>
#include <vector>

#include "status/html_text.h"
#include "status/sky_plot.h"

namespace quorvel::status {

namespace {

using nlohmann::json;

// Turns the status document, a JSON object, into HTML and SVG text by joining strings. statusPage
// calls a helper for each part of the page and sets the results in page order; the helpers share
// no state beyond the document. They read it through the const operator[], which requires the key
// to exist, so a part with nothing to show must be present as null or empty wherever the code
// tests for that. Document values written into the markup here go through text or htmlEscaped
// first.
constexpr double kTimelineWidth = 960, kLaneHeight = 18, kTimelineTop = 16;
constexpr int kLanes = 4;

// The class names are shared with the code below: passRows sets next, due and refused on rows, and
// timelineSvg sets p0 to p9, cut and abort. The fill url(#cut) refers to the pattern timelineSvg
// defines, so the style and that drawing must stay in the same document. Columns marked opt vanish
// on screens up to 600 pixels wide.
const char* kStyle = R"(
body{font:14px/1.35 system-ui,sans-serif;margin:0;background:#f4f5f7;color:#1b1f24}
header{background:#1d3557;color:#fff;padding:8px 14px;display:flex;flex-wrap:wrap;gap:4px 18px;align-items:baseline}
header h1{font-size:18px;margin:0}main{padding:10px;display:grid;gap:10px;grid-template-columns:minmax(0,1fr)}
@media(min-width:900px){main{grid-template-columns:300px minmax(0,1fr)}.wide{grid-column:1/-1}}
section{background:#fff;border-radius:6px;padding:8px 10px;box-shadow:0 1px 2px #0002;overflow-x:auto}
h2{font-size:15px;margin:0 0 6px}.problem{background:#fde2e1;color:#8a1c17;padding:6px 10px;border-radius:4px;margin:4px 0}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
td,th{padding:3px 6px;text-align:left;border-bottom:1px solid #e3e5e8;white-space:nowrap}
tr.next td{background:#e7f0fd;font-weight:600}tr.due td{background:#d8f5dc;font-weight:600}tr.refused td{color:#8a8f98}
.skyplot{width:100%;max-width:280px;display:block;margin:auto}.sky{fill:#eef4fb;stroke:#5b6b7d}
.ring{fill:none;stroke:#b8c4d2;stroke-width:.6}.compass{font-size:11px;text-anchor:middle;fill:#3b4654}
.mask{fill:#7d8590;fill-opacity:.35}.path{fill:none;stroke:#d62828;stroke-width:2}.aos{fill:#2a9d3f}.los{fill:#d62828}
.label{font-size:10px;fill:#1b1f24}.stop{stroke:#6a4c93;stroke-width:2;stroke-dasharray:4 3}.now{fill:#f4a300;stroke:#000}
.target{fill:none;stroke:#1d3557;stroke-dasharray:2 2}.rotor{stroke:#1d3557;stroke-width:2.5}
.timeline{width:100%;min-width:480px;display:block}.tick{stroke:#c9ced6}.ticktext{font-size:10px;fill:#3b4654}
.p0{fill:#adb5bd}.p1{fill:#9ecae1}.p2{fill:#6baed6}.p3{fill:#4292c6}.p4{fill:#2171b5}.p5{fill:#41ab5d}
.p6{fill:#238b45}.p7{fill:#fd8d3c}.p8{fill:#e6550d}.p9{fill:#a63603}.cut{fill:url(#cut)}.abort{stroke:#000;stroke-width:1.5}
.nowline{stroke:#d62828;stroke-width:1.5}ul{margin:0;padding-left:18px}pre{margin:0;font-size:12px;white-space:pre-wrap}
.muted{color:#6b7280}@media(max-width:600px){.opt{display:none}td,th{padding:3px 4px}}
)";

// Strings are escaped without their JSON quotes, null becomes an empty text, and other values are
// written as JSON, so the number 12 gives "12".
std::string text(const json& value)
{
    if (value.is_string()) return htmlEscaped(value.get<std::string>());
    if (value.is_null()) return "";
    return htmlEscaped(value.dump());
}

// "HH:MM:SS" of a time value's local text.
std::string clockOf(const json& time) { return time.is_null() ? "" : text(time["local"]).substr(11); }

// Gives one block per problem, and an empty string when there is none. A file counts as a problem
// in any state other than "read".
std::string problems(const json& d)
{
    std::string html;
    for (const json& f : d["files"])
        if (f["state"] != "read")
            html += "<div class=\"problem\">" + text(f["name"]) + ": " + text(f["note"]) + "</div>";
    const json& e = d["elements"];
    if (e["stale"].get<bool>()) html += "<div class=\"problem\">Element sets " + text(e["ageDays"]) + " days old</div>";
    if (d["disk"]["low"].get<bool>()) html += "<div class=\"problem\">Low disk space on the station's disk</div>";
    return html;
}

// A due pass wins over the next one. Both keys hold null or a position in passes, not the pass
// itself.
std::string summary(const json& d)
{
    const json& passes = d["passes"];
    // The position is used without a range check, so it must lie within passes.
    auto line = [&](const char* what, const json& index) {
        const json& p = passes[index.get<std::size_t>()];
        return std::string("<p id=\"summary\"><b>") + what + "</b> " + text(p["satellite"]) + ", AOS " +
               clockOf(p["aos"]) + ", LOS " + clockOf(p["los"]) + ", " + text(p["maxElevation"]) + "&#176;</p>";
    };
    if (!d["due"].is_null()) return line("Due now:", d["due"]);
    if (!d["next"].is_null()) return line("Next:", d["next"]);
    return "<p id=\"summary\" class=\"muted\">No pass ahead</p>";
}

// Converts the JSON values into the typed plot that skyPlotSvg draws. Each path point is an array
// of three numbers, and now has the same shape or is null.
SkyPlot skyPlotOf(const json& d)
{
    SkyPlot plot;
    const json& sky = d["skyPlot"];
    for (const json& p : sky["points"]) plot.path.push_back({p[0].get<std::int32_t>(), p[1], p[2]});
    // This key may be absent, unlike the others, so it is looked for before it is read.
    if (sky.contains("satellite")) plot.satellite = sky["satellite"];
    if (!sky["now"].is_null()) plot.now = PathPoint{sky["now"][0].get<std::int32_t>(), sky["now"][1], sky["now"][2]};
    const json& mask = d["station"]["horizonMask"];
    // Both lengths bound the loop: a short mask leaves the remaining entries as SkyPlot
    // initialises them, and a long one is cut off.
    for (std::size_t i = 0; i < plot.mask.size() && i < mask.size(); ++i) plot.mask[i] = mask[i].get<std::int16_t>();
    plot.rotorStop = d["station"]["rotorStop"];
    const json& drv = d["drivers"];
    // The type test must come first because value() throws on anything but an object. A missing
    // rotorDrv counts as false, and then no rotor mark is set.
    if (drv.is_object() && drv.value("rotorDrv", false))
        plot.rotor = RotorMark{drv["azimuth"], drv["elevation"], drv["targetAzimuth"], drv["targetElevation"]};
    return plot;
}

// Without a drivers object, or with resident false, a single line replaces the table and no other
// driver field is read.
std::string driverPart(const json& d)
{
    const json& drv = d["drivers"];
    if (!drv.is_object() || !drv["resident"].get<bool>()) return "<p class=\"muted\">No tracking drivers answer.</p>";
    std::string html = "<table id=\"rotor\"><tr><th>Rotor</th><td>az " + text(drv["azimuth"]) + "&#176; el " +
                       text(drv["elevation"]) + "&#176;</td></tr><tr><th>Target</th><td>az " +
                       text(drv["targetAzimuth"]) + "&#176; el " + text(drv["targetElevation"]) + "&#176;</td></tr>";
    html +=
        "<tr><th>Rotor link</th><td>" + std::string(drv["rotorLinkDown"].get<bool>() ? "down" : "up") + "</td></tr>";
    if (drv["orbitDrv"].get<bool>()) {
        // The name is fetched as a plain string so that it can be tested for being empty, which
        // shows as NO DATA; it therefore has to be escaped here rather than by text.
        std::string name = drv["orbitSatellite"].get<std::string>();
        html += "<tr><th>OrbitDRV</th><td>" + (name.empty() ? std::string("NO DATA") : htmlEscaped(name)) +
                (drv["orbitTracking"].get<bool>() ? ", tracking" : "") +
                (drv["orbitTuning"].get<bool>() ? ", tuning" : "") + "</td></tr>";
    }
    if (drv["flipped"].get<bool>()) html += "<tr><th>Flip</th><td>flipped</td></tr>";
    return html + "</table>";
}

// Lists at most kPassRowsShown passes in document order. Row ids count from 0, like the due and
// next positions, while the number shown counts from 1: the first row is pass-0 and reads 1.
std::string passRows(const json& d)
{
    std::string html =
        "<table id=\"passes\"><thead><tr><th>#</th><th>P</th><th>Satellite</th><th "
        "class=\"opt\">Date</th><th>AOS</th><th class=\"opt\">Max</th>"
        "<th>LOS</th><th>El</th><th>Abort</th><th>Run</th></tr></thead><tbody>";
    const json& passes = d["passes"];
    for (std::size_t i = 0; i < passes.size() && i < kPassRowsShown; ++i) {
        const json& p = passes[i];
        // The first match decides: due, then next, then refused. A pass that is next but not
        // allowed is therefore coloured as next, and only its Run cell tells why it is refused.
        std::string cls = !d["due"].is_null() && d["due"] == i     ? "due"
                          : !d["next"].is_null() && d["next"] == i ? "next"
                          : p["allowed"].get<bool>()               ? ""
                                                                   : "refused";
        // The date is the first ten characters of the local text, which clockOf skips. The max and
        // abort times may be null and then leave their cells empty; aos may not, as its local text
        // is read directly.
        html += "<tr id=\"pass-" + std::to_string(i) + "\"" + (cls.empty() ? "" : " class=\"" + cls + "\"") + "><td>" +
                std::to_string(i + 1) + "</td><td>" + text(p["priority"]) + "</td><td>" + text(p["satellite"]) +
                "</td><td class=\"opt\">" + text(p["aos"]["local"]).substr(0, 10) + "</td><td>" + clockOf(p["aos"]) +
                "</td><td class=\"opt\">" + clockOf(p["max"]) + "</td><td>" + clockOf(p["los"]) + "</td><td>" +
                text(p["maxElevation"]) + "</td><td>" + clockOf(p["abort"]) + "</td><td>" +
                (p["allowed"].get<bool>() ? std::string("yes") : text(p["why"])) + "</td></tr>";
    }
    // The span equals the number of header cells, so a column added above must be counted here
    // too.
    if (passes.empty()) html += "<tr><td colspan=\"10\" class=\"muted\">No passes ahead</td></tr>";
    return html + "</tbody></table>";
}

// The id is set on the element whether or not there are lines, so it can be found in both cases.
// It is not escaped, so callers pass plain literals.
std::string lineList(const json& lines, const char* id)
{
    if (lines.empty()) return std::string("<p id=\"") + id + "\" class=\"muted\">None yet.</p>";
    std::string html = std::string("<pre id=\"") + id + "\">";
    for (const json& line : lines) html += text(line) + "\n";
    return html + "</pre>";
}

// A null stationLog leaves the whole section out. A log that cannot be read keeps its section,
// with the problem shown above whatever lines the document holds.
std::string loopLogPart(const json& d)
{
    const json& log = d["stationLog"];
    if (log.is_null()) return "";
    std::string html = "<section class=\"wide\"><h2>Station loop log</h2>";
    if (!log["readable"].get<bool>()) html += "<div class=\"problem\">" + text(log["file"]) + ": cannot be read</div>";
    return html + lineList(log["lines"], "looplog") + "</section>";
}

}  // namespace

// Draws from left to right in time, starting at the document's clock time. Hour ticks come first,
// then the passes, then the line for now, since later SVG elements cover earlier ones.
std::string timelineSvg(const json& d)
{
    std::int32_t start = d["clock"]["at"];
    double span = kTimelineHours * 3600.0;
    // Maps a time to a horizontal position. Half the span gives 480, and times outside it are held
    // at 0 or 960, so a pass already under way starts at the left edge.
    auto x = [&](std::int64_t t) {
        return std::clamp((static_cast<double>(t - start)) / span, 0.0, 1.0) * kTimelineWidth;
    };
    // Four lanes of 18 below a top margin of 16, plus 4, make 92.
    double height = kTimelineTop + kLanes * kLaneHeight + 4;
    std::string svg = "<svg id=\"timeline\" class=\"timeline\" viewBox=\"0 0 " + svgNumber(kTimelineWidth) + " " +
                      svgNumber(height) +
                      "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"timeline\">"
                      "<defs><pattern id=\"cut\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">"
                      "<path d=\"M0,4L4,0\" stroke=\"#555\" stroke-width=\"1\"/></pattern></defs>";
    std::int32_t offset = d["clock"]["utcOffsetHours"].get<std::int32_t>() * 3600;
    // Finds the first full local hour after now. With an offset of 7200 and start 5000, 12200 /
    // 3600 gives 3, so hour 4 is taken: 14400 - 7200 = 7200. The 64-bit sum cannot overflow near
    // the end of the 32-bit range.
    std::int64_t firstHour = ((static_cast<std::int64_t>(start) + offset) / 3600 + 1) * 3600 - offset;
    for (std::int64_t t = firstHour; t < start + static_cast<std::int64_t>(span); t += 3600) {
        std::int64_t hour = ((t + offset) / 3600) % 24;
        svg += "<line class=\"tick\" x1=\"" + svgNumber(x(t)) + "\" y1=\"12\" x2=\"" + svgNumber(x(t)) + "\" y2=\"" +
               svgNumber(height) + "\"/>";
        // Each hour gets a tick, but only local hours divisible by three get a label, such as
        // 00:00, 03:00 and 06:00.
        if (hour % 3 == 0)
            svg += "<text class=\"ticktext\" x=\"" + svgNumber(x(t) + 2) + "\" y=\"10\">" + (hour < 10 ? "0" : "") +
                   std::to_string(hour) + ":00</text>";
    }
    // Holds the latest LOS placed in each lane; the lowest possible value marks a lane as free for
    // any pass.
    std::vector<std::int64_t> laneEnds(kLanes, INT64_MIN);
    for (const json& p : d["passes"]) {
        std::int64_t aos = p["aos"]["at"], los = p["los"]["at"];
        // Stopping at the first pass beyond the span relies on passes being in order of AOS;
        // otherwise later entries that belong in the drawing would be lost.
        if (aos >= start + static_cast<std::int64_t>(span)) break;
        // Takes the first lane that is free at AOS. Passes 100-200, 150-250 and 210-300 go to
        // lanes 0, 1 and 0. When all are busy the last lane takes the pass, which then overlaps
        // another there.
        std::size_t lane = 0;
        while (lane + 1 < laneEnds.size() && laneEnds[lane] > aos) ++lane;
        // In a shared last lane the new pass may end before the older one, so the later end is
        // kept.
        laneEnds[lane] = std::max(laneEnds[lane], los);
        double y = kTimelineTop + static_cast<double>(lane) * kLaneHeight;
        // The solid bar ends at the abort time only if that comes before LOS; a later abort time
        // changes nothing.
        std::int64_t end = p["abort"].is_null() ? los : std::min<std::int64_t>(los, p["abort"]["at"]);
        // The style has classes for 0 to 9 only. A priority of 12 is drawn, and named in the
        // tooltip, as 9.
        int priority = std::clamp(p["priority"].get<int>(), 0, 9);
        // Over 24 hours one unit is 90 seconds, so a bar shorter than three minutes is widened to
        // 2 units to stay visible.
        double width = std::max(2.0, x(end) - x(aos));
        svg += "<rect class=\"p" + std::to_string(priority) + "\" x=\"" + svgNumber(x(aos)) + "\" y=\"" + svgNumber(y) +
               "\" width=\"" + svgNumber(width) + "\" height=\"" + svgNumber(kLaneHeight - 4) + "\"><title>" +
               text(p["satellite"]) + " " + clockOf(p["aos"]) + "-" + clockOf(p["los"]) + " P" +
               std::to_string(priority) + "</title></rect>";
        // The part given up is hatched from the abort time to LOS in the same lane, with an
        // upright line where the bar stops.
        if (end < los) {
            svg += "<rect class=\"cut\" x=\"" + svgNumber(x(end)) + "\" y=\"" + svgNumber(y) + "\" width=\"" +
                   svgNumber(x(los) - x(end)) + "\" height=\"" + svgNumber(kLaneHeight - 4) + "\"/>";
            svg += "<line class=\"abort\" x1=\"" + svgNumber(x(end)) + "\" y1=\"" + svgNumber(y - 1) + "\" x2=\"" +
                   svgNumber(x(end)) + "\" y2=\"" + svgNumber(y + kLaneHeight - 3) + "\"/>";
        }
    }
    // Now is the origin of the time scale, so its line has a fixed place; half a unit inwards
    // keeps more of the stroke inside the view box.
    svg += "<line class=\"nowline\" x1=\"0.5\" y1=\"12\" x2=\"0.5\" y2=\"" + svgNumber(height) + "\"/>";
    return svg + "</svg>";
}

std::string statusPage(const json& d)
{
    const json& clock = d["clock"];
    const json& e = d["elements"];
    // An empty file name shows as "none", without the count or age. A null age leaves out only the
    // age clause.
    std::string elements = e["file"].get<std::string>().empty()
                               ? std::string("none")
                               : text(e["file"]) + ", " + text(e["sets"]) + " sets" +
                                     (e["ageDays"].is_null() ? "" : ", newest " + text(e["ageDays"]) + " days old");
    return std::string(
               "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
               "<meta http-equiv=\"refresh\" content=\"") +
           std::to_string(kPageRefreshSeconds) + "\"><title>Quorvel: " + text(d["station"]["folder"]) +
           "</title><style>" + kStyle + "</style></head><body><header><h1>Quorvel station</h1><span>" +
           text(d["station"]["folder"]) + "</span><span id=\"clock\">" + text(clock["utc"]) + " UTC &#183; local " +
           text(clock["local"]) + "</span></header><main><div class=\"wide\">" + problems(d) + summary(d) +
           "</div><section><h2>Sky</h2>" + skyPlotSvg(skyPlotOf(d)) + driverPart(d) +
           "</section><section><h2>Next passes</h2>" + passRows(d) + "<p class=\"muted\">Elements: " + elements +
           "</p></section><section class=\"wide\"><h2>Next 24 hours</h2>" + timelineSvg(d) +
           "</section><section class=\"wide\"><h2>Last hand-overs</h2>" + lineList(d["handovers"], "handovers") +
           "</section>" + loopLogPart(d) + "</main></body></html>";
}

}  // namespace quorvel::status
