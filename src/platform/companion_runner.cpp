// The real host of the companion programs; see companion_runner.h.
#include "platform/companion_runner.h"

#include "dos/command_interpreter.h"
#include "platform/child_process.h"
#include "platform/dos_paths.h"
#include "platform/plain_console.h"
#include "platform/system_clock.h"

namespace quorvel::platform {

int runCompanion(int argc, char** argv, CompanionProgram program)
{
    // Must come first, while the current folder is still the one the program started in.
    anchorDriveCHere();
    PlainConsole console;
    SystemClock clock;
    // The keyboard and childrenOnClock are built from the clock, so it is declared before them
    // and, as a local, destroyed after them.
    PlainKeyboard keyboard(clock.speed());
    ChildrenOnClock childrenOnClock(clock);
    TerminalBell speaker;
    CommandInterpreter commands;
    CompanionHost host{console, keyboard, clock, speaker, commands};
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return program(arguments, host);
}

}  // namespace quorvel::platform
