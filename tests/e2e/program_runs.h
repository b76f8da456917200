// Running the built programs in end-to-end tests: without a terminal
// (standard input from /dev/null, output kept) or on a pseudo-terminal that
// the test types into, each with extra environment variables.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::e2e {

std::string program(const char* name);  // the built program of that name

// cmake --install of the build under prefix, as an operator installs it; true when it went well.
bool installProject(const std::filesystem::path& prefix);

struct Outcome {
    int exitCode = -1;
    std::string output;
};

// NAME=value entries in env are set for the program, replacing this process's;
// a NAME alone takes the variable out of its environment.
Outcome runWithoutTerminal(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env);

struct EndedRun {
    bool ended = false;  // by itself within the limit; else it was killed
    int exitCode = -1;
    std::string output, errors;  // standard output and standard error
};

// A program without a terminal (standard input from /dev/null) that should
// end by itself within limitMs.
EndedRun runExpectingEnd(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env,
                         int limitMs);

// How long a test waits for what a program should show or do before it
// fails: generous, for a loaded CI machine. Every wait ends as soon as what
// it waits for has come.
inline constexpr int kWaitLimitMs = 30000;
// How long a program that should end by itself may take before it is killed.
inline constexpr int kEndLimitMs = 60000;

// A program on a pseudo-terminal of 80 x 25 cells; keys are typed once the
// text before them has been shown.
class TerminalRun {
public:
    TerminalRun(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env);
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Reads output until text appears after what was already seen (kWaitLimitMs at most).
    bool waitFor(const std::string& text);
    // Types once the program reads the terminal without echo (a key typed
    // earlier would be echoed by the terminal, as it would be in any program).
    bool typeWhenEchoIsOff(const std::string& keys);
    int finish();  // reads the rest of the output; the exit code
    // Reads output until the program has stopped itself (SIGSTOP), kWaitLimitMs at most.
    bool waitUntilStopped();
    // SIGKILL by the program's pid; true when that is what ended it.
    bool kill();
    bool echoOn() const;

    std::string output;

private:
    bool readSome(int timeoutMs);
    // Reads output until done holds (checked after each read, and every 10 ms
    // for what no byte announces); false when the program ended first or the
    // time was up.
    bool readUntil(const std::function<bool()>& done);

    int master_ = -1;
    pid_t child_ = 0;
    std::size_t seen_ = 0;
};

// Milliseconds on a steady clock, for the tests' own limits.
std::int64_t nowMs();

// Starts a program with its standard input, output and error on the given
// descriptors (-1: /dev/null) and NAME=value entries added to its environment.
pid_t spawn(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env, int in,
            int out, int err);

// A program in the background, its standard error read line by line; ended
// with SIGTERM when the test lets go of it.
class Background {
public:
    Background(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    // Reads standard error until text appears after what was seen (limitMs at
    // most); false at once when standard error reaches its end without it.
    bool waitFor(const std::string& text, int limitMs = kWaitLimitMs);
    // Reads standard error while it waits until check holds (limitMs at most):
    // for what the program does elsewhere (a peer it drives, a file), checked
    // after each read and at least every pollMs.
    bool waitUntil(const std::function<bool()>& check, int limitMs = kWaitLimitMs, int pollMs = 50);
    int wait();      // for a program that ends by itself
    bool running();  // it has not ended
    pid_t pid() const { return pid_; }
    std::string errors;

private:
    // Reads what standard error brings within timeoutMs: the bytes read, 0
    // when none came, -1 once it has reached its end.
    int readFor(int timeoutMs);

    pid_t pid_ = -1;
    int err_ = -1;
    bool ended_ = false;  // standard error reached its end
    std::size_t seen_ = 0;
};

}  // namespace quorvel::e2e
