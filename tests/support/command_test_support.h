// A station on fake hardware for the command tests: scripted keys, a
// keyboard that keeps the screen whenever a box waits or a key is read,
// commands recorded instead of run, a scratch folder as current directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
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

// Drives scheduler::handleKey against a Station built on a fake screen, keyboard, clock, speaker
// and command runner. A test queues the keys a command will ask for, calls press(), then looks at
// the shots, the recorded command lines or fatalMessage. While the command runs, its waits and key
// reads pass through SnapshotKeyboard, which stores the screen before handing over to the script.
// Work that goes through CommandParts lands in the std::function hooks the test has set.
inline constexpr std::int32_t kCommandTestStart = 1700000000;  // 2023-11-14 22:13:20 UTC

class SnapshotKeyboard : public ScriptedKeyboard {
public:
    SnapshotKeyboard(FakeClock& clock, platform::Screen& screen) : ScriptedKeyboard(clock), screen_(screen) {}
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        // Taken before the base call, which may advance the clock and so run onAdvance; the shot
        // holds the screen as it stood when the wait began.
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
        // Looks through all the shots still held, not just the latest, so text from a box long
        // gone counts. Each row ends in a line feed, so text running over two rows is not found.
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

// The commands' parts with what each test gives them; a part a test leaves
// alone does nothing.
class FakeCommandParts final : public scheduler::CommandParts {
public:
    scheduler::MaybeFatal generatePasses(scheduler::Station& station, int choice) override
    {
        // Calling an empty std::function throws std::bad_function_call, so each hook is tested
        // first; an unset one answers nullopt here and 0 in assignAbortTimes.
        return onGenerate ? onGenerate(station, choice) : std::nullopt;
    }
    void listPassPath(scheduler::Station& station, int passIndex, int stepSeconds, bool toPrinter) override
    {
        if (onListPath) onListPath(station, passIndex, stepSeconds, toPrinter);
    }
    int assignAbortTimes(scheduler::PassList& list, const scheduler::PriorityTable& table, int first, int end,
                         int lookahead, int abortMin, int abortElevationMin, bool reset) override
    {
        return onAbortTimes ? onAbortTimes(list, table, first, end, lookahead, abortMin, abortElevationMin, reset) : 0;
    }
    void refreshSatelliteWindow(scheduler::Station&) override {}

    std::function<scheduler::MaybeFatal(scheduler::Station&, int choice)> onGenerate;
    std::function<void(scheduler::Station&, int passIndex, int stepSeconds, bool toPrinter)> onListPath;
    std::function<int(scheduler::PassList&, const scheduler::PriorityTable&, int first, int end, int lookahead,
                      int abortMin, int abortElevationMin, bool reset)>
        onAbortTimes;
};

class CommandFixture : public ::testing::Test {
protected:
    // The body runs once the members are built, so runner already exists; a test can still choose
    // another swapType before its first press().
    CommandFixture() { runner.settings.swapType = scheduler::kNoSwapping; }

    // The command's result; a fatal error's message is kept in fatalMessage.
    scheduler::OrFatal<scheduler::LoopExit> press(int key)
    {
        scheduler::OrFatal<scheduler::LoopExit> result = scheduler::handleKey(context, key);
        // A later press that succeeds leaves the earlier message standing, so the returned result,
        // not this string, tells whether the latest press failed.
        if (result.isFatal()) fatalMessage = result.fatal().message;
        return result;
    }
    std::string row(int r) const { return screen.rowText(r, 1, 26); }

    ScratchDir dir;
    // Unset before runner is built and put back after it is gone, so a COMSPEC in the tester's own
    // environment does not reach the commands.
    ScopedEnv comspec{"COMSPEC", std::nullopt};
    // Members are built in this order and destroyed in reverse, and later ones are given
    // references to earlier ones: clock before keyboard and speaker, those before host, host
    // before station, station and swapState before runner. Keep the order when adding a member.
    FakeClock clock{kCommandTestStart};
    HeadlessScreen screen;
    SnapshotKeyboard keyboard{clock, screen};
    RecordingSpeaker speaker{clock};
    RecordingCommands commands;
    platform::Host host{screen, keyboard, clock, speaker, commands};
    scheduler::Station station{host};
    swap::SwapState swapState;
    scheduler::ChildRunner runner{host, station.style, swapState, {}, {}, nullptr, &station.saver};
    FakeCommandParts parts;
    scheduler::CommandContext context{station, runner, parts};
    std::string fatalMessage;
};

}  // namespace quorvel::testing
