// A box that waits for a key on the real terminal, through the same Host and
// toolkit code as Quorvel's own boxes: the subject of idle_cpu.sh.
#include <string>

#include "console/toolkit.h"
#include "platform/commands.h"
#include "platform/terminal_host.h"

namespace {

class NoCommands : public quorvel::platform::Commands {
public:
    int run(const std::string&) override { return -1; }
};

}  // namespace

int main()
{
    using namespace quorvel;
    NoCommands commands;
    platform::TerminalHost terminal(commands);
    platform::Host host = terminal.host();
    host.screen.textMode();
    console::ConsoleStyle style;
    console::messageBox(host, style, "Waiting for a key", console::kMessageWaitKey, 1, 14, 2000);
    return 0;
}
