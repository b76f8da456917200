// One key for the command interpreter's pause and questions, read from its
// input stream.
#pragma once

#include <cstdio>

namespace quorvel::platform {

inline constexpr int kCtrlC = 3;

// One key from a terminal (no Enter needed), or one byte from a file or
// pipe; EOF at the end of the input. On a terminal Ctrl-C is read as a key
// and raised only after the terminal's mode is back, so an interrupted
// interpreter never leaves the terminal without echo. A function or arrow
// key is taken whole (its escape sequence is not left for the next program).
int readAnyKey(std::FILE* in);

}  // namespace quorvel::platform
