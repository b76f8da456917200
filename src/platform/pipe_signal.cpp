// See pipe_signal.h.
#include "platform/pipe_signal.h"

namespace quorvel::platform {

// Swaps the process-wide SIGPIPE action for ignoring and restores the saved one at scope end, so
// nested guards must unwind in reverse order.
PipeSignalIgnored::PipeSignalIgnored()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
}

PipeSignalIgnored::~PipeSignalIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }

}  // namespace quorvel::platform
