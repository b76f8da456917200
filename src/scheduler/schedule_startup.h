// The schedule's part of the program's start-up, in order: the "Last:" text
// and the console state, the pass file (with generation when too few passes
// were loaded), the end of the program when there are none, the priority
// file, and a file without the program's header rewritten with one.
#pragma once

#include <functional>
#include <string>

#include "console/toolkit.h"
#include "host/host.h"
#include "station/console_state.h"
#include "station/pass_list.h"
#include "station/priority_file.h"
#include "station/config.h"

namespace quorvel::scheduler {

// loadScheduleAtStart's result when the program must end through the
// fatal-error exit with the message.
inline constexpr int kScheduleFatal = -1;

// What later parts of the scheduler add to this start-up; an empty one is skipped.
struct ScheduleStartHooks {
    // Adds passes to the list from the element sets for the satellites of
    // the table (just read) and saves the list; called when fewer than
    // sortGenThreshold passes were loaded. False when the pass file could
    // not be written, with fatalMessage set.
    std::function<bool(PassList&, const PriorityTable&, std::string& fatalMessage)> generatePasses;
    // Works out the abort times of a list loaded without the header line,
    // keeping those that came from the file.
    std::function<void(PassList&, const PriorityTable&)> assignAbortTimes;
};

// What the schedule's start-up leaves for the main screen and loop.
struct ScheduleAtStart {
    PassList list;
    PriorityTable priorities;
    ConsoleState consoleState;  // restored from quorvel3.dat; style.soundMuted follows it
    std::string lastRunText;    // "Last:" line of the command page
};

// Returns 0, or kScheduleFatal with fatalMessage set (after the boxes that
// explain it).
int loadScheduleAtStart(platform::Host& host, console::ConsoleStyle& style, const Config& config,
                        char suffix, const ScheduleStartHooks& hooks, ScheduleAtStart& schedule,
                        std::string& fatalMessage);

}  // namespace quorvel::scheduler
