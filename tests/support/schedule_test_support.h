// Helpers for the schedule tests: a time zone for one test, local instants,
// passes, DOS file commands acted out on the scratch folder, and a keyboard
// that keeps the text of every box that waits.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/civil_time.h"
#include "station/pass_list.h"
#include "support/fakes.h"

namespace quorvel::testing {

// Sets TZ for the test's lifetime; UTC again afterwards.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        platform::reloadTimeZone();
    }
    ~ZoneGuard()
    {
        ::setenv("TZ", "UTC", 1);
        platform::reloadTimeZone();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;
};

inline std::int32_t localInstant(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return platform::fromLocalBreakdown(t);
}

inline scheduler::PassRecord makePass(const std::string& name, std::int32_t aos, std::int32_t durationSeconds,
                                      int maxElevation = 30, int priority = 1, std::int32_t abortTime = -1)
{
    scheduler::PassRecord pass;
    pass.name = name;
    pass.aos = aos;
    pass.los = aos + durationSeconds;
    pass.maxTime = aos + durationSeconds / 2;
    pass.maxElevation = static_cast<std::int16_t>(maxElevation);
    pass.priority = static_cast<std::uint8_t>(priority);
    pass.abortTime = abortTime;
    pass.abortFromFile = abortTime != -1;
    return pass;
}

// A keyboard without keys that keeps the screen text whenever a box waits
// (timed boxes time out; a box that needs a key gets a blank).
class BoxWatcher : public platform::Keyboard {
public:
    BoxWatcher(FakeClock& clock, platform::Screen& screen) : clock_(clock), screen_(screen) {}
    bool keyAvailable() override { return false; }
    int readKey() override { return ' '; }
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        shown.push_back(screenText(screen_));
        clock_.advanceMs(timeoutMs);
        return false;
    }
    bool anyShown(const std::string& part) const
    {
        for (const std::string& text : shown)
            if (text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> shown;

private:
    FakeClock& clock_;
    platform::Screen& screen_;
};

// A fake host whose keyboard is a BoxWatcher.
struct WatchedHost {
    explicit WatchedHost(std::int32_t start = 1700000000) : clock(start), speaker(clock), watcher(clock, screen) {}
    FakeClock clock;
    HeadlessScreen screen;
    RecordingSpeaker speaker;
    RecordingCommands commands;
    BoxWatcher watcher;
    platform::Host host() { return platform::Host{screen, watcher, clock, speaker, commands}; }
};

}  // namespace quorvel::testing
