// OrbitDRV's own work: it keeps the element set, the site and the time it is
// given, and while its tracking is enabled computes the satellite's position
// every second and steers the rotor; while its tuning is enabled it sets the
// Doppler-corrected downlink (and uplink) on the radio.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/drivers.h"
#include "orbit/orbit_model.h"
#include "tracking/rotor_control.h"

namespace quorvel::tracking {

// OrbitDRV's status word (functions FFh and F9h, and the answer of FBh to FEh).
enum OrbitStatusBit : std::uint16_t {
    kNoElementSet = 0x0001,      // flag "A"
    kNoSiteOrTime = 0x0002,      // flag "E"
    kTrackingDisabled = 0x0004,  // clear: flag "T"
    kTuningDisabled = 0x0008,    // clear: flag "U"
};

class RadioBackEnd {
public:
    virtual ~RadioBackEnd() = default;
    // Hz; uplinkHz 0 when there is no uplink.
    virtual void tune(std::int64_t downlinkHz, std::int64_t uplinkHz) = 0;
};

struct RadioPlan {
    std::int64_t downlinkHz = 0;  // 0: no tuning
    std::int64_t uplinkHz = 0;    // 0: no uplink
};

// The frequency heard on the ground of one sent at hz, and the one to send so
// that the satellite hears hz, at a range rate in km/s (positive receding).
std::int64_t receivedFrequency(std::int64_t hz, double rangeRate);
std::int64_t transmitFrequency(std::int64_t hz, double rangeRate);

inline constexpr std::int64_t kTunedLogMs = 60000;       // at most one "tuned" line in this time
inline constexpr std::int64_t kTunedLogStepHz = 1000;    // unless the downlink moved further
inline constexpr std::uint16_t kOrbitNameOffset = 0x40;  // of the name in OrbitDRV's memory
inline constexpr std::size_t kOrbitNameSize = 20;

class OrbitDriver {
public:
    OrbitDriver(RotorControl& rotor, RadioBackEnd* radio, const RadioPlan& plan);

    // Functions F9h to FFh; false for any other.
    bool handle(platform::DriverRegisters& registers, std::span<const std::uint8_t> block, std::int64_t nowMs,
                std::uint16_t segment);
    void tick(std::int64_t nowMs);  // at any rate, between calls; works once per second of its time

    std::uint16_t status() const;
    const std::string& name() const { return name_; }  // its copy of the satellite name

private:
    bool haveTime() const { return timeSetMs_ >= 0; }
    double mjdAt(std::int64_t nowMs) const;
    void loadElements(std::span<const std::uint8_t> block);
    void loadSite(std::span<const std::uint8_t> block);
    void setTime(std::span<const std::uint8_t> block, std::int64_t nowMs);
    void logTuning(std::int64_t second, std::int64_t down, std::int64_t up, double rangeRate, std::int64_t nowMs);

    RotorControl& rotor_;
    RadioBackEnd* radio_;
    RadioPlan plan_;
    orbit::KepSet set_;
    bool haveSet_ = false, haveSite_ = false;
    orbit::Site site_;
    double mjdAtSet_ = 0;
    std::int64_t timeSetMs_ = -1;
    std::int64_t lastSecond_ = INT64_MIN;
    bool tracking_ = false, tuning_ = false;
    std::int64_t tunedLogMs_ = -1, tunedLogHz_ = 0;  // the last "tuned" line
    std::string name_;
};

}  // namespace quorvel::tracking
