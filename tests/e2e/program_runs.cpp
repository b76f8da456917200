// Program runs for the end-to-end tests; see program_runs.h.
#include "program_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/child_process.h"

// Starts the built programs as child processes and collects what they write and how they end.
// There are four ways to run one: to its end with both outputs in one file, to its end within a
// limit with the outputs apart, in the background with its standard error read as it comes, or on
// a pseudo-terminal of 80 x 25 cells. Apart from the background runs, which add to the inherited
// environment in the child, they build the environment with environmentWith. The classes keep the
// process id until the child has been waited for and then set it to 0, so that their destructors
// do not signal a process that is gone.
extern char** environ;

namespace quorvel::e2e {

namespace {

// Without a '=', find gives npos and the whole entry is the name.
std::string variableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the given NAME=value entries set.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra)
{
    // Inherited entries named in extra are dropped first, since a second entry of the same name
    // could hide the new one. Only entries with a '=' are then added: TERM=dumb replaces TERM,
    // TERM= sets it empty, and TERM alone leaves it unset.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = std::any_of(extra.begin(), extra.end(),
                                    [&](const std::string& x) { return variableName(x) == variableName(entry); });
        if (!replaced) env.push_back(entry);
    }
    for (const std::string& entry : extra)
        if (entry.find('=') != std::string::npos) env.push_back(entry);
    return env;
}

// Gives -1 for a child ended by a signal as well as for a failed wait, so -1 is not an exit code
// of the program.
int waitExit(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The steady clock does not jump when the system time is set, so limits counted from it hold.
std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A negative descriptor stands for /dev/null. The parent gets the process id, or -1 when fork
// fails; the child does not return from here.
pid_t spawn(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env, int in,
            int out, int err)
{
    pid_t pid = fork();
    if (pid != 0) return pid;
    int null = open("/dev/null", O_RDWR);
    dup2(in >= 0 ? in : null, 0);
    dup2(out >= 0 ? out : null, 1);
    dup2(err >= 0 ? err : null, 2);
    // putenv keeps the pointer and makes no copy; env is left alone until execv takes over.
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // _exit leaves out the exit handlers and buffered output that the child has inherited from the
    // test program.
    _exit(127);
}

Background::Background(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env)
{
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the started program; the copy that
    // dup2 puts at 2 stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    pid_ = spawn(path, args, env, -1, -1, pipeFds[1]);
    // While this process held the writing end, the pipe would not report its end when the program
    // is gone.
    close(pipeFds[1]);
    err_ = pipeFds[0];
}

Background::~Background()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
}

