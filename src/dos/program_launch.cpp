// Programs and batch files found on PATH and started, and the shell the
// interpreter starts when it is given nothing to run; see command_interpreter.h.
#include <cstdio>

#include "dos/interpreter_parts.h"
#include "text/case_blind.h"
#include "text/command_words.h"

namespace quorvel::platform {

ChildSetup CommandInterpreter::childSetup() const
{
    std::fflush(streams_.out);
    ChildSetup setup;
    setup.environment = &environment_;
    setup.input = streams_.childInput;
    setup.output = streams_.childOutput;
    return setup;
}

void CommandInterpreter::runProgramLine(std::string_view line, Batch* batch, bool called)
{
    std::string_view tail;
    std::string name(firstWord(line, &tail));
    std::string path = findProgramOnPath(name, environment_.value("PATH"));
    if (path.empty()) {
        complain("Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    if (text::endsWithIgnoringCase(path, ".bat")) {
        std::vector<std::string> parameters = splitBatchParameters(tail);
        parameters.insert(parameters.begin(), name);
        // Named without CALL inside a batch file, it takes that one's place.
        if (batch && !called)
            chainTo(*batch, path, parameters);
        else
            runBatchFile(path, parameters);
        return;
    }
    ProgramRun result = runProgramWithTail(path, std::string(tail), childSetup());
    if (result.startError != 0) {
        complain(result.startError == kStartNoMemory ? "Insufficient memory" : "Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    errorlevel_ = result.exitCode;
}

void CommandInterpreter::startShell()
{
    std::string shell = environment_.value("SHELL");
    ProgramRun result = runProgram(shell.empty() ? "/bin/sh" : shell, {}, childSetup());
    if (result.startError != 0) {
        complain("Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    errorlevel_ = result.exitCode;
}

}  // namespace quorvel::platform
