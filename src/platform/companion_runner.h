// main() of a companion program: the real host (standard output and input,
// the system clock with QUORVEL_START, handed on to the programs it starts,
// the terminal bell, the command interpreter) built once and handed to the
// program with its arguments.
#pragma once

#include <string>
#include <vector>

#include "host/text_console.h"

namespace quorvel::platform {

using CompanionProgram = int (*)(const std::vector<std::string>& arguments, CompanionHost& host);

// Runs the program with argv[1..] and returns its exit code.
int runCompanion(int argc, char** argv, CompanionProgram program);

}  // namespace quorvel::platform
