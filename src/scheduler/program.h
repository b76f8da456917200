// The scheduler put together: the loop's parts and the commands' hooks
// wired to the modules that draw, search and generate, and the start-up
// order after the configuration has been read, ending in the main loop.
#pragma once

#include "scheduler/key_commands.h"
#include "scheduler/main_loop.h"
#include "scheduler/station.h"

namespace quorvel::scheduler {

// What the loop and the commands call, wired to the program's modules.
// Keep it in place once wired: the parts refer to each other.
struct ProgramParts {
    CommandHooks hooks;
    LoopParts loop;
};
void wireProgramParts(ProgramParts& parts, Station& station);

// Start-up from the swap set-up on (the configuration is in station.config
// and the suffix letter in station.suffix), then the main loop. Returns
// with station.end set.
void runStation(Station& station, LoopState& loop, ProgramParts& parts);

}  // namespace quorvel::scheduler
