// Nebult, the message monitor: lists the messages for a callsign from PB's
// directory files. Exit code 1 without a callsign, else 0.
#include <string>
#include <vector>

#include "newmail/message_monitor.h"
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
    return quorvel::newmail::runMessageMonitor(arguments, host);
}
