// SIGPIPE ignored for the life of a scope: a write to a pipe whose reader
// has gone gives EPIPE instead of ending the program.
#pragma once

#include <csignal>

namespace quorvel::platform {

class PipeSignalIgnored {
public:
    PipeSignalIgnored();
    ~PipeSignalIgnored();
    PipeSignalIgnored(const PipeSignalIgnored&) = delete;
    PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

}  // namespace quorvel::platform
