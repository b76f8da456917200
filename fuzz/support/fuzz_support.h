// What every fuzz target shares: a headless host whose clock moves only when
// the code sleeps, a scratch folder that is the current directory for the
// whole run, and the fuzz input put there as a station file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/null_host.h"
#include "textmode/screen.h"

namespace quorvel::fuzzing {

// 2023-11-14 22:13:20 UTC, a fixed "now" so every input runs alike.
inline constexpr std::int32_t kFuzzNow = 1700000000;

// A clock that stands still except while the code sleeps: timed boxes end,
// and nothing waits on the wall clock.
class SleepingClock : public platform::Clock {
public:
    std::int32_t now() override { return static_cast<std::int32_t>(ms_ / 1000); }
    std::int64_t milliseconds() override { return ms_; }
    void sleepMs(int ms) override { ms_ += ms > 0 ? ms : 0; }
    int setTime(std::int32_t, std::string*) override { return 1; }

private:
    std::int64_t ms_ = static_cast<std::int64_t>(kFuzzNow) * 1000;
};

// The in-memory screen, no keys (every wait for a key ends at once with
// Escape), a silent speaker and no programs.
struct FuzzHost {
    platform::Screen screen;
    platform::NoKeyboard keyboard;
    SleepingClock clock;
    platform::SilentSpeaker speaker;
    platform::NoCommands commands;
    platform::Host host() { return platform::Host{screen, keyboard, clock, speaker, commands}; }
};

// The scratch folder is the current directory while one input runs; the
// folder the run started in is current again afterwards, for libFuzzer's
// own relative paths (corpus, artifacts).
class ScratchVisit {
public:
    // A fresh temporary folder is made once per process, with an empty PATH
    // and no drive mappings, so a reader sees only the files a target puts
    // there. With clear, what the previous input left there goes first.
    explicit ScratchVisit(bool clear = false);
    ~ScratchVisit();
    ScratchVisit(const ScratchVisit&) = delete;
    ScratchVisit& operator=(const ScratchVisit&) = delete;
};
// Writes the bytes exactly as given under name in the scratch folder.
void writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
void writeScratchFile(const std::string& name, std::string_view bytes);

// The input split at its first zero byte (or newline when it has none):
// targets that take two texts, such as a pattern and a name.
struct TwoTexts {
    std::string_view first, second;
};
TwoTexts splitInput(const std::uint8_t* data, std::size_t size);

}  // namespace quorvel::fuzzing

namespace quorvel::fuzzing {

// For inputs that may name any file or program (batch files), before the
// first ScratchVisit: the current directory becomes the root of the
// process's file system (chroot, in a user namespace of its own when not
// run as root), with "/scratch" as the scratch folder and an empty
// environment, so nothing outside can be read, deleted or started. Once per
// process; aborts when no jail can be made. libFuzzer's paths must then be
// relative to that directory.
void enterJail();

}  // namespace quorvel::fuzzing
