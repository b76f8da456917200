/*
 * Follows a satellite from data handed over in register calls. handle() stores elements, site,
 * time and the two switches, and tick() turns them into a rotor target and radio frequencies once
 * per second. Time is not read from a clock here: it is the last date given plus the milliseconds
 * since, so handle() and tick() must get nowMs from the same clock. Until elements, site and time
 * are present and a switch is on, tick() does nothing.
 */
#include "tracking/orbit_driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tracking/driver_blocks.h"

namespace quorvel::tracking {

namespace {

// The Modified Julian Date of 1 January 1970, from which seconds are counted here: MJD 40588.5 is
// second 129600.
constexpr double kUnixEpochMjd = 40587.0;
constexpr double kMsPerDay = 86400000.0;

}  // namespace

std::int64_t receivedFrequency(std::int64_t hz, double rangeRate)
{
    // A receding satellite is heard lower: 145800000 Hz at 6 km/s comes down by about 2918 Hz.
    // transmitFrequency() raises by the same share.
    return std::llround(static_cast<double>(hz) * (1.0 - rangeRate / orbit::kSpeedOfLight));
}

std::int64_t transmitFrequency(std::int64_t hz, double rangeRate)
{
    return std::llround(static_cast<double>(hz) * (1.0 + rangeRate / orbit::kSpeedOfLight));
}

OrbitDriver::OrbitDriver(RotorControl& rotor, RadioBackEnd* radio, const RadioPlan& plan)
    : rotor_(rotor), radio_(radio), plan_(plan)
{
}

// A set bit means something is missing or off, so a driver just constructed gives 0x000F and one
// fully at work gives 0.
std::uint16_t OrbitDriver::status() const
{
    std::uint16_t status = 0;
    if (!haveSet_) status |= kNoElementSet;
    if (!haveSite_ || !haveTime()) status |= kNoSiteOrTime;
    if (!tracking_) status |= kTrackingDisabled;
    if (!tuning_) status |= kTuningDisabled;
    return status;
}

double OrbitDriver::mjdAt(std::int64_t nowMs) const
{
    // Half a day, 43200000 ms, adds 0.5. The result has a meaning only once haveTime() is true.
    return mjdAtSet_ + static_cast<double>(nowMs - timeSetMs_) / kMsPerDay;
}

void OrbitDriver::loadElements(std::span<const std::uint8_t> block)
{
    OrbitElements elements;
    // An unreadable block changes nothing, and the former satellite stays in use.
    if (!readOrbitElementBlock(block, elements)) return;
    name_ = elements.name;
    // Elements that were read but cannot be followed still replace the former ones: haveSet_ turns
    // false, the status shows kNoElementSet and tick() stops.
    haveSet_ = orbit::orbitUsable(elements.set);
    set_ = elements.set;
    tunedLogMs_ = -1;  // the first setting for this satellite is logged
    rotor_.log("OrbitDRV satellite \"" + name_ + "\" (" + elements.catalogNumber + ")" +
               (haveSet_ ? " loaded" : ": elements the orbit model cannot follow, not tracked"));
}

void OrbitDriver::loadSite(std::span<const std::uint8_t> block)
{
    OrbitSite site;
    if (!readOrbitSiteBlock(block, site)) return;
    site_ = site.site;
    haveSite_ = true;
    char text[128];
    std::snprintf(text, sizeof text, "OrbitDRV site %s: lat %.4f lon %.4f height %d m", site.call.c_str(),
                  site_.siteLatitude, site_.siteLongitude, static_cast<int>(site_.siteElevation));
    rotor_.log(text);
}

void OrbitDriver::setTime(std::span<const std::uint8_t> block, std::int64_t nowMs)
{
    double mjd = 0;
    // A date outside these limits is dropped and the former time runs on.
    if (!readModifiedJulianBlock(block, mjd) || mjd < 15020 || mjd > 88000) return;
    mjdAtSet_ = mjd;
    timeSetMs_ = nowMs;
    // Makes the next tick() compute even if the new time falls in the second that was handled
    // last.
    lastSecond_ = INT64_MIN;
    char text[96];
    std::snprintf(text, sizeof text, "OrbitDRV time set: MJD %.6f (second %.0f)", mjd,
                  std::floor((mjd - kUnixEpochMjd) * 86400.0));
    rotor_.log(text);
}

bool OrbitDriver::handle(platform::DriverRegisters& registers, std::span<const std::uint8_t> block, std::int64_t nowMs,
                         std::uint16_t segment)
{
    // Read before the status overwrites ax at the end.
    bool enable = registers.al() != 0;
    switch (registers.ah()) {
    case 0xF9:
        // The caller gets the address of the name, segment in di and offset in dx, besides the
        // status in ax.
        registers.di = segment;
        registers.dx = kOrbitNameOffset;
        break;
    case 0xFA: setTime(block, nowMs); break;
    case 0xFB: loadElements(block); break;
    case 0xFC: loadSite(block); break;
    case 0xFD:
        if (enable != tuning_) rotor_.log(std::string("OrbitDRV tuning ") + (enable ? "on" : "off"));
        // Only a change from off to on asks for a fresh log line; switching on again does not.
        if (enable && !tuning_) tunedLogMs_ = -1;
        tuning_ = enable;
        break;
    case 0xFE:
        if (enable != tracking_) rotor_.log(std::string("OrbitDRV tracking ") + (enable ? "on" : "off"));
        tracking_ = enable;
        break;
    case 0xFF: break;
    default: return false;
    }
    // Setting the time leaves ax as the caller sent it, so a caller must not take it for a status.
    if (registers.ah() != 0xFA) registers.ax = status();
    return true;
}

// Once per second of OrbitDRV's time, between calls (the radio's link may
// make it wait): the position for the rotor, the frequencies for the radio.
void OrbitDriver::tick(std::int64_t nowMs)
{
    if (!haveSet_ || !haveSite_ || !haveTime() || (!tracking_ && !tuning_)) return;
    double mjd = mjdAt(nowMs);
    auto second = static_cast<std::int64_t>(std::floor((mjd - kUnixEpochMjd) * 86400.0));
    // Tests for a different second, not a later one, so a clock set back is followed too.
    if (second == lastSecond_) return;
    // Noted before the computation, so a second without a finite result is not tried again.
    lastSecond_ = second;
    // Computes for the start of the second: a tick at 129600.4 uses 129600, so the result does not
    // depend on when in the second the tick came. Taking off kMjdOffset gives the day number the
    // orbit model is called with.
    double dayNumber = (static_cast<double>(second) / 86400.0) + kUnixEpochMjd - kMjdOffset;
    orbit::SatState state = orbit::SatelliteOrbit(set_, site_).stateAt(dayNumber);
    if (!orbit::stateFinite(state)) return;
    if (tracking_) rotor_.setTarget(state.azimuth, state.elevation, nowMs);
    if (tuning_ && radio_ && plan_.downlinkHz > 0) {
        std::int64_t down = receivedFrequency(plan_.downlinkHz, state.rangeRate);
        // 0 tells the radio that there is no uplink.
        std::int64_t up = plan_.uplinkHz > 0 ? transmitFrequency(plan_.uplinkHz, state.rangeRate) : 0;
        radio_->tune(down, up);
        logTuning(second, down, up, state.rangeRate, nowMs);
    }
}

// A line for the first setting, then at most one a minute, or sooner when
// the downlink moved by more than kTunedLogStepHz: a line a second would
// bury everything else in the log.
void OrbitDriver::logTuning(std::int64_t second, std::int64_t down, std::int64_t up, double rangeRate,
                            std::int64_t nowMs)
{
    // The downlink is compared with the last one logged, not the last one set, so a slow drift
    // adds up: after a line at 145800000, 145799400 is silent and 145798900 is logged.
    bool due =
        tunedLogMs_ < 0 || nowMs - tunedLogMs_ >= kTunedLogMs || std::llabs(down - tunedLogHz_) > kTunedLogStepHz;
    if (!due) return;
    tunedLogMs_ = nowMs;
    tunedLogHz_ = down;
    char text[160];
    std::snprintf(text, sizeof text,
                  "OrbitDRV tuned for second %lld: downlink %lld Hz, uplink %lld Hz (range rate %.4f km/s)",
                  static_cast<long long>(second), static_cast<long long>(down), static_cast<long long>(up), rangeRate);
    rotor_.log(text);
}

}  // namespace quorvel::tracking
