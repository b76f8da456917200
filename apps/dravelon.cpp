// Dravelon, the pass launcher started from track.bat: runs PG and prepares
// spb.bat for PB. Exit code 0 when spb.bat is to be called, 1 when not.
#include <string>
#include <vector>

#include "launcher/pass_launcher.h"
#include "platform/direct_commands.h"
#include "platform/plain_console.h"
#include "platform/system_clock.h"

int main(int argc, char** argv)
{
    using namespace quorvel::platform;
    PlainConsole console;
    PlainKeyboard keyboard;
    SystemClock clock;
    TerminalBell speaker;
    DirectCommands commands;  // TEMPORARY: the command interpreter replaces it
    CompanionHost host{console, keyboard, clock, speaker, commands};
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return quorvel::launcher::runPassLauncher(arguments, host);
}
