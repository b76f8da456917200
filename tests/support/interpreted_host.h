// A fake Host whose command lines run through the real command interpreter
// (its text goes to a temporary file, never to the test's own output), for
// scenarios whose batch files and file commands must really act.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "dos/command_interpreter.h"
#include "support/fakes.h"

namespace quorvel::testing {

struct InterpretedHost {
    explicit InterpretedHost(std::int32_t startSeconds);
    ~InterpretedHost();
    InterpretedHost(const InterpretedHost&) = delete;
    InterpretedHost& operator=(const InterpretedHost&) = delete;

    FakeHost fake;
    std::FILE* output;
    platform::CommandInterpreter interpreter;
    std::function<void(const std::string&)> beforeRun;  // optional: acts before each command line runs
};

}  // namespace quorvel::testing
