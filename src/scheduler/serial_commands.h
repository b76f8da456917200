// The program's calls into the serial devices: the TrakBox keys (h, w, z,
// Ctrl-L), the terminal keys (t, Ctrl-T), the element upload at start-up,
// the TrakBox clock at a pass's exit, TrakBox tracking at the hand-over and
// the TrakBox's stop and park at start. While any of them runs the main
// loop does not: no pass starts.
#pragma once

#include <string_view>

#include "scheduler/key_commands.h"
#include "scheduler/station.h"

namespace quorvel::scheduler {

CommandResult trakBoxTimeCommand(CommandContext& context, int key);     // h
CommandResult trakBoxStationCommand(CommandContext& context, int key);  // w
CommandResult trakBoxKepsCommand(CommandContext& context, int key);     // z
CommandResult trakBoxTrackCommand(CommandContext& context, int key);    // Ctrl-L
CommandResult terminalCommand(CommandContext& context, int key);        // t, and Ctrl-T on the TrakBox port

// Start-up: the element file sent to the TrakBox when tbAutoKepUpdate is set
// and the file in use is not the one quorvel2.dat recorded.
void trakBoxKepsAtStart(Station& station);
// The exit clock upkeep's TrakBox part (tbupdateClockOnExit).
void trakBoxClockOnExit(Station& station);
// Hand-over: TrakBox tracking of the satellite (tbTrackOnExit).
void trakBoxTrackOnExit(Station& station, std::string_view satellite);
// The TrakBox part of parking at start: stopTBAtStart, then parkTBAtStart
// with parkAzimuth, parkElevation and tbParkSeconds.
void trakBoxAtStart(Station& station);

}  // namespace quorvel::scheduler
