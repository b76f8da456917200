// Quorvel, the unattended pass scheduler: builds the real Host on the
// terminal and runs the scheduler.
#include "platform/commands.h"
#include "platform/host.h"
#include "platform/system_clock.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_screen.h"
#include "platform/terminal_speaker.h"
#include "scheduler/startup.h"

namespace {

// Stand-in until the command interpreter lands: nothing can be started.
// To be replaced by the real interpreter.
class NoCommands : public quorvel::platform::Commands {
public:
    int run(const std::string&) override { return -1; }
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace quorvel;
    platform::TerminalScreen screen;
    screen.open();  // without a terminal the program still runs on the buffer alone
    platform::SystemClock clock;
    platform::TerminalKeyboard keyboard(screen);
    platform::TerminalSpeaker speaker(screen);
    NoCommands commands;
    platform::Host host{screen, keyboard, clock, speaker, commands};
    return scheduler::runQuorvel(host, scheduler::readCommandLine(argc, argv));
}
