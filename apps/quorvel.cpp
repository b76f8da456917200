// Quorvel, the unattended pass scheduler: builds the real Host on the
// terminal and runs the scheduler.
#include "platform/command_interpreter.h"
#include "platform/dos_paths.h"
#include "platform/terminal_host.h"
#include "scheduler/startup.h"

int main(int argc, char** argv)
{
    using namespace quorvel;
    platform::anchorDriveCHere();  // before start-up moves to the program's folder
    platform::CommandInterpreter commands;
    platform::TerminalHost terminal(commands);
    platform::Host host = terminal.host();
    return scheduler::runQuorvel(host, scheduler::readCommandLine(argc, argv));
}
