// The satellite window; see satellite_window.h.
#include "screens/satellite_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "console/local_zone.h"
#include "console/time_text.h"
#include "host/keyboard.h"
#include "orbit/day_number.h"
#include "station/window_state.h"

namespace quorvel::orbit {

namespace {

using platform::Screen;

// The time column starts where timedLine ends, 28 + 43 = 71, and its 9 characters reach column 79,
// just inside the border. A change to either width must be matched here.
constexpr int kTextColumn = 28, kTimeColumn = 71, kErrorColor = 14;
constexpr char kDegreeSign = static_cast<char>(248);
constexpr int kTimeColumnWidth = 9;
// Twenty steps of 120 Hz end at 2400 Hz. The tones and the longer last one take 20 * 10 + 50 = 250
// ms, during which the caller waits.
constexpr int kSweepTones = 20, kSweepStepHz = 120, kSweepToneMs = 10, kSweepEndMs = 50;
constexpr std::int64_t kSweepSeconds = 30;  // the sweep marks this long after an event
// Ten seconds as a fraction of a day, 10 / 86400.
constexpr double kTenSecondsInDays = 0.00011574074074074075;
constexpr std::int32_t kSecondsPerDay = 86400;

// Zero is left out on purpose: it means that no time has been computed yet, not that a search
// stopped.
bool isSearchCode(std::int32_t time) { return time < 0 || (time >= 1 && time <= kLastSearchCode); }

// kNeverSearched, possibly moved on by a few seconds in the sorted order.
bool isNeverSearchedMark(std::int32_t time) { return time >= kNeverSearched && time < kNeverSearched + kKepCapacity; }

// For a set of display mode not 0; a mark already moved on by sorting stays.
void markNeverSearched(std::int32_t& time)
{
    if (!isNeverSearchedMark(time)) time = kNeverSearched;
}

// A search's answer as the window keeps it: the time, or the stop's code.
std::int32_t keptEventTime(const NextEvent& event)
{
    // Times and stop codes share one integer, so whoever reads the kept value has to test
    // isSearchCode before using it as a time.
    if (const auto* stop = std::get_if<EventSearchStop>(&event)) return static_cast<std::int32_t>(*stop);
    return std::get<std::int32_t>(event);
}

void writeAt(Screen& screen, int column, int row, int color, const std::string& text)
{
    screen.setTextColor(color);
    screen.gotoXY(column, row);
    screen.write(text);
}

// One satellite as this drawing sees it.
struct SatelliteLook {
    SatState state;
    bool known = true;  // false: the model gives no position (see orbitUsable); the row shows none
    bool above = false;
    int color = 0;
    std::optional<int> minElevation;
};

int thresholdAt(const std::array<std::int16_t, 8>& mask, bool flat, double azimuth, std::optional<int> minElevation)
{
    // The higher limit wins: a mask of 5 with a minimum of 10 gives 10, with a minimum of 3 it
    // gives 5. Without a minimum the mask decides alone.
    int threshold = maskElevation(mask, flat, azimuth);
    return minElevation && *minElevation > threshold ? *minElevation : threshold;
}

SatelliteLook lookAt(const KepTable& table, const SatelliteWindowSettings& settings, SatelliteWindow& window,
                     const WindowSchedule& schedule, int i, double dayNumber, std::int32_t now, bool flat)
{
    auto at = static_cast<std::size_t>(i);
    const KepSet& set = table.sets[at];
    SatelliteLook look;
    look.state = SatelliteOrbit(set, settings.search.site).stateAt(dayNumber);
    look.minElevation = schedule.minElevation(set.name);
    // Leaves before the samples are touched, so a position that is not finite cannot enter
    // previousElevation and upset later trends and rates.
    if (!orbitUsable(set) || !stateFinite(look.state)) {
        look.known = false;
        look.color = settings.belowHorizonColor;
        return look;
    }
    double elevation = look.state.elevation;
    int threshold = thresholdAt(settings.search.horizonMask, flat, look.state.azimuth, look.minElevation);
    // Strictly above: a satellite exactly at its threshold counts as down, the same rule as in
    // blinkColor.
    look.above = threshold < elevation;
    look.color = look.above                                  ? settings.aboveHorizonColor
                 : schedule.isCurrentPassSatellite(set.name) ? settings.currentPassColor
                                                             : settings.belowHorizonColor;
    double previous = window.previousElevation[at];
    // No real elevation reaches kNoElevation, so the first sample sets no trend. An unchanged
    // elevation keeps the trend it had.
    if (previous < kNoElevation) {
        if (previous < elevation) window.trend[at] = kTrendRising;
        if (previous > elevation) window.trend[at] = kTrendFalling;
    }
    // Takes the old sample and the new trend. It has to be built before the two assignments below
    // replace the sample, or the rate would be computed from identical values.
    BlinkInput blink{previous, window.previousTime[at], elevation, now, threshold, window.trend[at]};
    look.color = blinkColor(settings.flashHorizon, blink, look.color);
    window.previousElevation[at] = elevation;
    window.previousTime[at] = now;
    return look;
}

void applyKey(SatelliteWindow& window, int rows, int count)
{
    int first = window.firstRow;
    switch (window.key) {
    // The cases may leave the valid range; the clamp below brings the result back. With 10 sets
    // and 6 rows, a page down from 3 gives 9, which becomes 4.
    case platform::key::kCtrlEnd: first = count - rows; break;
    case platform::key::kCtrlPageDown: first += rows; break;
    case platform::key::kCtrlHome: first = 0; break;
    case platform::key::kCtrlPageUp: first -= rows; break;
    case platform::key::kCtrlUp: first -= 1; break;
    case platform::key::kCtrlDown: first += 1; break;
    case platform::key::kCtrlInsert: window.sortFlag = 1; break;
    case platform::key::kCtrlDelete: window.sortFlag = 0; break;
    default: break;
    }
    // The key is used up here, so it acts on one drawing only.
    window.key = 0;
    // Needs rows to be no more than count, which drawSatelliteWindow ensures. It also corrects a
    // first row loaded from the state file that no longer fits the table.
    first = std::clamp(first, 0, count - rows);
    window.firstRow = static_cast<std::int16_t>(first);
    window.endRow = std::min(first + rows, count);
}

// The order of the sorted window. The never-searched mark was a time far
// ahead when it was chosen and lies in the past now: it still sorts after
// every real event (its moves of a second on keep their order).
std::int64_t sortKey(std::int32_t time)
{
    // 2 to the power 32 is larger than any 32-bit time, so marks come last, while the added
    // difference keeps them in order among themselves.
    constexpr std::int64_t kAfterAnyTime = std::int64_t{1} << 32;
    return isNeverSearchedMark(time) ? kAfterAnyTime + (time - kNeverSearched) : time;
}

// Display position of satellite i in the sorted order. A satellite whose
// event time another shown satellite also has is first moved one second on,
// as often as needed, so that no two lines share a row.
int sortedPosition(EventTimes& times, int i, int first, int end)
{
    // A reference into the window's own times: a move made here stays for later drawings.
    std::int32_t& own = times[static_cast<std::size_t>(i)];
    // The search for equals starts again after each move, because the new value may meet an entry
    // already passed. With others at 100 and 101, an own time of 100 ends at 102. The limit stops
    // the increment before it overflows.
    for (bool moved = true; moved && own < std::numeric_limits<std::int32_t>::max();) {
        moved = false;
        for (int j = first; j < end; ++j)
            if (j != i && times[static_cast<std::size_t>(j)] == own) {
                ++own;
                moved = true;
                break;
            }
    }
    // Counts the shown entries that are not later than this one, itself included, so positions
    // start at 1. For times 300, 100 and 200 the first satellite gets position 3.
    int position = 0;
    for (int j = first; j < end; ++j)
        if (sortKey(times[static_cast<std::size_t>(j)]) <= sortKey(own)) ++position;
    return position;
}

std::string plainLine(const std::string& name, const SatState& s, char trend)
{
    // With the 13-character name the fields add up to 51 columns, from 28 to 78.
    return console::formatLine("%s% 6.1lf%c% 6.1lf%c %c% 6.0lf% 5.1lf% 4i % 6.0lf", name.c_str(), s.azimuth,
                               kDegreeSign, s.elevation, kDegreeSign, trend, s.range, s.rangeRate, s.phase, s.altitude);
}

std::string timedLine(const std::string& name, const SatState& s, char trend)
{
    // The fields add up to 43 columns. The degree signs of plainLine are left out to make room for
    // the time column.
    return console::formatLine("%s% 6.1lf% 6.1lf %c% 6.0lf% 5.1lf% 4i ", name.c_str(), s.azimuth, s.elevation, trend,
                               s.range, s.rangeRate, s.phase);
}

// A line of the same width with the position columns blank.
std::string withoutPosition(const std::string& name, const std::string& line)
{
    // The line must begin with the name and be at least as long, otherwise the subtraction wraps
    // round.
    return name + std::string(line.size() - name.size(), ' ');
}

std::string shownLine(const std::string& name, const SatelliteLook& look, char trend, bool timed)
{
    std::string line = timed ? timedLine(name, look.state, trend) : plainLine(name, look.state, trend);
    return look.known ? line : withoutPosition(name, line);
}

// The time column: the time left until the event (with "+" when a day or
// more), the altitude for display mode 2, blanks otherwise.
std::string timeColumn(const KepSet& set, const SatState& s, std::int32_t eventTime, std::int32_t now)
{
    // Two blanks, six digits and one blank make up kTimeColumnWidth.
    if (set.displayMode == 2) return "  " + console::formatLine("% 6.0lf", s.altitude) + " ";
    std::string countdown = set.displayMode == 0 ? console::formatCountdown(now, eventTime) : std::string();
    // Display modes other than 0 and 2 arrive here with an empty countdown and get blanks, as does
    // any text too short for the column.
    if (countdown.size() < 8) return std::string(kTimeColumnWidth, ' ');
    // Computed in 64 bits so that the difference cannot overflow. Exactly 86400 seconds already
    // gets the plus sign.
    bool dayOrMore = static_cast<std::int64_t>(eventTime) - now >= kSecondsPerDay;
    return countdown.substr(countdown.size() - 8) + (dayOrMore ? '+' : ' ');
}

// True when the set's elevation grew over the ten seconds before now.
bool risingAt(const KepSet& set, const Site& site, std::int32_t now)
{
    // Computes both positions afresh instead of using window.trend, which is updated only for
    // satellites that are drawn.
    SatelliteOrbit orbit(set, site);
    double t = console::dayNumberAt(now);
    return orbit.stateAt(t).elevation - orbit.stateAt(t - kTenSecondsInDays).elevation > 0;
}

bool justPassed(std::int32_t eventTime, std::int32_t now)
{
    // An event at 1000 counts as just passed up to 1029 and no longer at 1030. A future time would
    // also pass this test, so callers ask only when the time is due or zero.
    return eventTime != 0 && static_cast<std::int64_t>(now) - eventTime < kSweepSeconds;
}

// One drawing's state across its lines.
struct Drawing {
    platform::Host& host;
    const console::ConsoleStyle& style;
    const KepTable& table;
    const SatelliteWindowSettings& settings;
    SatelliteWindow& window;
    WindowSchedule& schedule;
    WindowGeometry geometry;
    std::int32_t now = 0;
    bool searching = true;  // false once a search of this drawing was interrupted or failed
};

void drawTimedLine(Drawing& d, int i, int k, const SatelliteLook& look, const std::string& name)
{
    const KepSet& set = d.table.sets[static_cast<std::size_t>(i)];
    Screen& screen = d.host.screen;
    std::int32_t& eventTime = d.window.eventTimes[static_cast<std::size_t>(i)];
    // The row is fixed before any search below. A new event time therefore changes the order at
    // the next drawing, not in this one.
    int position = d.window.sortFlag ? sortedPosition(d.window.eventTimes, i, d.window.firstRow, d.window.endRow) : k;
    int row = d.geometry.rowBeforeFirst + position;
    char trend = d.window.trend[static_cast<std::size_t>(i)];
    // Written before the search so that the current position is on the screen while the search
    // runs.
    writeAt(screen, kTextColumn, row, look.color, shownLine(name, look, trend, true));
    if (set.displayMode != 0 || !look.known) {
        markNeverSearched(eventTime);
    } else if (!isNeverSearchedMark(eventTime) && (eventTime == 0 || eventTime <= d.now)) {
        // Has to come before the search, which replaces the event time that this test needs.
        if (justPassed(eventTime, d.now) && d.settings.horizonBeep)
            horizonSweep(d.host, d.style, trend == kTrendRising);
        // After a stopped search the remaining satellites are still drawn, but no further search
        // is started in this drawing.
        if (d.searching) {
            writeAt(screen, kTimeColumn, row, kCalculatingColor, "Calculate");
            eventTime = keptEventTime(d.schedule.nextEvent(i, look.above, look.minElevation.value_or(0)));
            screen.setTextColor(look.color);
        }
    }
    // Returning here leaves the time column as it is, so "Calculate" stays visible after a stopped
    // search. The code is lower than the current time, so a later drawing searches again.
    if (isSearchCode(eventTime)) {
        d.searching = false;
        return;
    }
    std::string times = timeColumn(set, look.state, eventTime, d.now);
    writeAt(screen, kTimeColumn, row, look.color, look.known ? times : std::string(times.size(), ' '));
}

}  // namespace

void SatelliteWindow::forgetSamples()
{
    // previousTime can keep its old values, because blinkColor ignores them while the elevation is
    // kNoElevation.
    previousElevation.fill(kNoElevation);
    trend.fill(kTrendNone);
}

WindowGeometry windowGeometry(int passesToDisplay)
{
    int p = std::max(passesToDisplay, 0);  // no pass lines: the window starts below its heading
    WindowGeometry geometry;
    // With 4 passes there are 16 rows, on screen rows 9 to 24; without pass lines there are 22, on
    // rows 3 to 24. Row 25 stays free for the border. From 20 passes on, no row is left.
    geometry.rows = std::max(p > 0 ? 20 - p : 22 - p, 0);
    geometry.rowBeforeFirst = p > 0 ? p + 4 : p + 2;
    return geometry;
}

int blinkColor(int flashHorizon, const BlinkInput& input, int color)
{
    // Equal times would divide by zero below, and without a previous sample there is no rate to
    // compute.
    if (flashHorizon <= 0 || input.now == input.previousTime || input.previousElevation >= kNoElevation) return color;
    double rate = std::fabs(input.elevation - input.previousElevation) /
                  (static_cast<double>(input.now) - input.previousTime);  // degrees per second
    // Written as a negation so that it also catches a rate that is not a number. A clock set back
    // gives a negative rate and ends here too.
    if (!(rate > 0)) return color;
    // Falling from 5 to 4 degrees in 10 seconds is a rate of 0.1; with a threshold of 0 that
    // leaves 4 / 0.1 = 40 seconds, which blinks for a flashHorizon of 60.
    double secondsToHorizon = std::fabs(input.elevation - input.threshold) / rate;
    bool above = input.threshold < input.elevation;
    if (input.trend == kTrendFalling && above) return secondsToHorizon < flashHorizon ? kLosBlinkColor : color;
    if (input.trend == kTrendRising && !above && secondsToHorizon < flashHorizon) return kAosBlinkColor;
    return color;
}

std::string shownSatelliteName(std::string_view name)
{
    // A name of exactly 13 characters supplies its own prefix character. Shorter ones get a blank
    // in front and are padded, so "AO-7" is followed by 8 blanks; longer ones get an X and keep
    // their last 12 characters.
    if (name.size() == kShownNameLength + 1) return std::string(name);
    // Built by appending: GCC 12 misreads a concatenation here in release builds.
    std::string shown(1, name.size() <= kShownNameLength ? ' ' : 'X');
    shown.append(name.size() <= kShownNameLength ? name : name.substr(name.size() - kShownNameLength));
    shown.resize(kShownNameLength + 1, ' ');
    return shown;
}

void horizonSweep(platform::Host& host, const console::ConsoleStyle& style, bool upwards)
{
    for (int n = 1; n <= kSweepTones; ++n) {
        // Downwards the steps run from 20 to 1, so both directions use the same tones.
        int k = upwards ? n : kSweepTones + 1 - n;
        console::speakerOn(host, style, k * kSweepStepHz);
        host.clock.sleepMs(n == kSweepTones ? kSweepToneMs + kSweepEndMs : kSweepToneMs);
    }
    host.speaker.toneOff();
}

WindowResult drawSatelliteWindow(platform::Host& host, const console::ConsoleStyle& style, const KepTable& table,
                                 const SatelliteWindowSettings& settings, SatelliteWindow& window,
                                 WindowSchedule& schedule, bool reloadState)
{
    Screen& screen = host.screen;
    bool wrap = screen.lineWrap();
    screen.setLineWrap(false);
    screen.wholeScreenWindow();
    screen.setTextBackground(style.backgroundColor);
    Drawing d{host, style, table, settings, window, schedule, windowGeometry(settings.passesToDisplay)};

    // Leaves before the key and the state are handled, so a waiting key is kept until there are
    // sets. Line wrap has to be restored on this path as well.
    if (table.count == 0) {
        writeAt(screen, kTextColumn, d.geometry.rowBeforeFirst + 1, kErrorColor,
                console::formatLine("Error: %s BAD!", settings.kepFileName.c_str()));
        screen.setLineWrap(wrap);
        return WindowResult::NoKepSets;
    }
    // New element sets (a reload of the state follows a forced reload of them).
    if (table.reads != window.tableReads || reloadState) window.forgetSamples();
    window.tableReads = table.reads;
    // Limited to the table size, which keeps the upper bound in applyKey from going below zero.
    int rows = std::min(d.geometry.rows, table.count);
    // Loaded before applyKey, so that a waiting key works on the loaded first row and sort flag
    // instead of being overwritten by them.
    if (!window.stateLoaded || reloadState) {
        loadWindowState(table, window.eventTimes, window.firstRow, window.sortFlag);
        window.stateLoaded = true;
    }
    applyKey(window, rows, table.count);

    // Read once for the whole drawing: all positions belong to the same moment, even when searches
    // between the lines take time.
    d.now = host.clock.now();
    double dayNumber = console::dayNumberAt(d.now);
    bool flat = maskIsFlat(settings.search.horizonMask);
    for (int i = window.firstRow, k = 1; i < window.endRow; ++i, ++k) {
        // Must run before the line is built, because it updates the trend that the line shows.
        SatelliteLook look = lookAt(table, settings, window, schedule, i, dayNumber, d.now, flat);
        std::string name = shownSatelliteName(table.sets[static_cast<std::size_t>(i)].name);
        if (!settings.displayAOSLOS) {
            writeAt(screen, kTextColumn, d.geometry.rowBeforeFirst + k, look.color,
                    shownLine(name, look, window.trend[static_cast<std::size_t>(i)], false));
            continue;
        }
        drawTimedLine(d, i, k, look, name);
    }
    if (settings.displayAOSLOS && window.endRow > window.firstRow) window.lastFirstRow = window.firstRow;
    screen.setLineWrap(wrap);
    return d.searching ? WindowResult::Done : WindowResult::SearchStopped;
}

bool updateNextEvent(platform::Host& host, const console::ConsoleStyle& style, const KepTable& table,
                     const SatelliteWindowSettings& settings, SatelliteWindow& window, WindowSchedule& schedule,
                     std::int32_t now, int satelliteCount)
{
    // The caller's count may exceed the arrays, whose size is kKepCapacity.
    satelliteCount = std::min(satelliteCount, kKepCapacity);
    if (satelliteCount <= 0) return true;
    // The count can be smaller than at the last call, which would leave the index outside the
    // range.
    if (window.nextUpdate >= satelliteCount) window.nextUpdate = 0;
    int k = window.nextUpdate;
    auto at = static_cast<std::size_t>(k);
    std::int32_t& eventTime = window.eventTimes[at];
    // An index past the loaded sets has no element set to read. It is still passed to nextEvent,
    // with rising false and a minimum elevation of 0.
    bool known = k < table.count;
    if (known && (table.sets[at].displayMode != 0 || !orbitUsable(table.sets[at]))) {
        markNeverSearched(eventTime);
    } else if (!isNeverSearchedMark(eventTime) && (eventTime == 0 || eventTime < now)) {
        bool rising = false;
        std::optional<int> minElevation;
        if (known) {
            rising = risingAt(table.sets[at], settings.search.site, now);
            minElevation = schedule.minElevation(table.sets[at].name);
        }
        // Comes before the new search for the same reason as in drawTimedLine: the old event time
        // is still needed.
        if (justPassed(eventTime, now) && settings.horizonBeep) horizonSweep(host, style, rising);
        eventTime = keptEventTime(schedule.nextEvent(k, rising, minElevation.value_or(0)));
    }
    // Returns before nextUpdate moves on, which is what makes the next call try the same satellite
    // again.
    if (isSearchCode(eventTime)) return false;
    // Goes round the table: with 3 satellites, index 2 is followed by 0.
    window.nextUpdate = (k + 1) % satelliteCount;
    return true;
}

}  // namespace quorvel::orbit
