// The rotor and the radio behind Hamlib's network daemons: rotctld ("P az el"
// sets a position, "p" reads it, "S" stops) and rigctld ("F hz" sets the
// frequency, "S 1 VFOB" and "I hz" the split uplink). A link that drops is
// reported once, tried again every kRetryMs, and reported again when back.
#pragma once

#include <cstdint>

#include "host/line_link.h"
#include "tracking/orbit_driver.h"
#include "tracking/rotor_control.h"

namespace quorvel::tracking {

inline constexpr std::int64_t kRetryMs = 2000;
inline constexpr std::int64_t kRotorPollMs = 250;
inline constexpr double kRotorTolerance = 1.0;  // degrees from the target that count as there

// Remembers whether a link is up, so that a change is logged once.
class LinkWatch {
public:
    LinkWatch(platform::LineLink& link, const char* what, DriverLog log)
        : link_(link), what_(what), log_(std::move(log))
    {
    }
    // Connects when down and the retry time has come; true when up. justBack
    // is set when it came back now.
    bool up(std::int64_t nowMs, bool& justBack);
    void lost(std::int64_t nowMs);
    bool wasUp() const { return wasUp_; }

private:
    platform::LineLink& link_;
    const char* what_;
    DriverLog log_;
    bool wasUp_ = false, wasLost_ = false, everTried_ = false;
    std::int64_t retryAt_ = 0;
};

class RotctldRotor : public RotorBackEnd {
public:
    RotctldRotor(platform::LineLink& link, DriverLog log);
    void drive(double azimuth, double elevation, std::int64_t nowMs) override;
    void stop(std::int64_t nowMs) override;
    void update(std::int64_t) override {}  // what the last poll read stands
    void service(std::int64_t nowMs) override;
    RotorReading reading() const override;

private:
    bool send(const std::string& line, std::int64_t nowMs);

    platform::LineLink& link_;
    LinkWatch watch_;
    double azimuth_ = 0, elevation_ = 0, targetAzimuth_ = 0, targetElevation_ = 0;
    bool driving_ = false, sendTarget_ = false, sendStop_ = false;
    std::int64_t nextPoll_ = 0;
};

class RigctldRadio : public RadioBackEnd {
public:
    RigctldRadio(platform::LineLink& link, DriverLog log, std::function<std::int64_t()> nowMs);
    void tune(std::int64_t downlinkHz, std::int64_t uplinkHz) override;

private:
    platform::LineLink& link_;
    LinkWatch watch_;
    std::function<std::int64_t()> nowMs_;
    bool splitSet_ = false;
};

}  // namespace quorvel::tracking
