// The printer stream; see printer.h.
#include "platform/printer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/child_process.h"
#include "platform/pipe_signal.h"
#include "text/command_words.h"

namespace quorvel::platform {

namespace {

// Turns a target string into one descriptor, either a file opened for appending or the write end
// of a pipe to a started command, so that writing is the same for both. A job runs from open
// through any number of writes to close. The first write error stays in writeError_, silences the
// later writes and comes out only at close. Close shuts the descriptor before it waits for the
// command, because that is what ends the command's input.
std::string reason(std::string_view what, int error) { return std::string(what) + ": " + std::strerror(error); }

pid_t waitForChild(pid_t child, int& status)
{
    pid_t result;
    do result = waitpid(child, &status, 0);
    while (result < 0 && errno == EINTR);
    return result;
}

// The child side: the data pipe as standard input, output and errors to
// /dev/null (the terminal belongs to the full-screen console), then the
// program; a failed exec reports its errno through the error pipe.
[[noreturn]] void execPrinter(int input, int errorPipe, const std::vector<char*>& argv, const std::vector<char*>& envp)
{
    ::signal(SIGXFSZ, SIG_DFL);  // ignored by Quorvel itself, not by what it starts
    dup2(input, STDIN_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    execvpe(argv[0], argv.data(), envp.data());
    int error = errno;
    ssize_t ignored = ::write(errorPipe, &error, sizeof error);
    (void)ignored;
    // _exit rather than exit: the child must not flush stdio buffers or run exit handlers copied
    // from the parent.
    _exit(127);
}

}  // namespace

std::string configuredPrinter()
{
    const char* value = std::getenv("QUORVEL_PRINTER");
    return value && *value ? std::string(value) : std::string(kDefaultPrinterCommand);
}

PrinterStream::~PrinterStream() { abandon(); }

bool PrinterStream::open(std::string* why)
{
    // A job still open is ended first, which waits for its command; its result is dropped.
    abandon();
    writeError_ = 0;
    std::string_view target = target_;
    if (!target.empty() && target.front() == '>') {
        target.remove_prefix(1);
        target = trimLeft(target);
        return openFile(std::string(target), why);
    }
    return startCommand(why);
}

bool PrinterStream::openFile(const std::string& path, std::string* why)
{
    if (path.empty()) {
        if (why) *why = "no file named after \">\"";
        return false;
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0 && why) *why = reason(path, errno);
    return fd_ >= 0;
}

bool PrinterStream::startCommand(std::string* why)
{
    std::vector<std::string> words = splitAtBlanks(target_);
    if (words.empty()) {
        if (why) *why = "no printer command";
        return false;
    }
    std::vector<char*> argv = execList(words);
    std::vector<std::string> environment = childEnvironment({});
    std::vector<char*> envp = execList(environment);

    int data[2], errors[2];
    // Close-on-exec keeps the command from holding a write end of its own input, which would never
    // reach its end.
    if (pipe2(data, O_CLOEXEC) != 0) {
        if (why) *why = reason(words[0], errno);
        return false;
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        if (why) *why = reason(words[0], errno);
        ::close(data[0]);
        ::close(data[1]);
        return false;
    }
    pid_t child = fork();
    if (child == 0) execPrinter(data[0], errors[1], argv, envp);
    // Kept before the close calls below, which may change errno.
    int forkError = errno;
    ::close(data[0]);
    ::close(errors[1]);
    int execError = 0;
    ssize_t got;
    // Blocks until the child's end of the error pipe closes. A successful exec closes it without a
    // byte, so got is 0; a failed one sends its errno first. The parent's own write end has to be
    // closed by now, or the read would never end after a success.
    do got = ::read(errors[0], &execError, sizeof execError);
    while (got < 0 && errno == EINTR);
    ::close(errors[0]);
    if (child < 0 || got == static_cast<ssize_t>(sizeof execError)) {
        ::close(data[1]);
        int status = 0;
        // Collects the child whose exec failed, so that it does not remain a zombie.
        if (child > 0) waitForChild(child, status);
        if (why) *why = reason(words[0], child < 0 ? forkError : execError);
        return false;
    }
    fd_ = data[1];
    child_ = child;
    return true;
}

void PrinterStream::write(std::string_view text)
{
    if (fd_ < 0 || writeError_ != 0) return;
    // With SIGPIPE ignored, a command that quit early shows up as EPIPE in writeError_.
    PipeSignalIgnored guard;
    while (!text.empty()) {
        ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            writeError_ = written < 0 ? errno : EIO;
            return;
        }
        // A pipe may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool PrinterStream::close(std::string* why)
{
    if (fd_ < 0) return true;
    // front() is there to take: startCommand sets child_ only when the target has at least one
    // word.
    std::string name = child_ > 0 ? splitAtBlanks(target_).front() : target_;
    bool ok = writeError_ == 0;
    if (!ok && why) *why = reason(name, writeError_);
    if (::close(fd_) != 0 && ok) {
        ok = false;
        if (why) *why = reason(name, errno);
    }
    fd_ = -1;
    if (child_ > 0) {
        int status = 0;
        bool ended = waitForChild(child_, status) == child_;
        child_ = -1;
        // The command's status counts only if nothing failed earlier, so why keeps the first
        // cause. An exit status of 1 from "lpr" gives "lpr ended with exit code 1"; death by a
        // signal gives "lpr did not end normally".
        if (ok && !(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            ok = false;
            if (why)
                *why = ended && WIFEXITED(status)
                           ? name + " ended with exit code " + std::to_string(WEXITSTATUS(status))
                           : name + " did not end normally";
        }
    }
    return ok;
}

void PrinterStream::abandon()
{
    std::string ignored;
    close(&ignored);
}

}  // namespace quorvel::platform
