// The rotor and the radio behind Hamlib's network daemons: rotctld ("P az el"
// sets a position, "p" reads it, "S" stops) and rigctld ("F hz" sets the
// frequency, "S 1 VFOB" and "I hz" the split uplink).
//
// Each device has two sides. The callers' side (the drivers answering a
// call) leaves the latest wish and reads the last known state, and never
// waits. The device's side, work(), runs on the device's own thread and does
// all the waiting on the link, each step bounded by the link's time-out. A
// wish left while the link is down is sent when it is back.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "host/line_link.h"
#include "tracking/orbit_driver.h"
#include "tracking/rotor_control.h"

namespace quorvel::tracking {

inline constexpr std::int64_t kFirstRetryMs = 1000;  // after a failure, doubling on every one after it
inline constexpr std::int64_t kLastRetryMs = 10000;  // the longest wait between tries
inline constexpr std::int64_t kRotorPollMs = 250;
inline constexpr std::int64_t kIdleRoundMs = 1000;  // a device with nothing to do looks again after this
inline constexpr double kRotorTolerance = 1.0;      // degrees from the target that count as there

// A link's state as the log tells it: up only after a real answer, and one
// line for each change (up, lost, back, never answering), not for each try.
class LinkWatch {
public:
    LinkWatch(platform::LineLink& link, const char* what, DriverLog log)
        : link_(link), what_(what), log_(std::move(log))
    {
    }
    // Connects when not connected and the back-off has passed; true when
    // connected (which is not yet up: that takes an answer).
    bool connect(std::int64_t nowMs);
    void answered(std::int64_t nowMs);                 // a real answer came
    void failed(std::int64_t nowMs, const char* why);  // closes the link and backs off
    bool up() const { return state_ == State::Up; }
    bool reconnected();  // true once after each new connection
    std::int64_t msToRetry(std::int64_t nowMs) const { return retryAt_ > nowMs ? retryAt_ - nowMs : 0; }

private:
    enum class State { Unknown, Up, Down };
    void log(const std::string& line) const
    {
        if (log_) log_(std::string(what_) + " " + line + " (" + link_.name() + ")");
    }

    platform::LineLink& link_;
    const char* what_;
    DriverLog log_;
    State state_ = State::Unknown;
    bool everUp_ = false, fresh_ = false;
    std::int64_t retryAt_ = 0, backOffMs_ = kFirstRetryMs, upSinceMs_ = 0;
};

// What a device's thread is given: the round of work, and a way to be woken
// when a wish is left.
class HamlibDevice {
public:
    virtual ~HamlibDevice() = default;
    // One round of the link's work; the milliseconds until the next one.
    virtual std::int64_t work(std::int64_t nowMs) = 0;
    void onWish(std::function<void()> wake)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_ = std::move(wake);
    }

protected:
    void wishLeft()  // with mutex_ held
    {
        ++wishSerial_;
        if (wake_) wake_();
    }
    mutable std::mutex mutex_;  // guards what both sides see
    std::uint64_t wishSerial_ = 0;

private:
    std::function<void()> wake_;
};

class RotctldRotor : public RotorBackEnd, public HamlibDevice {
public:
    RotctldRotor(platform::LineLink& link, DriverLog log);
    // The callers' side.
    void drive(double azimuth, double elevation, std::int64_t nowMs) override;
    void stop(std::int64_t nowMs) override;
    void update(std::int64_t) override {}  // what the device's side read last stands
    void service(std::int64_t) override {}
    RotorReading reading() const override;
    // The device's side.
    std::int64_t work(std::int64_t nowMs) override;

private:
    bool sendWish(std::int64_t nowMs);
    bool poll(std::int64_t nowMs);
    void linkAnswered(std::int64_t nowMs);
    void linkFailed(std::int64_t nowMs, const char* why);

    platform::LineLink& link_;
    LinkWatch watch_;
    // Both sides, under mutex_.
    double azimuth_ = 0, elevation_ = 0, targetAzimuth_ = 0, targetElevation_ = 0;
    bool driving_ = false, stopAsked_ = false, linkUp_ = false;
    // The device's side alone.
    std::uint64_t sentSerial_ = 0;
    std::int64_t nextPoll_ = 0;
};

class RigctldRadio : public RadioBackEnd, public HamlibDevice {
public:
    RigctldRadio(platform::LineLink& link, DriverLog log);
    void tune(std::int64_t downlinkHz, std::int64_t uplinkHz) override;  // the callers' side
    std::int64_t work(std::int64_t nowMs) override;                      // the device's side

private:
    bool ask(const std::string& line, std::int64_t nowMs);

    platform::LineLink& link_;
    LinkWatch watch_;
    std::int64_t downlinkHz_ = 0, uplinkHz_ = 0;  // under mutex_
    std::uint64_t sentSerial_ = 0;                // the device's side alone
    bool splitSet_ = false;
};

}  // namespace quorvel::tracking
