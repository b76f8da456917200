/*
 * Takes a target in the sky's frame through the flip and the limits to a back end, and turns the
 * back end's mechanical reading back into sky degrees and a status byte. RotorControl keeps the
 * target twice, as commanded and as the mechanics take it, so that a flip change or enabling
 * tracking can derive the second again from the first. The simulated rotor has no clock of its
 * own: its axes move in update, by the time passed since the last one, and drive and stop call
 * update before they change the target.
 */
#include "tracking/rotor_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvel::tracking {

namespace {

std::string degrees(double azimuth, double elevation)
{
    char text[64];
    std::snprintf(text, sizeof text, "az %.1f el %.1f", azimuth, elevation);
    return text;
}

double stepToward(double position, double target, double maxStep)
{
    double distance = target - position;
    // Landing exactly on the target, not past it, lets axisMotion report rest with a tolerance of
    // 0.
    if (std::fabs(distance) <= maxStep) return target;
    return position + (distance > 0 ? maxStep : -maxStep);
}

std::int16_t wholeDegrees(double value)
{
    // The clamp comes before the narrowing, so a value beyond 16 bits ends at the limit and does
    // not wrap.
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

// Azimuths are reported 0 to 359.
std::int16_t wholeAzimuth(double value)
{
    std::int16_t whole = wholeDegrees(value);
    // 359.5 and above rounds to 360, which is shown as 0.
    return whole == 360 ? 0 : whole;
}

}  // namespace

AxisMotion axisMotion(double position, double target, double tolerance)
{
    AxisMotion motion;
    motion.moving = std::fabs(target - position) > tolerance;
    motion.increasing = target > position;
    return motion;
}

SimulatedRotor::SimulatedRotor(double azimuthRate, double elevationRate, double azimuth, double elevation)
    : azimuthRate_(azimuthRate), elevationRate_(elevationRate), azimuth_(azimuth), elevation_(elevation),
      targetAzimuth_(azimuth), targetElevation_(elevation)
{
}

void SimulatedRotor::drive(double azimuth, double elevation, std::int64_t nowMs)
{
    // Time already passed is spent moving toward the old target; without this the new one would
    // apply to it retroactively.
    update(nowMs);
    targetAzimuth_ = azimuth;
    targetElevation_ = elevation;
}

void SimulatedRotor::stop(std::int64_t nowMs)
{
    update(nowMs);
    targetAzimuth_ = azimuth_;
    targetElevation_ = elevation_;
}

void SimulatedRotor::update(std::int64_t nowMs)
{
    // lastMs_ is -1 until the first call, which sets the time base and moves nothing. After that
    // 500 ms at 6 degrees per second allows a step of 3 degrees.
    if (lastMs_ >= 0 && nowMs > lastMs_) {
        double seconds = static_cast<double>(nowMs - lastMs_) / 1000.0;
        azimuth_ = stepToward(azimuth_, targetAzimuth_, azimuthRate_ * seconds);
        elevation_ = stepToward(elevation_, targetElevation_, elevationRate_ * seconds);
    }
    if (nowMs > lastMs_) lastMs_ = nowMs;
}

RotorReading SimulatedRotor::reading() const
{
    RotorReading reading;
    reading.azimuth = azimuth_;
    reading.elevation = elevation_;
    reading.azimuthMotion = axisMotion(azimuth_, targetAzimuth_, 0);
    reading.elevationMotion = axisMotion(elevation_, targetElevation_, 0);
    return reading;
}

void flipPosition(double& azimuth, double& elevation)
{
    // (200, 30) becomes (20, 150), and a second flip gives (200, 30) again. fmod keeps the sign of
    // its argument, hence the correction for a negative result.
    azimuth = std::fmod(azimuth + 180.0, 360.0);
    if (azimuth < 0) azimuth += 360.0;
    elevation = 180.0 - elevation;
}

RotorControl::RotorControl(RotorBackEnd& backEnd, const RotorLimits& limits, DriverLog log)
    : backEnd_(backEnd), limits_(limits), log_(std::move(log))
{
}

void RotorControl::setTarget(double azimuth, double elevation, std::int64_t nowMs)
{
    // A NaN or infinite value drops the whole pair, and the previous target stays in force.
    if (!std::isfinite(azimuth) || !std::isfinite(elevation)) return;
    skyAzimuth_ = azimuth;
    skyElevation_ = elevation;
    targetSet_ = true;
    driveTarget(nowMs);
}

// The sky target in the rotor's frame, brought within its limits. The azimuth
// is first taken round into the 360 degrees from the lower limit; what lies
// past the upper limit goes to the nearer limit.
void RotorControl::driveTarget(std::int64_t nowMs)
{
    if (!targetSet_) return;
    double az = skyAzimuth_, el = skyElevation_;
    if (flipped_) flipPosition(az, el);
    // With limits -180 to 180, 270 becomes -90, and -200 first stays -200, then gains 360 to give
    // 160. With 0 to 360, a target of 360 becomes 0.
    double turned = limits_.azimuthMin + std::fmod(az - limits_.azimuthMin, 360.0);
    if (turned < limits_.azimuthMin) turned += 360.0;
    double clampedAz = turned;
    // With limits 0 to 300, 320 is 20 past the upper and 40 short of the lower limit, so it goes
    // to 300; 340 goes to 0. A tie goes to the lower limit.
    if (turned > limits_.azimuthMax)
        clampedAz =
            turned - limits_.azimuthMax < limits_.azimuthMin + 360.0 - turned ? limits_.azimuthMax : limits_.azimuthMin;
    double clampedEl = std::clamp(el, limits_.elevationMin, limits_.elevationMax);
    // Read before the flags are overwritten. The stretch covers both axes, so passing straight
    // from an azimuth hold to an elevation hold logs nothing new.
    bool wasHeld = azimuthHeld_ || elevationHeld_;
    azimuthHeld_ = clampedAz != turned;
    elevationHeld_ = clampedEl != el;
    // Once per stretch: a satellite under the horizon would log every second.
    if ((azimuthHeld_ || elevationHeld_) && !wasHeld)
        log("target " + degrees(az, el) + " outside the rotor's limits, held at " + degrees(clampedAz, clampedEl));
    azimuth_ = clampedAz;
    elevation_ = clampedEl;
    if (tracking_) backEnd_.drive(azimuth_, elevation_, nowMs);
}

void RotorControl::setTracking(bool enabled, std::int64_t nowMs)
{
    if (enabled != tracking_) log(std::string("RotorDRV tracking ") + (enabled ? "on" : "off"));
    // Set before driveTarget, which reads it to decide whether to drive. With no target given yet,
    // enabling moves nothing.
    tracking_ = enabled;
    if (enabled)
        driveTarget(nowMs);
    else
        backEnd_.stop(nowMs);
}

void RotorControl::setFlip(bool flipped, std::int64_t nowMs)
{
    if (flipped != flipped_) log(std::string("flip mode ") + (flipped ? "on" : "off"));
    flipped_ = flipped;
    // Derived from the sky target, since the mechanical one may have been clamped under the old
    // mode.
    driveTarget(nowMs);
}

void RotorControl::setSatelliteName(const std::string& name)
{
    if (name != name_) log("RotorDRV satellite name \"" + name + "\"");
    name_ = name;
}

void RotorControl::setDisplay(int mode)
{
    if (mode != display_) log("RotorDRV display " + std::to_string(mode));
    display_ = mode;
}

std::uint8_t RotorControl::status() const
{
    RotorReading now = backEnd_.reading();
    std::uint8_t status = 0;
    if (now.azimuthMotion.moving) status |= kAzimuthMoving | (now.azimuthMotion.increasing ? kAzimuthIncreasing : 0);
    // Flipped, the sky's elevation falls while the mechanics rise.
    bool up = now.elevationMotion.increasing != flipped_;
    if (now.elevationMotion.moving) status |= kElevationMoving | (up ? kElevationUp : 0);
    if (azimuthHeld_) status |= kAzimuthAtLimit;
    if (elevationHeld_) status |= kElevationAtLimit;
    if (now.linkUp) status |= kRotorAnswers;
    if (!tracking_) status |= kTrackingInhibited;
    return status;
}

RotorPositions RotorControl::positions() const
{
    RotorReading now = backEnd_.reading();
    double currentAz = now.azimuth, currentEl = now.elevation;
    double targetAz = azimuth_, targetEl = elevation_;
    // The target shown is the clamped one turned back into the sky's frame, so a held axis shows
    // its limit and not the position commanded.
    if (flipped_) {
        flipPosition(currentAz, currentEl);
        flipPosition(targetAz, targetEl);
    }
    RotorPositions positions;
    positions.currentAzimuth = wholeAzimuth(currentAz);
    positions.currentElevation = wholeDegrees(currentEl);
    positions.targetAzimuth = wholeAzimuth(targetAz);
    positions.targetElevation = wholeDegrees(targetEl);
    return positions;
}

}  // namespace quorvel::tracking
