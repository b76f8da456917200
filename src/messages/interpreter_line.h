// A line for the command interpreter itself ("del", "copy"), not a child
// program run: the terminal is handed over while it runs, so what the
// interpreter says ("File not found") does not land on the drawn screen.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"
#include "textmode/screen.h"

namespace quorvel::messages {

inline int runInterpreterLine(platform::Host& host, std::string_view line)
{
    host.screen.releaseDisplay();
    int errorlevel = host.commands.run(std::string(line));
    host.screen.reclaimDisplay();
    return errorlevel;
}

}  // namespace quorvel::messages
