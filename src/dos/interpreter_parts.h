// What the parts of the command interpreter share (command_interpreter.cpp,
// batch_file.cpp, internal_commands.cpp, program_launch.cpp and
// interpreter_file_commands.cpp); no other file includes it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dos/command_interpreter.h"

namespace quorvel::platform {

// Longest batch line kept, as read and after its parameters are put in;
// the rest of a longer line is dropped, never run.
inline constexpr std::size_t kBatchLineLimit = 1023;
// Nested call and command levels; deeper ones are refused, not run.
inline constexpr int kMaxNesting = 32;

struct CommandInterpreter::Batch {
    std::vector<std::string> lines;
    std::vector<std::string> args;  // %0 (the name as called) to %9 and beyond, for shift
    std::size_t next = 0;
    bool ended = false;
};

}  // namespace quorvel::platform
