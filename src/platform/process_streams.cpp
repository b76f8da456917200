// This process's streams and interrupt; see process_streams.h.
#include "platform/process_streams.h"

#include <signal.h>
#include <unistd.h>

namespace quorvel::platform {

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

int streamDescriptor(std::FILE* stream) { return ::fileno(stream); }

void interruptThisProcess() { ::raise(SIGINT); }

}  // namespace quorvel::platform
