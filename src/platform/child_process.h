// Host programs as child processes: starting one with its arguments (never
// through a shell) and waiting for it, the Ctrl-C and Ctrl-\ shield the
// parent holds while a child owns the terminal, running a command line
// through the configured command interpreter, finding a program the way the
// command interpreter does, and the process facts the child runner and the
// interpreter need (current folder, environment, standard error). A program
// whose clock runs from a chosen instant starts every child on that clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands.h"
#include "platform/environment_block.h"

namespace quorvel::platform {

class SystemClock;

// DOS error codes a failed program start reports.
inline constexpr int kStartFileNotFound = 2;
inline constexpr int kStartAccessDenied = 5;
inline constexpr int kStartNoMemory = 8;
inline constexpr int kStartBadFormat = 11;

struct ProgramRun {
    int startError = 0;  // 0 started, else one of the kStart codes
    int exitCode = 0;    // 0-255; 128 + signal number when the child was killed
};

// What a started program gets besides its arguments.
struct ChildSetup {
    const EnvironmentBlock* environment = nullptr;  // null: this process's environment
    int input = -1;                                 // descriptor for its standard input; -1 ours
    int output = -1;                                // descriptor for its standard output; -1 ours
    const std::string* commandTail = nullptr;       // put into QUORVEL_CMDLINE when given
};

// While it lives, every program started (by runProgram, the command
// interpreter or the printer) gets QUORVEL_START=@<the clock's now>, its
// QUORVEL_SPEED and QUORVEL_START_HOST (system_clock.h) in its environment
// when the clock runs from a chosen instant or fast, so that the children
// of a simulated run (a station loop, Quorvel and its pass programs) go on
// from where their parent's clock is, not from the instant the parent was
// started at. A system clock leaves the environment alone.
class ChildrenOnClock {
public:
    explicit ChildrenOnClock(SystemClock& clock);
    ~ChildrenOnClock();
    ChildrenOnClock(const ChildrenOnClock&) = delete;
    ChildrenOnClock& operator=(const ChildrenOnClock&) = delete;

private:
    SystemClock* previous_;
};

// Pointers to the entries for exec, ending in a null pointer; valid while
// the entries are.
std::vector<char*> execList(std::vector<std::string>& entries);

// Starts the program at hostPath with args (argv[1] on) and waits for it.
// The child gets default SIGINT and SIGQUIT handling whatever the parent has.
ProgramRun runProgram(const std::string& hostPath, const std::vector<std::string>& args, const ChildSetup& setup = {});

// Starts a program with a DOS command tail (the text after its name): the
// arguments are cut from it as splitProgramArguments does, and the tail
// itself, unchanged, is in QUORVEL_CMDLINE for programs that read it as DOS
// programs read theirs.
ProgramRun runProgramWithTail(const std::string& hostPath, const std::string& tail, ChildSetup setup = {});

// The environment a started program gets, assembled here alone: the given
// block (or this process's environment), QUORVEL_DRIVE_C set to C:'s root
// when nothing maps it (so every program of the station sees one C:), and
// QUORVEL_CMDLINE from the setup. Entries are "NAME=value".
std::vector<std::string> childEnvironment(const ChildSetup& setup);

// Ignores SIGINT and SIGQUIT for its lifetime, then puts the previous
// handling back: the child at the terminal takes Ctrl-C, not the parent.
class InterruptShield {
public:
    InterruptShield();
    ~InterruptShield();
    InterruptShield(const InterruptShield&) = delete;
    InterruptShield& operator=(const InterruptShield&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// Runs a command line the way a program start through the command
// interpreter does: the program named by COMSPEC (a path, or a name looked
// up as findProgram does, or a host path when it starts with '/'), with "/C"
// and the command, unchanged, as one argument (no arguments at all for an
// empty command: an interactive interpreter), or,
// without COMSPEC, the built-in interpreter in commands.
// Returns 0 when the interpreter was started, else its start error.
int runThroughInterpreter(Commands& commands, std::string_view command);

// Starts a command line's first word as a program (found as findProgram
// finds it) with the rest as its tail (runProgramWithTail), without any
// interpreter.
// Returns 0 when it was started, else its start error.
int runProgramDirectly(std::string_view command);

// The host path of the program a command word names, or empty: found
// case-blind in the current folder and then in the PATH folders, as the
// name itself, then (when it has no extension) with .com, .exe and .bat.
// Only .bat files and executable files count. A name with a folder part is
// a DOS name (drive rule); the PATH folders are host folders, or DOS
// folders where a batch file set them the DOS way ("C:\PB;%PATH%").
std::string findProgram(std::string_view name);
// findProgram with the PATH folders given (an interpreter's own PATH).
std::string findProgramOnPath(std::string_view name, std::string_view searchPath);

std::string currentDirectory();  // empty when it cannot be read
bool changeDirectory(const std::string& hostPath);
std::string environmentValue(const char* name);  // empty when unset
void writeStandardError(std::string_view text);

}  // namespace quorvel::platform
