// The tmux driver for end-to-end tests; see tmux_session.h.
#include "support/tmux_session.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quorvel::testing {

// Returns the exit code, or -1 when the pipe or the spawn fails or a signal ended the program.
// Standard output is captured; standard error stays the test's own.
int runProgram(const std::vector<std::string>& args, std::string* output)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, fds[0]);
    ::posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The loop ends when no write end of the pipe is left open, so the parent's copy had to be
    // closed first. Reading before waitpid matters too: a child that prints more than the pipe
    // holds would otherwise block and never exit.
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
    ::close(fds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool tmuxAvailable() { return runProgram({"tmux", "-V"}) == 0; }

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Checked before the deadline is looked at, so the condition is tried at least once, even
        // with a limit of zero, and once more after the last sleep.
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TmuxSession::TmuxSession()
{
    static std::atomic<int> sessions{0};
    // The process id and the counter give each session a tmux server of its own, so kill-server in
    // the destructor leaves other sessions running.
    socket_ = "quorvel-test-" + std::to_string(::getpid()) + "-" + std::to_string(sessions++);
}

TmuxSession::~TmuxSession() { runProgram(tmux({"kill-server"})); }

std::vector<std::string> TmuxSession::tmux(std::vector<std::string> args) const
{
    // -u: the client speaks UTF-8 whatever the locale; -f /dev/null: no user settings.
    std::vector<std::string> full = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
    full.insert(full.end(), args.begin(), args.end());
    return full;
}

bool TmuxSession::start(const std::vector<std::string>& command, int columns, int rows)
{
    // With -d the session starts detached, so the test needs no terminal of its own.
    std::vector<std::string> args = {"new-session",        "-d", "-x",  std::to_string(columns), "-y",
                                     std::to_string(rows), "-s", "test"};
    args.insert(args.end(), command.begin(), command.end());
    return runProgram(tmux(args)) == 0;
}

bool TmuxSession::resize(int columns, int rows)
{
    return runProgram(
               tmux({"resize-window", "-t", "test", "-x", std::to_string(columns), "-y", std::to_string(rows)})) == 0;
}

std::string TmuxSession::capture()
{
    std::string text;
    runProgram(tmux({"capture-pane", "-p", "-t", "test"}), &text);
    return text;
}

bool TmuxSession::sendKeys(const std::string& keys) { return runProgram(tmux({"send-keys", "-t", "test", keys})) == 0; }

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::unique_ptr<TmuxSession> runInPane(const std::filesystem::path& folder, const std::string& lines, int rows)
{
    const std::filesystem::path status = folder / "status", script = folder / "run.sh";
    // Emptied first, so that paneExitStatus() cannot take a status left by an earlier run in the
    // same folder.
    std::ofstream(status, std::ios::trunc).close();
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the shell reads it. $? is the status of the last command in lines, and the sleep keeps the
    // pane open so its text can still be captured after that command ends.
    std::ofstream(script, std::ios::trunc) << lines << "\necho $? > '" << status.string() << "'\nexec sleep 600\n";
    auto session = std::make_unique<TmuxSession>();
    if (!session->start({"sh", script.string()}, 80, rows)) return nullptr;
    return session;
}

int paneExitStatus(const std::filesystem::path& folder, TmuxSession& session)
{
    std::string status;
    // The shell creates or empties the file before echo writes to it, so an empty file means the
    // status is still to come. stoi below stops at the newline, so "0\n" gives 0.
    if (!eventually([&] { return !(status = fileText(folder / "status")).empty(); })) {
        ADD_FAILURE() << "no exit status; the pane shows:\n" << session.capture();
        return -1;
    }
    return std::stoi(status);
}

bool paneShows(TmuxSession& session, const std::string& text)
{
    return eventually([&] { return session.capture().find(text) != std::string::npos; });
}

}  // namespace quorvel::testing
