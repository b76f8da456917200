// What the command interpreter asks of its own process and streams: whether
// a stream is a terminal, the descriptor a child is handed for it, and the
// interrupt a Ctrl-C would have sent.
#pragma once

#include <cstdio>

namespace quorvel::platform {

bool isTerminal(std::FILE* stream);
int streamDescriptor(std::FILE* stream);  // for ChildSetup's input and output
void interruptThisProcess();              // SIGINT to this process, as Ctrl-C at its terminal

}  // namespace quorvel::platform
