// What the parts of the command interpreter share (command_interpreter.cpp,
// batch_file.cpp, internal_commands.cpp, program_launch.cpp and
// interpreter_file_commands.cpp); no other file includes it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dos/command_interpreter.h"

namespace quorvel::platform {

// Longest line the interpreter runs, as read and after its parameters are
// put in; a longer line is refused whole, never run without part of itself.
inline constexpr std::size_t kBatchLineLimit = 1023;
// Nested call and command levels; deeper ones are refused, not run.
inline constexpr int kMaxNesting = 32;
// The largest environment a DOS command interpreter allowed, in bytes.
inline constexpr std::size_t kEnvironmentLimit = 32768;

struct CommandInterpreter::Batch {
    std::vector<std::string> lines;  // a line longer than the limit keeps one character past it
    std::vector<std::string> args;   // %0 (the name as called) to %9 and beyond, for shift
    std::size_t next = 0;
    bool ended = false;
    bool chained = false;  // another batch file took this one's place during the current line
};

}  // namespace quorvel::platform
