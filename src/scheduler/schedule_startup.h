// The schedule's part of the program's start-up, in order: the "Last:" text
// and the console state, the pass file (with generation when too few passes
// were loaded), the end of the program when there are none, the priority
// file, and a file without the program's header rewritten with one.
#pragma once

#include <string>

#include "console/toolkit.h"
#include "host/host.h"
#include "scheduler/pass_generation.h"
#include "station/config.h"
#include "station/console_state.h"
#include "station/fatal.h"
#include "station/pass_list.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

// What the schedule's start-up leaves for the main screen and loop.
struct ScheduleAtStart {
    PassList list;
    PriorityTable priorities;
    ConsoleState consoleState;  // restored from quorvel3.dat; style.soundMuted follows it
    std::string lastRunText;    // "Last:" line of the command page
};

// Nothing, or the Fatal that ends the program (after the boxes that explain
// it). generation is the program's GenerationAtStart (checks give a fake).
MaybeFatal loadScheduleAtStart(platform::Host& host, console::ConsoleStyle& style, const Config& config, char suffix,
                               StartUpGeneration& generation, ScheduleAtStart& schedule);

}  // namespace quorvel::scheduler
