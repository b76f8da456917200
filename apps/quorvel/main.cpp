// Quorvel, the unattended pass scheduler: builds the real Host on the
// terminal and runs the scheduler.
#include "dos/command_interpreter.h"
#include "platform/dos_paths.h"
#include "platform/hardware_clock.h"
#include "platform/terminal_host.h"
#include "scheduler/startup.h"
#include "scheduler/track_batch.h"

int main(int argc, char** argv)
{
    using namespace quorvel;
    platform::anchorDriveCHere();  // before start-up moves to the program's folder
    platform::CommandInterpreter commands;
    // Ended for want of a terminal, Quorvel still leaves the pause in
    // track.bat, as every fatal end does, so a station loop stops there.
    platform::TerminalHost terminal(commands, [] { scheduler::writeExitBatch(); });
    platform::Host host = terminal.host();
    platform::RtcHardwareClock hardwareClock(host.clock);
    return scheduler::runQuorvel(host, hardwareClock, scheduler::readCommandLine(argc, argv), &terminal.graphics);
}
