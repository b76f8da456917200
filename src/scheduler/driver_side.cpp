// The scheduler's use of the resident drivers; see driver_side.h.
#include "scheduler/driver_side.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/local_zone.h"
#include "console/notices.h"
#include "platform/printer.h"
#include "scheduler/satellite_window_link.h"
#include "scheduler/serial_commands.h"
#include "screens/pass_path.h"
#include "screens/rotor_box.h"
#include "text/case_blind.h"

namespace quorvel::scheduler {

namespace {

// Drives the antenna rotor and loads satellites through the resident drivers, for operator keys,
// pass hand-overs and program start. The functions make their driver calls through driverCalls,
// which ties them to station.drivers, so presence flags and status bytes found by one call are
// what later tests read. station.rotorSatelliteIndex names the set that steerRotor follows, and -1
// stops that steering. Paths that point or steer the rotor from here first switch OrbitDRV's
// tracking and tuning off, so that two sources do not command it at once. Detection has to come
// before the presence flags are used.
constexpr int kOrbitEntryLength = 80;
// textEntry holds its length in one byte: 300 would leave 44 and cut the
// prompts, so the longest length it can hold is taken.
constexpr int kLongEntryLength = 255;
// Longer names are cut to this length once, before the element set is looked up, so that the
// lookup, the load and the messages all use the same text.
constexpr std::size_t kMaxSatelliteText = 19;
constexpr int kLoadNoticeMs = 1500;
constexpr std::int64_t kLoadTriesMs = 4000;  // how long a hand-over waits for a load to complete
// With kLoadTriesMs at 4000 this pause allows at most 16 further tries, and fewer when the calls
// themselves take time.
constexpr int kLoadRetryPauseMs = 250;
// A mask of two bits: either one left set after a load makes sendOrbitLoad report failure, even
// when every call was answered.
constexpr std::uint16_t kOrbitSwitchedOff = 0x0C;  // OrbitDRV's tracking or tuning disabled
constexpr int kParkStepMs = 200;
constexpr int kParkNoticeMs = 1500;
constexpr int kParkPollMs = 10;
constexpr int kFlipPathStep = 10;  // seconds
constexpr int kParkBoxColumn = 27, kParkBoxRow = 8;
// kRotorTracking is sent with an argument, 1 to enable and 0 to disable; the other two are sent
// without one.
constexpr std::uint8_t kRotorForget = 0x05, kRotorTracking = 0x09, kRotorOrbitLoad = 0x0C;

// textEntry takes its prompt in the same string in which it returns the answer, so each prompt is
// copied into a fresh string before the call. An empty string afterwards means that nothing was
// entered.
constexpr const char* kOrbitPrompt = "Enter desired satellite to track / tune with OrbitDRV\r\n? ";
constexpr const char* kRotorPrompt = "Enter satellite to track w/ RotorDRV,\r\nhit return to disable:\r\n? ";
constexpr const char* kPositionPrompt =
    "Enter Azimuth and Elevation separated by a space or comma,\r\nhit return to abort:\r\n? ";

orbit::Site stationSite(const Config& config)
{
    return orbit::Site{config.siteLatitude, config.siteLongitude, config.siteElevation};
}

void closeEntry(Station& station) { console::closeBox(station.host, station.style.backgroundColor, 7); }

// Waits for a key, so it suits errors the operator is there to see. loadOrbitDriver reports a
// failed load with a timed box instead.
void errorBox(Station& station, std::string_view text)
{
    showError(station.host, station.style, text, console::kMessageWaitKey);
}

void notFound(Station& station, const std::string& text)
{
    errorBox(station, console::formatLine("Error, %s not found, check spelling in sat. window", text.c_str()));
}

// The notice, then the wait every driver needs to finish its timer tick.
void kctWait(Station& station, std::string_view text, int ms)
{
    showNotice(station.host, station.style, text, console::kMessageStays);
    station.host.clock.sleepMs(ms);
    console::clearScreen(station.host, station.style.backgroundColor);
}

double dayNumberNow(Station& station) { return console::dayNumberAt(station.host.clock.now()); }

// The answer read as a decimal integer, leading blanks skipped.
int leadingNumber(const std::string& text) { return std::atoi(text.c_str()); }

// The second token of the answer split at commas and spaces; empty when there is none.
std::string secondToken(const std::string& answer)
{
    // strtok_r writes terminators into the text it splits, so it works on a copy and the caller's
    // answer stays whole. Runs of separators count as one: "180, 45" gives "45", while "180" alone
    // gives an empty string, which leadingNumber reads as 0.
    std::vector<char> buffer(answer.begin(), answer.end());
    buffer.push_back('\0');
    char* state = nullptr;
    if (!strtok_r(buffer.data(), ", ", &state)) return {};
    const char* second = strtok_r(nullptr, ", ", &state);
    return second ? second : "";
}

std::uint8_t digitOf(Station& station, std::string_view prompt)
{
    return static_cast<std::uint8_t>(console::singleKeypressEntry(station.host, station.style, prompt, false, false));
}

// Steps 8 to 13 of loading: everything off, the element set (when there
// is one), the site, the time, the rotor's name, everything on. True when
// every call was answered and OrbitDRV says its tracking and tuning are on.
bool sendOrbitLoad(Station& station, const std::string& text, int kctWaitMs)
{
    // One object serves the whole sequence, so that unanswered() at the end covers every call of
    // the load and not just the last one.
    tracking::DriverCalls calls = driverCalls(station);
    calls.setDriverTracking(0);
    if (kctWaitMs != 0) kctWait(station, "Waiting for timer tick to clear KCT...", kctWaitMs);
    // A name without an element set does not stop the load: only the element call is left out, and
    // site, time and name are still sent.
    int index = orbit::findKepSet(station.keps, text);
    if (index >= 0) calls.loadOrbitElements(text, station.keps.sets[static_cast<std::size_t>(index)]);
    calls.loadOrbitSite(station.config.mycall, stationSite(station.config));
    calls.setOrbitTime(dayNumberNow(station));
    calls.rotorFunction(kRotorForget);
    calls.rotorFunction(kRotorOrbitLoad);
    calls.setRotorName(text);
    calls.setDriverTracking(1);
    // Both tests are needed: the calls may all be answered while OrbitDRV still reports its
    // tracking or tuning switched off.
    return calls.unanswered() == 0 && (station.drivers.orbitStatus & kOrbitSwitchedOff) == 0;
}

// Detection that tells drivers that are not there from drivers that did not
// answer: false only for the first.
bool orbitDriverThere(Station& station, bool& answered)
{
    tracking::DriverCalls calls = driverCalls(station);
    calls.tryAgainNow();
    calls.detect();
    // Set on every path, so the caller can read it with the result: false with answered true means
    // the drivers are absent, and false with answered false means that a call got no reply and
    // asking again may help.
    answered = calls.unanswered() == 0;
    return station.drivers.rotorDrv && station.drivers.orbitDrv;
}

// A load that does not complete (a call unanswered, the drivers away for a
// moment) is tried again, without a second KCT wait, until kLoadTriesMs
// have passed since the first try. True when one completed.
bool loadWithRetries(Station& station, const std::string& text, int kctWaitMs)
{
    // The limit is taken before the first try, so the KCT wait inside that try counts towards it.
    // With a wait of 4000 ms or more there is no second try.
    std::int64_t until = station.host.clock.milliseconds() + kLoadTriesMs;
    bool loaded = sendOrbitLoad(station, text, kctWaitMs);
    while (!loaded && station.host.clock.milliseconds() < until) {
        station.host.clock.sleepMs(kLoadRetryPauseMs);
        bool answered = false;
        // A new load is sent only once both drivers are found again; otherwise this round just
        // lets time pass. The 0 leaves out the KCT wait.
        if (orbitDriverThere(station, answered)) loaded = sendOrbitLoad(station, text, 0);
    }
    return loaded;
}

// Whether RotorDRV and OrbitDRV are resident. For a hand-over (not typed),
// drivers that did not answer are asked again for a while: only drivers
// that are not there at all are passed over at once, and silently.
bool orbitDriverPresent(Station& station, bool typed)
{
    bool answered = false;
    bool there = orbitDriverThere(station, answered);
    // Three cases end here: the drivers were found, an operator is waiting and can simply try
    // again, or the drivers are known to be absent. Only a hand-over without a reply goes on to
    // the loop.
    if (there || typed || answered) return there;
    std::int64_t until = station.host.clock.milliseconds() + kLoadTriesMs;
    // The loop also ends as soon as detection is answered without finding both drivers, since more
    // waiting would not bring them.
    while (!answered && station.host.clock.milliseconds() < until) {
        station.host.clock.sleepMs(kLoadRetryPauseMs);
        if (orbitDriverThere(station, answered)) return true;
    }
    return false;
}

// Bit 2 counts as moving unless bit 16 is set, and bit 8 unless bit 32 is set; either pair is
// enough. Status 2 is moving, 18 (2 + 16) is not, and 26 (2 + 8 + 16) is again, because of bit 8.
// Without RotorDRV the result is false, so parkWait cannot hang on a driver that went away.
bool rotorStillMoving(const tracking::DriverState& state)
{
    std::uint8_t s = state.rotorStatus;
    return state.rotorDrv && (((s & 2) && !(s & 16)) || ((s & 8) && !(s & 32)));
}

// Waits while a rotor moves and has not reached a stop; any key ends the wait.
void parkWait(Station& station)
{
    const Config& config = station.config;
    bool first = true;
    while (rotorStillMoving(station.drivers)) {
        if (first) {
            showNotice(station.host, station.style,
                       console::formatLine("Parking Rotors, Azimuth %d, Elevation %d", config.parkAzimuth,
                                           config.parkElevation),
                       console::kMessageStays);
            console::waitForKey(station.host, kParkNoticeMs);
            first = false;
        }
        // Besides drawing, this asks the drivers again, which keeps station.drivers, and with it
        // the loop's condition, up to date.
        drawRotorBox(station, kParkBoxColumn, kParkBoxRow);
        if (console::waitForKey(station.host, kParkPollMs) != 0) break;
    }
}

}  // namespace

// Built from the configuration at each use, so a changed rotorInterrupt or rotorStop takes effect
// at the next call after the configuration was read again.
tracking::DriverCalls driverCalls(Station& station)
{
    return tracking::DriverCalls(station.host.drivers, station.config.rotorInterrupt, station.config.rotorStop,
                                 station.drivers, station.rotorSatelliteIndex);
}

int detectDrivers(Station& station) { return driverCalls(station).detect(); }

void drawRotorBox(Station& station, int x, int y)
{
    tracking::DriverCalls calls = driverCalls(station);
    tracking::RotorBoxView view;
    Station::RotorBoxPlace& place = station.rotorBox;
    // The box can stand at more than one place, column 27, row 8 while parking and column 1, row
    // 20 by default. Only a box last drawn at the place now asked for is cleared; other screen
    // contents there are left alone.
    bool here = place.shown && place.x == x && place.y == y;
    if (!tracking::readRotorBox(calls, station.keps, station.rotorSatelliteIndex, view)) {
        // The drivers went: a frozen reading would be a wrong one.
        if (here) clearRotorBox(station.host, station.config.rotorColor, x, y);
        place.shown = false;
        return;
    }
    showRotorBox(station.host, station.config.rotorColor, x, y, view);
    place = {true, x, y};
}

void steerRotor(Station& station)
{
    tracking::DriverCalls calls = driverCalls(station);
    tracking::steerRotor(calls, station.keps, station.rotorSatelliteIndex, stationSite(station.config),
                         dayNumberNow(station));
}

int loadOrbitDriver(Station& station, std::string_view name, int kctWaitMs)
{
    // Kept in a flag because buffer holds the prompt, and later the answer, so its contents no
    // longer tell who asked.
    bool typed = name.empty();
    std::string buffer = typed ? std::string(kOrbitPrompt) : std::string(name);
    if (!orbitDriverPresent(station, typed)) {
        if (typed) errorBox(station, "Error, OrbitDRV is not resident");
        return 0;
    }
    if (typed) {
        console::textEntry(station.host, station.style, buffer, kOrbitEntryLength, 0);
        closeEntry(station);
        if (buffer.empty()) return 0;
    }
    std::string text = tracking::satelliteText(buffer).substr(0, kMaxSatelliteText);
    // Only the operator is told of a missing element set and can correct the spelling. A hand-over
    // goes on, and sendOrbitLoad then leaves the elements out.
    if (orbit::findKepSet(station.keps, text) < 0 && typed) {
        notFound(station, text);
        return 0;
    }
    if (typed) closeEntry(station);
    if (!loadWithRetries(station, text, kctWaitMs)) {
        // Timed, not waiting for a key: a hand-over runs unattended.
        showError(station.host, station.style, console::formatLine("Error, OrbitDRV not loaded with %s", text.c_str()),
                  console::kMessageTimed);
        return kOrbitLoadFailed;
    }
    showNotice(station.host, station.style, console::formatLine("Loading OrbitDRV with %s", text.c_str()),
               console::kMessageStays);
    console::waitForKey(station.host, kLoadNoticeMs);
    closeEntry(station);
    return 1;
}

// Returns the index without storing it; the caller puts it in station.rotorSatelliteIndex, as
// driverKey does. The drivers are touched only after a set was found, so a misspelt name leaves
// their switches as they were.
int trackWithRotorDriver(Station& station, std::string_view name)
{
    tracking::DriverCalls calls = driverCalls(station);
    calls.detect();
    if (!station.drivers.rotorDrv) {
        if (name.empty()) errorBox(station, "Error, RotorDRV is not resident");
        return -1;
    }
    std::string text = std::string(name);
    if (name.empty()) {
        text = kRotorPrompt;
        console::textEntry(station.host, station.style, text, kLongEntryLength, 0);
    }
    closeEntry(station);
    if (text.empty()) return -1;
    int index = tracking::findSetNamedAtStart(station.keps, text);
    if (index < 0) {
        notFound(station, text);
        return -1;
    }
    // OrbitDRV is silenced before RotorDRV's tracking is enabled, or both it and steerRotor could
    // send positions.
    calls.setOrbitTracking(0);
    calls.setOrbitTuning(0);
    calls.rotorFunction(kRotorForget);
    calls.rotorFunction(kRotorTracking, 1);
    return index;
}

void setRotorPosition(Station& station)
{
    std::string answer = kPositionPrompt;
    console::textEntry(station.host, station.style, answer, kLongEntryLength, 0);
    if (!answer.empty()) {
        int azimuth = leadingNumber(answer);
        int elevation = leadingNumber(secondToken(answer));
        tracking::DriverCalls calls = driverCalls(station);
        // Without this the next steerRotor would pull the rotor away from the position just
        // entered. An empty answer skips the whole block, so the satellite being followed is kept.
        station.rotorSatelliteIndex = -1;
        calls.setOrbitTracking(0);
        calls.setOrbitTuning(0);
        calls.rotorFunction(kRotorTracking, 1);
        calls.setRotorTarget(azimuth, elevation);
    }
    closeEntry(station);
}

void chooseFlip(Station& station, int passIndex, bool ask)
{
    const Config& config = station.config;
    // A rotorStop of -1 leaves no stop to cross, so there is nothing to decide and the flip state
    // is left alone.
    if (config.rotorStop == -1) return;
    tracking::DriverCalls calls = driverCalls(station);
    std::uint8_t value = 0;
    if (ask) {
        // The present state is both shown in the question and kept as the value for any key other
        // than y or n. When it cannot be read, no question is asked and nothing is set.
        value = calls.readFlip();
        if (value == tracking::kNoByteAnswer) return;
        std::string prompt = console::formatLine(
            "Rotors are %s currently flipped, Do you want them flipped?\r\nY or N? ", value == 0 ? "not" : "");
        char key = text::lowerChar(console::dataEntry(station.host, station.style, prompt));
        if (key == 'y') value = 1;
        if (key == 'n') value = 0;
    } else {
        platform::PrinterStream printer(platform::configuredPrinter());
        // The path is walked in 10-second steps for its result, whether it crosses rotorStop; that
        // alone decides the flip.
        orbit::PathResult path =
            listScheduledPassPath(station.host, station.style, station.keps, stationSite(config), station.priorities,
                                  station.list, passIndex, kFlipPathStep, false, config.rotorStop, printer);
        if (path == orbit::PathResult::NoKepSet) return;  // the listing said why; no flip value
        value = path == orbit::PathResult::CrossesStop ? 1 : 0;
    }
    if (value == 1 && station.drivers.flipDrv)
        showNotice(station.host, station.style, "Antennas will be flipped for this pass!", console::kMessageTimed);
    calls.setFlip(value);
}

void parkAtStart(Station& station)
{
    const Config& config = station.config;
    tracking::DriverCalls calls = driverCalls(station);
    int present = calls.detect();
    // Any driver found is enough to start parking; the steps below run in a fixed order, with
    // competing steering stopped before the park position is sent.
    if (config.parkKCTAtStart == 1 && present != 0) {
        calls.setFlip(0);
        station.rotorSatelliteIndex = -1;
        calls.setOrbitTracking(0);
        calls.setOrbitTuning(0);
        if (config.KCTdisableDelay != 0)
            kctWait(station, "Waiting for timer tick to clear KCT before parking...", config.KCTdisableDelay);
        calls.rotorFunction(kRotorTracking, 1);
        station.host.clock.sleepMs(kParkStepMs);
        calls.setRotorTarget(config.parkAzimuth, config.parkElevation);
        station.host.clock.sleepMs(kParkStepMs);
        // parkWait tests the status before it reads anything itself, so the status has to be
        // fetched after the target was sent; an old one could end the wait at once.
        calls.readRotorStatus();
        if (config.parkKCTwait == 1) parkWait(station);
    }
    // Comes after parking, which needs tracking switched on, and runs whether or not the rotor was
    // parked.
    if (config.stopKCTAtStart != 0) calls.setDriverTracking(0);
    trakBoxAtStart(station);  // stopTBAtStart, parkTBAtStart
}

void switchRotorDisplay(Station& station, int layout)
{
    if (station.config.changeRdDisplay != 0) driverCalls(station).switchRotorDisplay(static_cast<std::uint8_t>(layout));
}

bool driverKey(Station& station, int key)
{
    const tracking::DriverState& d = station.drivers;
    tracking::DriverCalls calls = driverCalls(station);
    switch (key) {
    case 'a':
        if (!d.rotorDrv) return false;
        // A -1 is stored too, so pressing Return at the prompt, or a name that is not found, ends
        // the steering of the former satellite.
        station.rotorSatelliteIndex = trackWithRotorDriver(station, {});
        return true;
    case 'r':
        if (!d.rotorDrv) return false;
        calls.rotorFunction(kRotorTracking,
                            digitOf(station, "RotorDRV Tracking Enable:\r\n0 - Disable (default)\r\n1 - Enable? "));
        return true;
    case 'n':
        if (!d.rotorDrv) return false;
        setRotorPosition(station);
        return true;
    case 'l':
        if (!d.orbitDrv) return false;
        loadOrbitDriver(station, {}, station.config.KCTdisableDelay);
        return true;
    case 'o':
        if (!d.orbitDrv) return false;
        calls.setOrbitTracking(digitOf(station, "OrbitDRV Tracking Enable:\r\n0 - Disable (default)\r\n1 - Enable? "));
        return true;
    case 'u':
        if (!d.orbitDrv) return false;
        calls.setOrbitTuning(digitOf(station, "OrbitDRV Tuning Enable:\r\n0 - Disable (default)\r\n1 - Enable? "));
        return true;
    case 'f':
        if (!d.flipDrv) return false;
        calls.setFlip(digitOf(station, "FlipDRV, antenna flipping:\r\n0 - Unflip (default)\r\n1 - Flip? "));
        return true;
    default: return false;
    }
}

}  // namespace quorvel::scheduler
