// TEMPORARY stand-in for the command interpreter, to be replaced by it as
// soon as it is available: runs the first word of a command line as a
// program with the other words as its arguments (split at blanks, tabs and
// line ends), found in the current directory whatever the case of its name,
// else on PATH. No shell is involved; internal commands (copy, del, rename)
// and batch files are not understood and answer -1.
#pragma once

#include <string>
#include <vector>

#include "platform/commands.h"

namespace quorvel::platform {

std::vector<std::string> splitCommandWords(const std::string& commandLine);

class DirectCommands : public Commands {
public:
    int run(const std::string& commandLine) override;
};

}  // namespace quorvel::platform
