// The rotor behind RotorDRV: its limits, the flip mode, the target as the
// sky sees it and as the mechanics take it, the status byte, and the back
// ends that move it (a simulated rotor here; rotctld in the platform).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel::tracking {

using DriverLog = std::function<void(const std::string&)>;

// Degrees. Elevation may reach 180 on a rotor that flips over the zenith.
struct RotorLimits {
    double azimuthMin = 0, azimuthMax = 360;
    double elevationMin = 0, elevationMax = 90;
};

struct AxisMotion {
    bool moving = false;
    bool increasing = false;  // meaningful while moving
};

// What a back end reports of the mechanics, degrees.
struct RotorReading {
    double azimuth = 0, elevation = 0;
    AxisMotion azimuthMotion, elevationMotion;
    bool linkUp = true;  // false while the rotor cannot be reached
};

class RotorBackEnd {
public:
    virtual ~RotorBackEnd() = default;
    virtual void drive(double azimuth, double elevation, std::int64_t nowMs) = 0;  // within the limits
    virtual void stop(std::int64_t nowMs) = 0;
    // Brings the state up to nowMs without waiting on anything (a driver
    // call does this before it answers).
    virtual void update(std::int64_t nowMs) = 0;
    // The back end's own work, which may wait on a link: between calls only.
    virtual void service(std::int64_t nowMs) { update(nowMs); }
    virtual RotorReading reading() const = 0;
};

// Moving when further than tolerance from the target.
AxisMotion axisMotion(double position, double target, double tolerance);

// A rotor that turns each axis at its slew rate (degrees per second) toward
// its target, on the time line of the nowMs it is given.
class SimulatedRotor : public RotorBackEnd {
public:
    SimulatedRotor(double azimuthRate, double elevationRate, double azimuth = 0, double elevation = 0);
    void drive(double azimuth, double elevation, std::int64_t nowMs) override;
    void stop(std::int64_t nowMs) override;
    void update(std::int64_t nowMs) override;
    RotorReading reading() const override;

private:
    double azimuthRate_, elevationRate_;
    double azimuth_, elevation_, targetAzimuth_, targetElevation_;
    std::int64_t lastMs_ = -1;
};

// The status byte of RotorDRV function 00h.
enum RotorStatusBit : std::uint8_t {
    kAzimuthIncreasing = 0x01,
    kAzimuthMoving = 0x02,
    kElevationUp = 0x04,
    kElevationMoving = 0x08,
    kAzimuthAtLimit = 0x10,     // target held at an azimuth limit ("S")
    kElevationAtLimit = 0x20,   // target held at an elevation limit ("S")
    kRotorAnswers = 0x40,       // clear: the rotor cannot be reached ("R")
    kTrackingInhibited = 0x80,  // RotorDRV tracking disabled ("I")
};

// (az, el) -> (az + 180 mod 360, 180 - el); its own inverse.
void flipPosition(double& azimuth, double& elevation);

struct RotorPositions {  // whole degrees in the sky's frame, as RotorDRV 03h gives them
    std::int16_t currentAzimuth = 0, currentElevation = 0, targetAzimuth = 0, targetElevation = 0;
};

class RotorControl {
public:
    RotorControl(RotorBackEnd& backEnd, const RotorLimits& limits, DriverLog log);

    // A target in the sky's frame, degrees; flipped, clamped to the limits
    // (and logged when clamped), and driven while tracking is enabled.
    void setTarget(double azimuth, double elevation, std::int64_t nowMs);
    void setTracking(bool enabled, std::int64_t nowMs);  // RotorDRV 09h
    void setFlip(bool flipped, std::int64_t nowMs);      // FlipDRV 7Fh
    bool flipped() const { return flipped_; }
    bool tracking() const { return tracking_; }
    void setSatelliteName(const std::string& name);  // RotorDRV 0Bh
    void setDisplay(int mode);                       // RotorDRV 15h

    void update(std::int64_t nowMs) { backEnd_.update(nowMs); }
    void service(std::int64_t nowMs) { backEnd_.service(nowMs); }
    std::uint8_t status() const;
    RotorPositions positions() const;
    const std::string& satelliteName() const { return name_; }
    void log(const std::string& line) const
    {
        if (log_) log_(line);
    }

private:
    void driveTarget(std::int64_t nowMs);

    RotorBackEnd& backEnd_;
    RotorLimits limits_;
    DriverLog log_;
    double skyAzimuth_ = 0, skyElevation_ = 0;  // as commanded
    double azimuth_ = 0, elevation_ = 0;        // mechanical, within the limits
    bool azimuthHeld_ = false, elevationHeld_ = false;
    bool tracking_ = false, flipped_ = false, targetSet_ = false;
    int display_ = 0;
    std::string name_;
};

}  // namespace quorvel::tracking
