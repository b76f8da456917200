// Program runs for the end-to-end tests; see program_runs.h.
#include "program_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/child_process.h"

extern char** environ;

namespace quorvel::e2e {

namespace {

std::string variableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the given NAME=value entries set.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = std::any_of(extra.begin(), extra.end(),
                                    [&](const std::string& x) { return variableName(x) == variableName(entry); });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

int waitExit(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string program(const char* name) { return std::string(QUORVEL_BIN_DIR) + "/" + name; }

Outcome runWithoutTerminal(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env)
{
    std::string outputFile =
        (std::filesystem::temp_directory_path() / ("qv-e2e-" + std::to_string(::getpid()))).string();
    args.insert(args.begin(), path);
    std::vector<std::string> environment = environmentWith(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    Outcome outcome;
    if (::posix_spawn(&child, path.c_str(), &actions, nullptr, platform::execList(args).data(),
                      platform::execList(environment).data()) == 0)
        outcome.exitCode = waitExit(child);
    posix_spawn_file_actions_destroy(&actions);
    if (std::FILE* file = std::fopen(outputFile.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) outcome.output.append(buffer, n);
        std::fclose(file);
    }
    std::filesystem::remove(outputFile);
    return outcome;
}

TerminalRun::TerminalRun(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    std::string slave = ::ptsname(master_);
    args.insert(args.begin(), path);
    std::vector<std::string> environment = environmentWith(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawn_file_actions_addclose(&actions, master_);
    if (::posix_spawn(&child_, path.c_str(), &actions, nullptr, platform::execList(args).data(),
                      platform::execList(environment).data()) !=
        0)
        child_ = 0;
    posix_spawn_file_actions_destroy(&actions);
}

TerminalRun::~TerminalRun()
{
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        waitExit(child_);
    }
    if (master_ >= 0) ::close(master_);
}

bool TerminalRun::waitFor(const std::string& text)
{
    for (int tries = 0; tries < 1000; ++tries) {
        std::size_t at = output.find(text, seen_);
        if (at != std::string::npos) {
            seen_ = at + text.size();
            return true;
        }
        if (!readSome(10)) return false;
    }
    return false;
}

bool TerminalRun::typeWhenEchoIsOff(const std::string& keys)
{
    for (int tries = 0; tries < 1000; ++tries) {
        termios settings {};
        if (::tcgetattr(master_, &settings) != 0) return false;
        if (!(settings.c_lflag & ECHO)) {
            (void)!::write(master_, keys.data(), keys.size());
            return true;
        }
        if (!readSome(10)) return false;
    }
    return false;
}

int TerminalRun::finish()
{
    while (readSome(100)) {
    }
    int code = waitExit(child_);
    child_ = 0;
    return code;
}

bool TerminalRun::echoOn() const
{
    termios settings {};
    return ::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ECHO);
}

bool TerminalRun::readSome(int timeoutMs)
{
    pollfd fd {master_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) < 0) return false;
    if (!(fd.revents & (POLLIN | POLLHUP))) return true;
    char buffer[1024];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program has ended
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

}  // namespace quorvel::e2e
