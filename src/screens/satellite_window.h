// The satellite window in the lower right of the main screen: one line per
// element set with its azimuth, elevation, range, range rate and phase,
// coloured by whether it is above its threshold, with a rising or falling
// arrow, blinking shortly before it rises or sets, and optionally the time
// left until its next AOS or LOS. The window scrolls and sorts with the Ctrl
// keys handed over by the commands; a speaker sweep marks each AOS and LOS.
//
// The window knows nothing of the schedule's records: what it needs from the
// priority file, the pass list and the event search comes through
// WindowSchedule.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"
#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"
#include "orbit/pass_search.h"
#include "station/window_state.h"

namespace quorvel::orbit {

// The event time of a satellite whose events are never searched again: one
// of display mode not 0, or one whose search found no event within its ten
// days (a satellite that never rises or never sets over the station). A few
// seconds more still mean the same: sorting moves equal times apart by one
// second.
inline constexpr std::int32_t kNeverSearched = 999999999;
// Event times from 1 to this value, and negative ones, are the results of an
// interrupted or failed search, not times.
inline constexpr std::int32_t kLastSearchCode = 256;
// A previous elevation of this value means there is no previous sample.
inline constexpr double kNoElevation = 1000.0;

inline constexpr char kTrendNone = ' ', kTrendRising = 24, kTrendFalling = 25;  // code page 437 arrows
inline constexpr int kLosBlinkColor = 140;     // blinking light red: LOS within flashHorizon
inline constexpr int kAosBlinkColor = 141;     // blinking light magenta: AOS within flashHorizon
inline constexpr int kCalculatingColor = 132;  // blinking red "Calculate"

// The configuration values the window reads, under their quorvel.cfg names;
// search.horizonMask is genKepMinElevation, search.site the station.
struct SatelliteWindowSettings {
    PassSearchSettings search;
    std::string kepFileName = KepSettings{}.kepFileName;  // named when no element sets are loaded
    int passesToDisplay = 4;                              // pass window rows above; 22 or more: no satellite window
    int displayAOSLOS = 0;  // non-zero: the time (or altitude) column and the event searches
    int flashHorizon = 60;  // seconds before AOS or LOS at which a line blinks; 0 never
    int horizonBeep = 1;    // non-zero: speaker sweep after each AOS and LOS
    int aboveHorizonColor = 14;
    int belowHorizonColor = 7;
    int currentPassColor = 10;  // the satellite of the current pass, while below
};

// Everything the window keeps for the run, owned by the main loop.
struct SatelliteWindow {
    EventTimes eventTimes{};    // next AOS or LOS per table index; 0 not computed; see kNeverSearched, kLastSearchCode
    std::int16_t firstRow = 0;  // table index of the first satellite shown
    std::int16_t sortFlag = 0;  // 1: rows ordered by event time, 0: table order
    int endRow = 0;             // table index after the last satellite shown
    int lastFirstRow = 0;       // first row of the last drawing that reached its last line with times shown
    int key = 0;                // a Ctrl key handed over by the commands, handled at the next drawing; 0 none
    bool stateLoaded = false;   // quorvel2.dat has been read this run
    std::uint32_t tableReads = 0;                           // the element table's reads at the last drawing
    int nextUpdate = 0;                                     // the satellite updateNextEvent looks at next
    std::array<double, kKepCapacity> previousElevation;     // degrees; kNoElevation: no sample yet
    std::array<std::int32_t, kKepCapacity> previousTime{};  // calendar seconds of that sample
    std::array<char, kKepCapacity> trend;                   // kTrendNone, kTrendRising or kTrendFalling

    SatelliteWindow() { forgetSamples(); }
    // Trend markers blank and no previous elevations (start, new element table).
    void forgetSamples();
    int shownCount() const { return endRow - firstRow; }
};

// What the window asks the schedule. Production: the scheduler's link to the
// priority table, the pass list and nextEventTime; tests fake it.
class WindowSchedule {
public:
    virtual ~WindowSchedule() = default;
    // The satellite's minimum elevation from the priority file; nothing when
    // the set has no entry there.
    virtual std::optional<int> minElevation(std::string_view setName) const = 0;
    // True when the set's pass name is the name of the current pass.
    virtual bool isCurrentPassSatellite(std::string_view setName) const = 0;
    // nextEventTime for the set at tableIndex from now: a time, why there is
    // none, or the time kNeverSearched when the search ran out of time
    // without an event. minElevation is 0 for a set without a priority entry.
    virtual NextEvent nextEvent(int tableIndex, bool divisorFlag, int minElevation) = 0;
};

// Rows of the window and the screen row above its first line.
struct WindowGeometry {
    int rows = 0;
    int rowBeforeFirst = 0;  // line k (from 1) is on screen row rowBeforeFirst + k
};
WindowGeometry windowGeometry(int passesToDisplay);

enum class WindowResult {
    Done,
    NoKepSets,      // the table is empty: the window names the element file instead
    SearchStopped,  // an event search was interrupted (a key waits) or failed
};

// Draws the window once (and searches the event times that are due, one
// after another, until a search is interrupted or fails). reloadState reads
// quorvel2.dat again, as after a child program. The element sets are the
// caller's to load; new ones (table.reads changed) blank the trend markers.
WindowResult drawSatelliteWindow(platform::Host& host, const console::ConsoleStyle& style, const KepTable& table,
                                 const SatelliteWindowSettings& settings, SatelliteWindow& window,
                                 WindowSchedule& schedule, bool reloadState);

// Brings the event time of one satellite up to date, table entries 0 to
// satelliteCount - 1 in turn: true, or false when its time is the code of
// an interrupted or failed search (the same satellite is then tried at the
// next call).
bool updateNextEvent(platform::Host& host, const console::ConsoleStyle& style, const KepTable& table,
                     const SatelliteWindowSettings& settings, SatelliteWindow& window, WindowSchedule& schedule,
                     std::int32_t now, int satelliteCount);

// What the blink rule looks at for one satellite.
struct BlinkInput {
    double previousElevation = kNoElevation;  // degrees; kNoElevation: no previous sample
    std::int32_t previousTime = 0;            // calendar seconds of the previous sample
    double elevation = 0;                     // degrees, now
    std::int32_t now = 0;
    int threshold = 0;  // degrees; above it the satellite is up
    char trend = kTrendNone;
};
// The line colour: kLosBlinkColor when a falling satellite that is up
// reaches its threshold within flashHorizon seconds at its present rate,
// kAosBlinkColor when a rising one that is down does; else color.
int blinkColor(int flashHorizon, const BlinkInput& input, int color);

// The shown name: a prefix character and 12 characters.
std::string shownSatelliteName(std::string_view name);

// Speaker sweep from 120 to 2400 Hz (upwards) or back, 10 ms a tone.
void horizonSweep(platform::Host& host, const console::ConsoleStyle& style, bool upwards);

}  // namespace quorvel::orbit
