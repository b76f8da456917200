// The main loop: waits for the next pass while it keeps the screen live,
// decides when a pass starts or is passed by, offers the idle task and the
// daily batch, hands keys to the commands, and leaves the loop to hand a
// pass (or the idle task) over through track.bat.
#pragma once

#include <cstdint>
#include <string>

#include "scheduler/station.h"
#include "screens/pass_window.h"

namespace quorvel::scheduler {

// What the loop asks of the rest of the program: the commands, the panel,
// the alarm, the satellite window and the reloads after a child run. The
// program's own is ProgramParts (program.h); the loop tests put a fake in
// its place.
class LoopParts {
public:
    virtual ~LoopParts() = default;
    virtual LoopExit handleKey(Station& station, LoopState& loop, int key) = 0;
    virtual void drawCommandPage(Station& station, int step) = 0;  // step +1, -1, or 0 in place
    virtual void drawStatusLines(Station& station, const std::string& countdown) = 0;
    virtual bool soundAlarm(Station& station) = 0;                             // true when a key stopped it
    virtual bool drawSatelliteWindow(Station& station, bool reloadState) = 0;  // true when a key was typed
    virtual void saveWindowState(Station& station) = 0;
    virtual void reloadElementSets(Station& station) = 0;   // forced, after a child run
    virtual void generateAfterChild(Station& station) = 0;  // too few passes: priority file read, passes added
    virtual void updateNextEvent(Station&) {}               // one satellite's next event time, while the saver shows
};

// The whole main screen with the loop's parts, cleared first when asked.
void redrawMain(Station& station, LoopParts& parts, bool clearFirst);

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
Watched watchPasses(Station& station, LoopState& loop, LoopParts& parts);

// After start-up and after every child run: the pass prompt for a pass
// already due, else the antennas are parked and the screen redrawn.
void startOfRun(Station& station, LoopState& loop, LoopParts& parts);

// Runs the loop until the program ends; returns with station.end set.
void runMainLoop(Station& station, LoopState& loop, LoopParts& parts);

}  // namespace quorvel::scheduler
