// A detached tmux session on a private server socket, for end-to-end tests
// that need a real terminal: start a program in an 80 x 25 pane (or one of
// another size), read the pane as text, type keys, resize the pane. The
// server is ended with the object.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

// Runs a program directly (no shell) and returns its exit status, -1 when it
// could not be started; its standard output goes to *output when given.
int runProgram(const std::vector<std::string>& args, std::string* output = nullptr);

bool tmuxAvailable();

// Repeats check every 50 ms until it holds or the time is up; true when it held.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit = std::chrono::seconds(30));

class TmuxSession;

// Shell lines run in a fresh session (a pane of 80 x rows) from the script
// run.sh written into folder; their exit status then lands in folder/status,
// and the pane stays open so that its last screen can still be read. Null
// when tmux failed.
std::unique_ptr<TmuxSession> runInPane(const std::filesystem::path& folder, const std::string& lines, int rows = 25);
// The status runInPane's script wrote (30 s at most); -1 when none came.
int paneExitStatus(const std::filesystem::path& folder, TmuxSession& session);
// Whether text shows on the pane within 30 s.
bool paneShows(TmuxSession& session, const std::string& text);

class TmuxSession {
public:
    TmuxSession();
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Starts the command (program and arguments, run without a shell) in a
    // pane of columns x rows.
    bool start(const std::vector<std::string>& command, int columns = 80, int rows = 25);
    bool resize(int columns, int rows);      // the program sees SIGWINCH
    std::string capture();                   // the pane's text, UTF-8, one line per row
    bool sendKeys(const std::string& keys);  // tmux key names: "C-c", "Enter", "x"

private:
    std::vector<std::string> tmux(std::vector<std::string> args) const;
    std::string socket_;
};

}  // namespace quorvel::testing
