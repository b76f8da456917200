// Running a command line the way the DOS command interpreter would.
#pragma once

#include <string>

namespace quorvel::platform {

class Commands {
public:
    virtual ~Commands() = default;
    // Runs the line (internal command, batch file or program) and returns its
    // errorlevel (0-255), or -1 when nothing could be started.
    virtual int run(const std::string& commandLine) = 0;
};

}  // namespace quorvel::platform
