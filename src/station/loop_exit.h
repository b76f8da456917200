// Why the main loop is left, which is also what track.bat is written for:
// a pass start, a satellite started at once, the idle task, or the pause of
// command x.
#pragma once

namespace quorvel::scheduler {

enum class LoopExit {
    none,         // the loop goes on
    passStart,    // the current pass reached its start point and may run
    trackNow,     // command s: the chosen satellite starts at once
    idleTask,     // the idle task is due, or command j
    exitProgram,  // command x: track.bat holds the pause
};

}  // namespace quorvel::scheduler
