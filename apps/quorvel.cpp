// Quorvel, the unattended pass scheduler: builds the real Host on the
// terminal and runs the scheduler.
#include <string>

#include "platform/commands.h"
#include "platform/terminal_host.h"
#include "scheduler/startup.h"

namespace {

// Stand-in until the command interpreter lands, to be replaced by it:
// nothing can be started.
class NoCommands : public quorvel::platform::Commands {
public:
    int run(const std::string&) override { return -1; }
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace quorvel;
    NoCommands commands;
    platform::TerminalHost terminal(commands);
    platform::Host host = terminal.host();
    return scheduler::runQuorvel(host, scheduler::readCommandLine(argc, argv));
}
