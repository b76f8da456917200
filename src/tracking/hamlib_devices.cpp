#include "tracking/hamlib_devices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quorvel::tracking {

namespace {

bool parseDegrees(const std::string& text, double& value)
{
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool accepted(const std::vector<std::string>& answer)
{
    return !answer.empty() && answer.back().rfind("RPRT 0", 0) == 0;
}

}  // namespace

bool LinkWatch::up(std::int64_t nowMs, bool& justBack)
{
    justBack = false;
    if (link_.connected()) return true;
    if (everTried_ && nowMs < retryAt_) return false;
    everTried_ = true;
    if (!link_.open()) {
        lost(nowMs);
        return false;
    }
    if (log_) log_(std::string(what_) + (wasLost_ ? " link back (" : " link up (") + link_.name() + ")");
    justBack = true;
    wasUp_ = true;
    return true;
}

void LinkWatch::lost(std::int64_t nowMs)
{
    link_.close();
    if (wasUp_ && log_) log_(std::string(what_) + " link lost (" + link_.name() + "), trying again");
    if (!wasUp_ && !wasLost_ && log_) log_(std::string(what_) + " not answering (" + link_.name() + "), trying again");
    wasLost_ = true;
    wasUp_ = false;
    retryAt_ = nowMs + kRetryMs;
}

RotctldRotor::RotctldRotor(platform::LineLink& link, DriverLog log)
    : link_(link), watch_(link, "rotctld", std::move(log))
{
}

void RotctldRotor::drive(double azimuth, double elevation, std::int64_t)
{
    if (!driving_ || azimuth != targetAzimuth_ || elevation != targetElevation_) sendTarget_ = true;
    targetAzimuth_ = azimuth;
    targetElevation_ = elevation;
    driving_ = true;
    sendStop_ = false;
}

void RotctldRotor::stop(std::int64_t)
{
    if (driving_) sendStop_ = true;
    driving_ = false;
    sendTarget_ = false;
}

bool RotctldRotor::send(const std::string& line, std::int64_t nowMs)
{
    std::vector<std::string> answer;
    if (!link_.ask(line, 1, answer)) {
        watch_.lost(nowMs);
        return false;
    }
    return accepted(answer);
}

void RotctldRotor::service(std::int64_t nowMs)
{
    if (nowMs < nextPoll_) return;
    nextPoll_ = nowMs + kRotorPollMs;
    bool justBack = false;
    if (!watch_.up(nowMs, justBack)) return;
    if (justBack && driving_) sendTarget_ = true;  // what was asked while it was away
    if (sendStop_) {
        if (!send("S", nowMs) && !link_.connected()) return;
        sendStop_ = false;
    }
    if (sendTarget_) {
        char line[64];
        std::snprintf(line, sizeof line, "P %.1f %.1f", targetAzimuth_, targetElevation_);
        if (!send(line, nowMs) && !link_.connected()) return;
        sendTarget_ = false;
    }
    std::vector<std::string> answer;
    if (!link_.ask("p", 2, answer)) {
        watch_.lost(nowMs);
        return;
    }
    double azimuth = 0, elevation = 0;
    if (answer.size() == 2 && parseDegrees(answer[0], azimuth) && parseDegrees(answer[1], elevation)) {
        azimuth_ = azimuth;
        elevation_ = elevation;
    }
}

RotorReading RotctldRotor::reading() const
{
    RotorReading reading;
    reading.azimuth = azimuth_;
    reading.elevation = elevation_;
    if (driving_) {
        reading.azimuthMotion = axisMotion(azimuth_, targetAzimuth_, kRotorTolerance);
        reading.elevationMotion = axisMotion(elevation_, targetElevation_, kRotorTolerance);
    }
    reading.linkUp = watch_.wasUp();
    return reading;
}

RigctldRadio::RigctldRadio(platform::LineLink& link, DriverLog log, std::function<std::int64_t()> nowMs)
    : link_(link), watch_(link, "rigctld", std::move(log)), nowMs_(std::move(nowMs))
{
}

void RigctldRadio::tune(std::int64_t downlinkHz, std::int64_t uplinkHz)
{
    std::int64_t now = nowMs_();
    bool justBack = false;
    if (!watch_.up(now, justBack)) return;
    if (justBack) splitSet_ = false;
    std::vector<std::string> answer;
    auto ask = [&](const std::string& line) {
        if (link_.ask(line, 1, answer)) return true;
        watch_.lost(now);
        return false;
    };
    if (!ask("F " + std::to_string(downlinkHz))) return;
    if (uplinkHz <= 0) return;
    if (!splitSet_) {
        if (!ask("S 1 VFOB")) return;
        splitSet_ = true;
    }
    ask("I " + std::to_string(uplinkHz));
}

}  // namespace quorvel::tracking
