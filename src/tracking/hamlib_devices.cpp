/*
 * Turns the latest wish of a caller into commands for a Hamlib daemon and keeps the connection to
 * it. A caller's method stores its values under mutex_ and raises wishSerial_; work() compares
 * that number with sentSerial_ and sends when they differ, so wishes overwrite each other instead
 * of queueing. A round of work() that has something to send or poll first connects through
 * LinkWatch and then talks to the daemon. A failed step closes the link, and work() then returns
 * the time left until the next try.
 */
#include "tracking/hamlib_devices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quorvel::tracking {

namespace {

// Reads the number at the start of the text and ignores what follows it, so "181.5 x" gives 181.5.
// Text without a leading number, "inf" and "nan" are refused, and value is then left as it was.
bool parseDegrees(const std::string& text, double& value)
{
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// Hamlib's result line: the daemon took the command (or said why not).
bool resultLine(const std::vector<std::string>& answer)
{
    // Looks at the start of the last line only, so a refusal such as "RPRT -1" passes as well as
    // "RPRT 0".
    return !answer.empty() && answer.back().rfind("RPRT ", 0) == 0;
}

}  // namespace

bool LinkWatch::connect(std::int64_t nowMs)
{
    if (link_.connected()) return true;
    // Within the back-off the link is not touched, so a caller may try on every round.
    if (nowMs < retryAt_) return false;
    if (!link_.open()) {
        failed(nowMs, "no connection");
        return false;
    }
    // Stays set until reconnected() reads it, which tells the device to send again what the daemon
    // may have lost.
    fresh_ = true;
    return true;
}

bool LinkWatch::reconnected()
{
    bool was = fresh_;
    fresh_ = false;
    return was;
}

void LinkWatch::answered(std::int64_t nowMs)
{
    // Returning here keeps upSinceMs_ at the first answer of this connection; failed() measures
    // from it how long the link worked.
    if (state_ == State::Up) return;
    log(everUp_ ? "link back" : "link up");
    state_ = State::Up;
    everUp_ = true;
    upSinceMs_ = nowMs;
}

void LinkWatch::failed(std::int64_t nowMs, const char* why)
{
    link_.close();
    // Only a link that worked for a while starts again at the shortest
    // wait: one that answers once and fails at once backs off like one
    // that never answers.
    if (state_ == State::Up && nowMs - upSinceMs_ >= kLastRetryMs) backOffMs_ = kFirstRetryMs;
    if (state_ == State::Up) log(std::string("link lost: ") + why + ", trying again");
    if (state_ == State::Unknown) log(std::string("not answering: ") + why + ", trying again");
    // Set after the tests above, which need the state from before the failure. Further failures
    // find Down and log nothing.
    state_ = State::Down;
    // Uses the present wait and doubles it afterwards: failures in a row wait 1000, 2000, 4000,
    // 8000 and then 10000 ms.
    retryAt_ = nowMs + backOffMs_;
    backOffMs_ = std::min(backOffMs_ * 2, kLastRetryMs);
}

RotctldRotor::RotctldRotor(platform::LineLink& link, DriverLog log)
    : link_(link), watch_(link, "rotctld", std::move(log))
{
}

void RotctldRotor::drive(double azimuth, double elevation, std::int64_t)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeated target is not a new wish and causes no traffic. After stop() driving_ is false,
    // so the same target counts as new again.
    if (driving_ && azimuth == targetAzimuth_ && elevation == targetElevation_) return;
    targetAzimuth_ = azimuth;
    targetElevation_ = elevation;
    driving_ = true;
    stopAsked_ = false;
    // Runs the wake function with mutex_ held, so that function must not call drive(), stop() or
    // reading().
    wishLeft();
}

void RotctldRotor::stop(std::int64_t)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a drive before it, or when already stopped, there is nothing to send. A stop that
    // overtakes an unsent target replaces it, and the daemon sees only "S".
    if (!driving_) return;
    driving_ = false;
    stopAsked_ = true;
    wishLeft();
}

RotorReading RotctldRotor::reading() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    RotorReading reading;
    reading.azimuth = azimuth_;
    reading.elevation = elevation_;
    // Motion is worked out from the last polled position and the target; the daemon is not asked
    // whether the rotor moves.
    if (driving_) {
        reading.azimuthMotion = axisMotion(azimuth_, targetAzimuth_, kRotorTolerance);
        reading.elevationMotion = axisMotion(elevation_, targetElevation_, kRotorTolerance);
    }
    reading.linkUp = linkUp_;
    return reading;
}

// The latest wish, when not yet sent on this connection. False when the
// link failed.
// The link's state for the callers changes before the log says so.
void RotctldRotor::linkAnswered(std::int64_t nowMs)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        linkUp_ = true;
    }
    watch_.answered(nowMs);
}

void RotctldRotor::linkFailed(std::int64_t nowMs, const char* why)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        linkUp_ = false;
    }
    watch_.failed(nowMs, why);
}