// Gives the number of bytes read, 0 when nothing came in time or a signal broke in, and -1 once
// the pipe has ended, from then on without polling.
int Background::readFor(int timeoutMs)
{
    if (ended_) return -1;
    pollfd waiting{err_, POLLIN, 0};
    int ready = poll(&waiting, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
    char buffer[1024];
    ssize_t got = ready > 0 ? read(err_, buffer, sizeof buffer) : -1;
    if (got <= 0) {
        ended_ = true;
        return -1;
    }
    errors.append(buffer, static_cast<std::size_t>(got));
    return static_cast<int>(got);
}

// Each wait starts behind the last match, so waiting twice for the same text needs it twice. Text
// that came earlier but was not yet matched counts at once, and a failed wait leaves the position
// as it was.
bool Background::waitFor(const std::string& text, int limitMs)
{
    std::int64_t end = nowMs() + limitMs;
    while (true) {
        std::size_t found = errors.find(text, seen_);
        if (found != std::string::npos) {
            seen_ = found + text.size();
            return true;
        }
        int left = static_cast<int>(end - nowMs());
        if (left <= 0 || readFor(left) < 0) return false;
    }
}

bool Background::waitUntil(const std::function<bool()>& check, int limitMs, int pollMs)
{
    std::int64_t end = nowMs() + limitMs;
    while (!check()) {
        int left = static_cast<int>(end - nowMs());
        if (left <= 0) return false;
        // With 20 ms left and a pollMs of 50 the slice is 20, so the limit is kept. Reading
        // meanwhile keeps the program from blocking on a full pipe.
        int slice = std::min(left, pollMs);
        if (readFor(slice) < 0) ::poll(nullptr, 0, slice);  // nothing more to read: only the check is left
    }
    return true;
}

int Background::wait()
{
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    while (readFor(0) > 0) {  // what it wrote before it ended
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With WNOHANG, waitpid gives 0 for a child that has not ended.
bool Background::running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

std::string program(const char* name) { return std::string(QUORVEL_BIN_DIR) + "/" + name; }

bool installProject(const std::filesystem::path& prefix)
{
    // The folder of the built programs serves as CMake's build folder here; the output is shown
    // only if the installation fails.
    Outcome installed =
        runWithoutTerminal(QUORVEL_CMAKE, {"--install", QUORVEL_BIN_DIR, "--prefix", prefix.string()}, {});
    if (installed.exitCode != 0) std::fprintf(stderr, "%s", installed.output.c_str());
    return installed.exitCode == 0;
}

// There is no time limit: the call lasts until the program ends. The output file is named after
// this process, so runs must follow one another and not overlap.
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
    // Sharing one open file, and so one write position, keeps the two outputs in the order written
    // instead of over each other.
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

EndedRun runExpectingEnd(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env,
                         int limitMs)
{
    EndedRun run;
    int out[2], err[2];
    if (::pipe(out) != 0) return run;
    if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    args.insert(args.begin(), path);
    std::vector<std::string> environment = environmentWith(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The program keeps only the copies at 1 and 2.
    for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t child = 0;
    bool spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, platform::execList(args).data(),
                                 platform::execList(environment).data()) == 0;
    // The writing ends are closed here too, or the pipes would not end and each run would last to
    // its limit.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);

    // Both pipes reach their end when the program has ended.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.output, &run.errors};
    int open = spawned ? 2 : 0;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A timeout and a failed poll both leave the loop with a pipe still open, which counts as
        // not ended.
        if (left.count() <= 0 || ::poll(fds, 2, static_cast<int>(left.count())) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can come while data is still in the pipe, so reading goes on until read
            // gives nothing.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[1024];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // poll passes over negative descriptors, so the finished pipe no longer wakes it.
            fds[i].fd = -1;
            --open;
        }
    }
    run.ended = spawned && open == 0;
    if (spawned && !run.ended) ::kill(child, SIGKILL);
    if (spawned) run.exitCode = waitExit(child);
    ::close(out[0]);
    ::close(err[0]);
    return run;
}

TerminalRun::TerminalRun(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    std::string slave = ::ptsname(master_);
    // The size is set before the start, so the program finds 80 x 25 at its first look.
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &size);
    args.insert(args.begin(), path);
    std::vector<std::string> environment = environmentWith(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    // This process does not open the program's side of the terminal. When the program ends and
    // nothing else holds that side, reading the master fails, and readSome takes this as the end.
    posix_spawn_file_actions_addclose(&actions, master_);
    if (::posix_spawn(&child_, path.c_str(), &actions, nullptr, platform::execList(args).data(),
                      platform::execList(environment).data()) != 0)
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

// The condition is checked before the clock and before each read, so one that already holds
// succeeds at once. It fails at the limit or when the terminal has ended.
bool TerminalRun::readUntil(const std::function<bool()>& done)
{
    std::int64_t end = nowMs() + kWaitLimitMs;
    while (!done()) {
        if (nowMs() >= end || !readSome(10)) return false;
    }
    return true;
}

bool TerminalRun::waitFor(const std::string& text)
{
    std::size_t at = std::string::npos;
    if (!readUntil([&] { return (at = output.find(text, seen_)) != std::string::npos; })) return false;
    seen_ = at + text.size();
    return true;
}

// Echo switched off is the sign that the program has taken over the terminal; keys sent before
// could be echoed into the output. Settings that cannot be read end the wait as a failure.
bool TerminalRun::typeWhenEchoIsOff(const std::string& keys)
{
    bool readable = true;
    if (!readUntil([&] {
            termios settings{};
            readable = ::tcgetattr(master_, &settings) == 0;
            return !readable || !(settings.c_lflag & ECHO);
        }) ||
        !readable)
        return false;
    (void)!::write(master_, keys.data(), keys.size());
    return true;
}

// Reads until the terminal ends, with no limit, so the program must already be on its way out.
int TerminalRun::finish()
{
    while (readSome(100)) {
    }
    int code = waitExit(child_);
    child_ = 0;
    return code;
}

bool TerminalRun::waitUntilStopped()
{
    bool stopped = false;
    bool settled = readUntil([&] {
        if (child_ <= 0) return true;
        int status = 0;
        // WUNTRACED reports a stopped child as well as an ended one; WNOHANG lets readUntil go on
        // emptying the terminal between the checks.
        pid_t got = ::waitpid(child_, &status, WNOHANG | WUNTRACED);
        if (got == 0) return false;
        stopped = got == child_ && WIFSTOPPED(status);
        if (got == child_ && !stopped) child_ = 0;  // it ended: nothing left to kill
        return true;
    });
    return settled && stopped;
}

// True only if SIGKILL is what ended the program; one that had already exited by itself gives
// false. A stopped program can be killed without being continued.
bool TerminalRun::kill()
{
    if (child_ <= 0 || ::kill(child_, SIGKILL) != 0) return false;
    int status = 0;
    pid_t got = ::waitpid(child_, &status, 0);
    child_ = 0;
    return got > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool TerminalRun::echoOn() const
{
    termios settings{};
    return ::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ECHO);
}

// True means that reading may go on, even if nothing came within the timeout.
bool TerminalRun::readSome(int timeoutMs)
{
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) < 0) return false;
    if (!(fd.revents & (POLLIN | POLLHUP))) return true;
    char buffer[1024];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program has ended
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

}  // namespace quorvel::e2e
