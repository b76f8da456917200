// Fakes of the Host for tests: a clock whose sleeps advance simulated time,
// a keyboard that delivers keys at simulated instants, the plain cell buffer
// as the screen, a speaker that records its tones and a command runner that
// records its command lines.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "textmode/screen.h"

namespace quorvel::testing {

class FakeClock : public platform::Clock {
public:
    explicit FakeClock(std::int32_t startSeconds = 1700000000) : ms_(static_cast<std::int64_t>(startSeconds) * 1000) {}
    std::int32_t now() override { return static_cast<std::int32_t>(ms_ / 1000); }
    std::int64_t milliseconds() override { return ms_; }
    void sleepMs(int ms) override { advanceMs(ms > 0 ? ms : 0); }
    int setTime(std::int32_t calendarSeconds, std::string* why) override;
    int speed() const override { return clockSpeed; }

    void advanceMs(std::int64_t ms)
    {
        if (ms > 0)
            advanceTo(ms_ + ms);
        else
            ms_ += ms;
    }
    void advanceTo(std::int64_t ms)
    {
        if (ms <= ms_) return;
        if (onAdvance) onAdvance();
        ms_ = ms;
    }
    void set(std::int32_t seconds) { ms_ = static_cast<std::int64_t>(seconds) * 1000; }

    std::function<void()> onAdvance;     // optional: the world's turn at this instant, before time moves on
    int clockSpeed = 1;                  // what speed() answers (QUORVEL_SPEED)
    int refuseSetTime = 0;               // errno to answer setTime with; 0 accepts
    std::vector<std::int32_t> setTimes;  // every accepted setTime

private:
    std::int64_t ms_;
};

// Keys become available at given simulated instants (ms on the FakeClock's line).
class ScriptedKeyboard : public platform::Keyboard {
public:
    explicit ScriptedKeyboard(FakeClock& clock) : clock_(clock) {}
    void keyAt(std::int64_t ms, int key) { keys_.push_back({ms, key}); }
    void keyAfter(std::int64_t delayMs, int key) { keyAt(clock_.milliseconds() + delayMs, key); }
    void type(const std::string& text);  // every character available now
    void typeKey(int key) { keyAt(clock_.milliseconds(), key); }

    bool keyAvailable() override;
    int readKey() override;  // advances the clock to the next key; none left fails the test
    bool waitForKeyOrTimeout(int timeoutMs) override;
    std::size_t pending() const { return keys_.size(); }

private:
    struct Scripted {
        std::int64_t at;
        int key;
    };
    FakeClock& clock_;
    std::deque<Scripted> keys_;  // in order of entry; each comes no earlier than the one before
};

// The 25 rows of a screen, each ended by a line feed.
std::string screenText(const platform::Screen& screen);

// The cell buffer; what a terminal would have been shown is kept.
class HeadlessScreen : public platform::Screen {
public:
    void present() override;
    void bell() override { ++bells; }
    int bells = 0;
    std::vector<std::string> presented;  // screenText at each present()
    std::function<void()> onPresent;     // optional: looks at the world while the screen is shown
};

class RecordingSpeaker : public platform::Speaker {
public:
    explicit RecordingSpeaker(FakeClock& clock) : clock_(clock) {}
    struct Tone {
        int frequency;
        std::int64_t startMs;
        std::int64_t durationMs;
    };
    void toneOn(int frequencyHz) override;
    void toneOff() override;
    std::vector<Tone> tones;  // closed tones in order
    bool sounding() const { return on_; }

private:
    FakeClock& clock_;
    bool on_ = false;
    int frequency_ = 0;
    std::int64_t since_ = 0;
};

class RecordingCommands : public platform::Commands {
public:
    int run(const std::string& commandLine) override;
    std::vector<std::string> lines;
    int errorlevel = 0;
    std::function<int(const std::string&)> onRun;  // optional: acts and answers instead
};

class FakeDrivers;  // support/fake_drivers.h

// A whole fake Host in one place. Its drivers report no driver on any
// vector until a test loads one (drivers().load, on the same clock).
struct FakeHost {
    explicit FakeHost(std::int32_t startSeconds = 1700000000);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    FakeClock clock;
    ScriptedKeyboard keyboard;
    HeadlessScreen screen;
    RecordingSpeaker speaker;
    RecordingCommands commands;
    FakeDrivers& drivers() { return *drivers_; }
    platform::Host host();

private:
    std::unique_ptr<FakeDrivers> drivers_;
};

}  // namespace quorvel::testing
