// The one way Quorvel runs a child program (the editor, the shell, user
// commands, track.bat, the daily batch):
// through swap and execute unless swapType is 16, with the terminal handed
// to the child and taken back, and, around a run from the main screen, the
// current folder remembered and restored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"
#include "saver/screen_saver.h"
#include "station/config.h"
#include "swap/swap_execute.h"

namespace quorvel::scheduler {

inline constexpr const char* kSwapFileName = "quorvel.swp";
inline constexpr int kNoSwapping = 16;  // swapType value: children run with Quorvel in memory

// A caller's way of running a child program (runCommand, with or without
// prepareForChild and returnFromChild around it); the answer is runCommand's.
using ChildRun = std::function<int(std::string_view command)>;

struct ChildRunSettings {
    int swapType = 3;             // as read at start-up; a later configuration reading does not change it
    int swapEnvironmentSize = 0;  // bytes asked with "command /e:%d"; 0 runs the text itself
};

struct ChildRunner {
    platform::Host& host;
    const console::ConsoleStyle& style;  // its backgroundColor is restored by returnFromChild
    swap::SwapState& swap;
    ChildRunSettings settings;
    std::string rememberedFolder;  // kept by prepareForChild; empty when none
    // After each child: the resident drivers looked for again (a child may load or remove them).
    std::function<void()> afterChild = nullptr;
    saver::ScreenSaver* saver = nullptr;  // taken off the screen before every child; none: no saver
};

// Start-up: the swap media allowed by swapType (taken here, once per run) and
// the runner's settings from the configuration.
void setUpChildRuns(ChildRunner& runner, const Config& config);
// After the configuration is read again: the environment size follows it,
// swapType keeps its start-up value.
void takeConfigChanges(ChildRunner& runner, const Config& config);

// The line handed to the swapped run: "command /e:%d", with " /c " and the
// text when the text is not empty; the text itself when the size is 0.
std::string childCommandLine(int swapEnvironmentSize, std::string_view text);

// Runs one child (the screen saver taken down first) and returns when it
// has ended: 0, or the swap result that
// was shown in the error box. An empty text starts an interactive command
// interpreter (left with exit) when swapping; with swapType 16 it runs nothing.
int runCommand(ChildRunner& runner, std::string_view text);
void prepareForChild(ChildRunner& runner);
void returnFromChild(ChildRunner& runner);
// runCommand between prepareForChild and returnFromChild: a child run from
// the main screen. A greeting that is not empty is written on the cleared
// screen before the child starts.
int runFromMainScreen(ChildRunner& runner, std::string_view text, std::string_view greeting = {});

// The progress routine: the swapped-bytes notice in phase 1.
void showSwapProgress(platform::Host& host, const console::ConsoleStyle& style, int phase,
                      const swap::SwapState& state);

}  // namespace quorvel::scheduler
