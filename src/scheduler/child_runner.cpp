// The child program runner; see child_runner.h.
#include "scheduler/child_runner.h"

#include <cfenv>
#include <cstdio>

#include "console/notices.h"
#include "platform/child_process.h"
#include "saver/screen_saver.h"

namespace quorvel::scheduler {

namespace {

// A child sharing the process (the built-in interpreter) may leave the
// floating-point environment changed; the orbit code expects the default.
void resetFloatingPoint() { std::fesetenv(FE_DFL_ENV); }

// The swapType 16 way: Quorvel stays in memory, and a failure of the child is not reported to
// runCommand.
void runWithoutSwapping(platform::Host& host, std::string_view text)
{
    console::closeBox(host, 0, 7);
    if (text.find_first_not_of(" \t") == std::string_view::npos) return;  // no interpreter is started for nothing
    // The child needs the terminal to itself, so the display is released just before it and
    // reclaimed just after; nothing may be drawn in between.
    host.screen.releaseDisplay();
    platform::runThroughInterpreter(host.commands, text);  // its result is not looked at
    host.screen.reclaimDisplay();
}

}  // namespace

void setUpChildRuns(ChildRunner& runner, const Config& config)
{
    // The swap media are set up once from this value, so takeConfigChanges leaves it alone;
    // otherwise the runner and the media could disagree.
    runner.settings.swapType = config.swapType;
    swap::setUpSwapping(runner.swap, config.swapType);
    takeConfigChanges(runner, config);
}

void takeConfigChanges(ChildRunner& runner, const Config& config)
{
    runner.settings.swapEnvironmentSize = config.swapEnvironmentSize;
}

std::string childCommandLine(int swapEnvironmentSize, std::string_view text)
{
    // With size 512 and the text "track.bat" the line becomes "command /e:512 /c track.bat";
    // without a text it stays "command /e:512", which has nothing to carry out and so stays
    // interactive.
    if (swapEnvironmentSize == 0) return std::string(text);
    char line[32];
    std::snprintf(line, sizeof line, "command /e:%d", swapEnvironmentSize);
    return text.empty() ? std::string(line) : std::string(line) + " /c " + std::string(text);
}

// The result tells only how the swapped run went: without swapping it is 0 whatever the child did.
int runCommand(ChildRunner& runner, std::string_view text)
{
    platform::Host& host = runner.host;
    if (runner.saver) runner.saver->stop();
    int result = 0;
    if (runner.settings.swapType == kNoSwapping) {
        runWithoutSwapping(host, text);
    } else {
        std::string line = childCommandLine(runner.settings.swapEnvironmentSize, text);
        // The progress routine below shows the notice in Quorvel's own box instead.
        swap::setSwapMessages(runner.swap, false);
        console::closeBox(host, 0, 7);
        auto progress = [&](int phase, const swap::SwapState& state) {
            showSwapProgress(host, runner.style, phase, state);
        };
        result = swap::runSwapped(runner.swap, host, line, true, progress, kSwapFileName);
        if (result != 0) {
            char message[120];
            std::snprintf(message, sizeof message,
                          "Error: %d.\r\nChange swapType in QUORVEL.CFG, not swapping program\r\nmemory.", result);
            showError(host, runner.style, message, console::kMessageTimed);
        }
    }
    // Done on both paths and after a failed swap too, before any caller can compute again.
    resetFloatingPoint();
    return result;
}

void prepareForChild(ChildRunner& runner)
{
    // Taken before the child starts, as a child may change the current folder; returnFromChild
    // goes back to it.
    runner.rememberedFolder = platform::currentDirectory();
    runner.host.screen.setTextColor(7);
    runner.host.screen.setTextBackground(0);
    runner.host.screen.clearWindow();
}

void returnFromChild(ChildRunner& runner)
{
    platform::Host& host = runner.host;
    if (!runner.rememberedFolder.empty()) platform::changeDirectory(runner.rememberedFolder);
    console::closeBox(host, runner.style.backgroundColor, 7);
    host.screen.setTextBackground(runner.style.backgroundColor);
    // Runs after the folder is restored and before the clearing, so anything it leaves on the
    // screen is wiped in the main screen's background.
    if (runner.afterChild) runner.afterChild();
    host.screen.clearWindow();
}

int runFromMainScreen(ChildRunner& runner, std::string_view text, std::string_view greeting)
{
    prepareForChild(runner);
    if (!greeting.empty()) runner.host.screen.write(greeting);
    int result = runCommand(runner, text);
    returnFromChild(runner);
    return result;
}

void showSwapProgress(platform::Host& host, const console::ConsoleStyle& style, int phase, const swap::SwapState& state)
{
    // Other phases show nothing.
    if (phase != swap::kPhaseSwappedOut) return;
    char notice[80];
    std::snprintf(notice, sizeof notice, "%ld bytes swapped to %s", static_cast<long>(state.size),
                  swap::mediumName(state.chosen));
    console::messageBox(host, style, notice, console::kMessageStays, 1, 14, 0);
    console::waitForKey(host, 1000);
    // Grey text, a visible cursor and an empty window are what the child should find, not the
    // notice's colours.
    host.screen.setTextColor(7);
    host.screen.setCursorVisible(true);
    host.screen.clearWindow();
}

}  // namespace quorvel::scheduler