// Takes the command and its serial under one lock, then waits for the daemon with the lock
// released, so that callers are not held up. If wish 6 arrives while 5 is being sent, sentSerial_
// becomes 5 and the next round sends 6.
bool RotctldRotor::sendWish(std::int64_t nowMs)
{
    char line[64] = "";
    std::uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        serial = wishSerial_;
        if (serial == sentSerial_ || (!driving_ && !stopAsked_)) return true;
        if (driving_)
            std::snprintf(line, sizeof line, "P %.1f %.1f", targetAzimuth_, targetElevation_);
        else
            std::snprintf(line, sizeof line, "S");
    }
    std::vector<std::string> answer;
    if (!link_.ask(line, 1, answer)) {
        linkFailed(nowMs, "no answer in time");
        return false;
    }
    if (!resultLine(answer)) {
        linkFailed(nowMs, "an answer that is not rotctld's");
        return false;
    }
    // Taken, or refused by the rotator: either way not sent again. The link
    // counts as up only once it gives a position.
    sentSerial_ = serial;
    return true;
}

bool RotctldRotor::poll(std::int64_t nowMs)
{
    std::vector<std::string> answer;
    double azimuth = 0, elevation = 0;
    if (!link_.ask("p", 2, answer)) {
        linkFailed(nowMs, "no answer in time");
        return false;
    }
    // The size is tested first, since the two parses index into the answer. They fill locals, so a
    // bad answer leaves the last known position standing.
    if (answer.size() != 2 || !parseDegrees(answer[0], azimuth) || !parseDegrees(answer[1], elevation)) {
        linkFailed(nowMs, "an answer that is not a position");
        return false;
    }
    linkAnswered(nowMs);
    std::lock_guard<std::mutex> lock(mutex_);
    azimuth_ = azimuth;
    elevation_ = elevation;
    return true;
}

std::int64_t RotctldRotor::work(std::int64_t nowMs)
{
    bool ok = watch_.connect(nowMs);
    if (ok && watch_.reconnected()) {
        sentSerial_ = 0;  // what was asked while it was away goes out now
        // Makes the poll due in this same round; its answer is what marks the link as up.
        nextPoll_ = nowMs;
    }
    ok = ok && sendWish(nowMs);
    if (ok && nowMs >= nextPoll_) {
        // Counted from now, not from the missed time, so a late round is not followed by a burst
        // of polls. A poll at 1000 sets 1250; a wish that wakes the thread at 1100 is sent without
        // a poll, and 150 is returned.
        nextPoll_ = nowMs + kRotorPollMs;
        ok = poll(nowMs);
    }
    if (!ok) {
        // Also covers a round that failed to connect, or is still backing off, where linkFailed()
        // was not called.
        std::lock_guard<std::mutex> lock(mutex_);
        linkUp_ = false;
    }
    if (!ok) return std::max<std::int64_t>(watch_.msToRetry(nowMs), 1);
    return std::max<std::int64_t>(nextPoll_ - nowMs, 1);
}

RigctldRadio::RigctldRadio(platform::LineLink& link, DriverLog log)
    : link_(link), watch_(link, "rigctld", std::move(log))
{
}

void RigctldRadio::tune(std::int64_t downlinkHz, std::int64_t uplinkHz)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The serial test lets the first call through even when both frequencies are 0, the values the
    // fields start with.
    if (wishSerial_ != 0 && downlinkHz == downlinkHz_ && uplinkHz == uplinkHz_) return;
    downlinkHz_ = downlinkHz;
    uplinkHz_ = uplinkHz;
    wishLeft();
}

bool RigctldRadio::ask(const std::string& line, std::int64_t nowMs)
{
    std::vector<std::string> answer;
    if (!link_.ask(line, 1, answer)) {
        watch_.failed(nowMs, "no answer in time");
        return false;
    }
    if (!resultLine(answer)) {
        watch_.failed(nowMs, "an answer that is not rigctld's");
        return false;
    }
    // Here a result line is enough to count as up, unlike the rotor, which needs a position.
    watch_.answered(nowMs);
    return true;
}

std::int64_t RigctldRadio::work(std::int64_t nowMs)
{
    std::int64_t down = 0, up = 0;
    std::uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        down = downlinkHz_;
        up = uplinkHz_;
        serial = wishSerial_;
    }
    // With nothing new to send the link is neither opened nor checked, so a lost connection shows
    // at the next wish.
    if (serial == sentSerial_) return kIdleRoundMs;
    if (!watch_.connect(nowMs)) return std::max<std::int64_t>(watch_.msToRetry(nowMs), 1);
    if (watch_.reconnected()) splitSet_ = false;
    bool ok = ask("F " + std::to_string(down), nowMs);
    // Split is switched on once per connection and before "I", which sets the split frequency.
    if (ok && up > 0 && !splitSet_) ok = splitSet_ = ask("S 1 VFOB", nowMs);
    if (ok && up > 0) ok = ask("I " + std::to_string(up), nowMs);
    if (!ok) return std::max<std::int64_t>(watch_.msToRetry(nowMs), 1);
    // Reached only when every command got its result line. After a failure halfway the whole wish
    // is sent again, with the newest frequencies.
    sentSerial_ = serial;
    return kIdleRoundMs;
}

}  // namespace quorvel::tracking
