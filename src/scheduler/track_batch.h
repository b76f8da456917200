// track.bat, the one batch file through which every hand-over leaves
// Quorvel: a pass start, a pass started at once by the operator, the idle
// task, and the pause written at command x or when the passes have run out.
// For a Morvane pass it also leaves exitinfo.dat. The outer batch loop (or
// Quorvel, as a child program) runs the file; each line's text is fixed
// because the satellites' batch files, Dravelon and Morvane read it.
#pragma once

#include <cstdint>
#include <string>

#include "console/toolkit.h"
#include "host/host.h"
#include "scheduler/daily_batch.h"
#include "station/config.h"
#include "station/fatal.h"
#include "station/loop_exit.h"
#include "station/pass_list.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

inline constexpr const char* kTrackBatchFileName = "track.bat";

// writeTrackBatch's results besides a Fatal (after the error box).
enum class TrackBatchResult {
    written,
    badRequest,  // a pass or table index out of range; nothing written
};

struct TrackBatchRequest {
    LoopExit kind = LoopExit::exitProgram;  // what the hand-over is for; none writes the pause as well
    int priorityIndex =
        -1;  // passStart, trackNow: the satellite's priority-table entry (-1 with passStart: no program line)
    int idlePass = -1;  // idleTask: nextRunnablePass from the current pass
    int lead = 30;      // seconds before AOS: beforeAOS for passStart and trackNow, the loop's choice for idleTask
};

// Everything a hand-over reads besides the schedule.
struct HandOverContext {
    platform::Host& host;
    const console::ConsoleStyle& style;
    const Config& config;
    char suffix;             // the station's suffix letter, 0 none
    DailyBatchState& daily;  // the idle task may run the daily batch first
    const ChildRun& runChild;
};

// Writes track.bat (and exitinfo.dat for a Morvane pass) for the list's
// current pass: the pass started (passStart), or the pass whose follower
// gives the next start (trackNow, idleTask). A Fatal when track.bat or exitinfo.dat
// cannot be written (the box has been shown).
//
// The next start handed to the pass programs is the following pass's AOS
// less the lead, or 0 when the current pass is the last of the list.
OrFatal<TrackBatchResult> writeTrackBatch(HandOverContext& context, const PassList& list, const PriorityTable& table,
                                          const TrackBatchRequest& request);

// The pause of command x, written without a box by the fatal-error exit so
// that the station loop stops at it instead of running the last hand-over
// again; false when track.bat cannot be written.
bool writeExitBatch();

// The pause written when the passes have run out; false when track.bat
// cannot be written.
bool writeOutOfPassesBatch();

// What every fatal end leaves: the pause of writeExitBatch, or, when even
// that cannot be written (a full disk), no track.bat at all, so that the
// loop never runs the last hand-over again (a removal needs no free space).
// False when the last hand-over is still there (a read-only disk): the
// station loop then goes by the file's age.
bool leaveFatalPause();

}  // namespace quorvel::scheduler
