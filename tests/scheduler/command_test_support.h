// A station on fake hardware for the command tests: scripted keys, a
// keyboard that keeps the screen whenever a box waits or a key is read,
// commands recorded instead of run, a scratch folder as current directory.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scheduler/child_runner.h"
#include "scheduler/key_commands.h"
#include "scheduler/station.h"
#include "support/child_scripts.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::testing {

inline constexpr std::int32_t kCommandTestStart = 1700000000;  // 2023-11-14 22:13:20 UTC

class SnapshotKeyboard : public ScriptedKeyboard {
public:
    SnapshotKeyboard(FakeClock& clock, platform::Screen& screen) : ScriptedKeyboard(clock), screen_(screen) {}
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        snap();
        return ScriptedKeyboard::waitForKeyOrTimeout(timeoutMs);
    }
    int readKey() override
    {
        snap();
        return ScriptedKeyboard::readKey();
    }
    bool shown(const std::string& text) const
    {
        for (const std::string& shot : shots)
            if (shot.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> shots;

private:
    void snap()
    {
        std::string shot;
        for (int row = 1; row <= platform::kScreenRows; ++row) shot += screen_.rowText(row) + "\n";
        shots.push_back(shot);
    }
    platform::Screen& screen_;
};

class CommandFixture : public ::testing::Test {
protected:
    CommandFixture() { runner.settings.swapType = scheduler::kNoSwapping; }

    // The command's result; a fatal error's message is kept in fatalMessage.
    scheduler::OrFatal<scheduler::LoopExit> press(int key)
    {
        scheduler::OrFatal<scheduler::LoopExit> result = scheduler::handleKey(context, key);
        if (result.isFatal()) fatalMessage = result.fatal().message;
        return result;
    }
    std::string row(int r) const { return screen.rowText(r, 1, 26); }

    ScratchDir dir;
    ScopedEnv comspec{"COMSPEC", std::nullopt};
    FakeClock clock{kCommandTestStart};
    HeadlessScreen screen;
    SnapshotKeyboard keyboard{clock, screen};
    RecordingSpeaker speaker{clock};
    RecordingCommands commands;
    platform::Host host{screen, keyboard, clock, speaker, commands};
    scheduler::Station station{host};
    swap::SwapState swapState;
    scheduler::ChildRunner runner{host, station.style, swapState, {}, {}, {}, {}};
    scheduler::CommandContext context{station, runner, {}};
    std::string fatalMessage;
};

}  // namespace quorvel::testing
