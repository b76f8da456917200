// The main loop: waits for the next pass while it keeps the screen live,
// decides when a pass starts or is passed by, offers the idle task and the
// daily batch, hands keys to the commands, and leaves the loop to hand a
// pass (or the idle task) over through track.bat.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scheduler/pass_window.h"
#include "scheduler/station.h"

namespace quorvel::scheduler {

// The parts of the screen and the commands that the loop calls, one table
// so that the program wires them once.
struct LoopParts {
    std::function<LoopExit(Station&, LoopState&, int key)> handleKey;
    std::function<void(Station&, int step)> drawCommandPage;         // step +1, -1, or 0 in place
    std::function<void(Station&, const std::string& countdown)> drawStatusLines;
    std::function<int(Station&)> soundAlarm;                         // 1 when a key stopped it
    std::function<bool(Station&, bool reloadState)> drawSatelliteWindow;  // true when a key was typed
    std::function<void(Station&)> drawRotorBox;
    std::function<void(Station&)> saveWindowState;
    std::function<void(Station&)> reloadElementSets;                 // forced, after a child run
    std::function<void(Station&)> generatePasses;                    // priority file read, passes added
};

// The painters of redrawMainScreen made of the loop's parts.
MainScreenPainters mainScreenPainters(Station& station, const LoopParts& parts);
void redrawMain(Station& station, const LoopParts& parts, bool clearFirst);

// The pass prompt (passStart) or idle prompt (any other kind) at the top
// left; the key typed within timeoutMs, or 0.
int offerInterrupt(platform::Host& host, LoopExit kind, int timeoutMs);

// What the waiting loop ended on.
struct Watched {
    LoopExit exit = LoopExit::none;  // none: a key is waiting (or a part took one); idleTask; passStart
    int runCount = 0;                // passStart: the run check's count for the pass
};

// The waiting loop, until a key, the idle task or the current pass's start.
// It returns at once (with none) when the program must end (station.end).
Watched watchPasses(Station& station, LoopState& loop, const LoopParts& parts);

// After start-up and after every child run: the pass prompt for a pass
// already due, else the antennas are parked and the screen redrawn.
void startOfRun(Station& station, LoopState& loop, const LoopParts& parts);

// Runs the loop until the program ends; returns with station.end set.
void runMainLoop(Station& station, LoopState& loop, const LoopParts& parts);

}  // namespace quorvel::scheduler
