// Host parts for programs and measurements that never show the console: no
// key ever comes, the speaker is silent and nothing can be started.
#pragma once

#include <cstdint>
#include <string>

#include "host/clock.h"
#include "host/commands.h"
#include "host/keyboard.h"
#include "host/speaker.h"

namespace quorvel::platform {

// A clock that stands where it is set; sleeping takes no time.
class StoppedClock : public Clock {
public:
    explicit StoppedClock(std::int32_t start) : seconds(start) {}
    std::int32_t now() override { return seconds; }
    std::int64_t milliseconds() override { return static_cast<std::int64_t>(seconds) * 1000; }
    void sleepMs(int) override {}
    int setTime(std::int32_t, std::string*) override { return 1; }
    std::int32_t seconds;
};

class NoKeyboard : public Keyboard {
public:
    bool keyAvailable() override { return false; }
    int readKey() override { return key::kEscape; }
    bool waitForKeyOrTimeout(int) override { return false; }
};

class SilentSpeaker : public Speaker {
public:
    void toneOn(int) override {}
    void toneOff() override {}
};

class NoCommands : public Commands {
public:
    int run(const std::string&) override { return -1; }
};

}  // namespace quorvel::platform
