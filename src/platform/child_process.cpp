// Child processes and process facts; see child_process.h.
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_paths.h"
#include "platform/files.h"
#include "platform/system_clock.h"
#include "text/case_blind.h"
#include "text/command_words.h"

namespace quorvel::platform {

namespace {

// The clock of the innermost living ChildrenOnClock, not owned; null adds no clock variables to a
// child's environment.
SystemClock* childClock = nullptr;  // see ChildrenOnClock

int startErrorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return kStartFileNotFound;
    case EACCES:
    case EPERM: return kStartAccessDenied;
    case ENOMEM:
    case EAGAIN: return kStartNoMemory;
    default: return kStartBadFormat;
    }
}

// Runs in the forked child: only calls that are safe after fork; argv
// and envp are made before the fork.
[[noreturn]] void execChild(const std::string& path, const std::vector<char*>& argv, const std::vector<char*>& envp,
                            const ChildSetup& setup, int reportFd)
{
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    // A copy made by dup2 has no close-on-exec flag, so it stays open in the started program.
    if (setup.input >= 0) ::dup2(setup.input, STDIN_FILENO);
    if (setup.output >= 0) ::dup2(setup.output, STDOUT_FILENO);
    ::execve(path.c_str(), argv.data(), envp.data());
    // Reached only when execve failed. errno is saved before write can change it, and _exit keeps
    // the child from flushing the parent's copied stdio buffers.
    int error = errno;
    ssize_t ignored = ::write(reportFd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

bool isRunnable(const std::string& path)
{
    struct stat st {};
    // Folders usually carry execute permission as well, so the regular-file test is needed besides
    // access.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A batch file is read by an interpreter, not executed by the host, so it needs no execute
    // permission.
    bool batch = text::endsWithIgnoringCase(path, ".bat");
    return batch || ::access(path.c_str(), X_OK) == 0;
}

int waitForChild(pid_t pid)
{
    int status = 0;
    // A signal may interrupt the wait, which is then repeated; any other failure gives 255.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 255;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return std::min(255, 128 + WTERMSIG(status));
    return 255;
}

}  // namespace

// The previous clock is kept so that these objects can nest; they must end in the reverse order of
// their making.
ChildrenOnClock::ChildrenOnClock(SystemClock& clock) : previous_(childClock) { childClock = &clock; }

ChildrenOnClock::~ChildrenOnClock() { childClock = previous_; }

std::vector<char*> execList(std::vector<std::string>& entries)
{
    std::vector<char*> pointers;
    // Each pointer leads into the string's own storage, so changing or adding entries after this
    // can leave it dangling.
    for (std::string& entry : entries) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> childEnvironment(const ChildSetup& setup)
{
    // A copy of the block, so the additions below do not reach the caller's environment.
    EnvironmentBlock block = setup.environment ? *setup.environment : EnvironmentBlock::ofProcess();
    // A variable set to an empty value counts as unmapped too.
    if (block.value("QUORVEL_DRIVE_C").empty()) block.set("QUORVEL_DRIVE_C", driveRoot('C'));
    if (setup.commandTail) block.set("QUORVEL_CMDLINE", *setup.commandTail);
    if (childClock)
        for (const auto& [name, value] : childClock->handOver()) block.set(name, value);
    return block.entries();
}

ProgramRun runProgram(const std::string& hostPath, const std::vector<std::string>& args, const ChildSetup& setup)
{
    std::vector<std::string> words{hostPath};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> environment = childEnvironment(setup);
    std::vector<char*> argv = execList(words);
    std::vector<char*> envp = execList(environment);
    ProgramRun run;
    int report[2];
    // The pipe tells a failed start from a program that itself exits with 127. A successful exec
    // closes the write end and the parent reads 0 bytes; a failed one sends its errno.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        run.startError = kStartNoMemory;
        return run;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        run.startError = kStartNoMemory;
        return run;
    }
    if (pid == 0) execChild(hostPath, argv, envp, setup, report[1]);
    ::close(report[1]);
    // The parent's own write end is closed by now; left open, it would keep this read waiting
    // after a successful exec.
    int error = 0;
    ssize_t got = 0;
    do got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A child that failed to start is waited for as well, so that it does not remain as a zombie;
    // its exit code is then dropped.
    int exitCode = waitForChild(pid);
    if (got == static_cast<ssize_t>(sizeof error))
        run.startError = startErrorOf(error);
    else
        run.exitCode = exitCode;
    return run;
}

ProgramRun runProgramWithTail(const std::string& hostPath, const std::string& tail, ChildSetup setup)
{
    // setup is this function's own copy, and tail outlives the pointer because runProgram returns
    // only after the child has ended.
    setup.commandTail = &tail;
    return runProgram(hostPath, splitProgramArguments(tail), setup);
}

struct InterruptShield::Saved {
    struct sigaction interrupt {};
    struct sigaction quit {};
};

InterruptShield::InterruptShield() : saved_(std::make_unique<Saved>())
{
    // Ignored signals stay ignored across exec, which is why execChild puts the defaults back in
    // the child.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_->interrupt);
    ::sigaction(SIGQUIT, &ignore, &saved_->quit);
}

InterruptShield::~InterruptShield()
{
    ::sigaction(SIGINT, &saved_->interrupt, nullptr);
    ::sigaction(SIGQUIT, &saved_->quit, nullptr);
}

int runThroughInterpreter(Commands& commands, std::string_view command)
{
    // Taken before the choice of interpreter, so it covers the built-in one too.
    InterruptShield shield;
    std::string interpreter = environmentValue("COMSPEC");
    if (interpreter.empty()) {
        commands.run(std::string(command));
        return 0;
    }
    std::vector<std::string> args;
    if (command.find_first_not_of(" \t") != std::string_view::npos) args = {"/C", std::string(command)};
    std::string path = interpreter.front() == '/' ? caseBlindPath(interpreter) : findProgram(interpreter);
    // findProgram gives only runnable files or nothing; this test is for the host path, which has
    // not been checked yet.
    if (!isRunnable(path)) path.clear();
    if (path.empty()) return kStartFileNotFound;
    // Only the start error is passed on: a command that ran and failed still gives 0.
    return runProgram(path, args).startError;
}

int runProgramDirectly(std::string_view command)
{
    std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string_view::npos) return kStartFileNotFound;
    // With a single word find_first_of gives npos, which min turns into the end of the text,
    // leaving an empty tail.
    std::size_t end = std::min(command.find_first_of(" \t", start), command.size());
    std::string path = findProgram(command.substr(start, end - start));
    if (path.empty()) return kStartFileNotFound;
    InterruptShield shield;
    // The tail keeps its leading blank: "track AO-13" gives the word "track" and the tail "
    // AO-13".
    return runProgramWithTail(path, std::string(command.substr(end))).startError;
}

std::string findProgram(std::string_view name) { return findProgramOnPath(name, environmentValue("PATH")); }

namespace {

std::vector<std::string_view> cutAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    // The <= lets empty text or a closing separator yield an empty last piece: "a:b:" gives "a",
    // "b" and "". After the last piece pos is size + 1, which ends the loop.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = std::min(text.find(separator, pos), text.size());
        pieces.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return pieces;
}

// The folders of a PATH as the host writes it ("/usr/bin:/bin") or as a DOS
// batch file sets it ("C:\PB;%PATH%"): a ';' part with a drive or a '\' is
// a DOS folder (drive rule), anything else host folders cut at ':'.
std::vector<std::string> searchFolders(std::string_view searchPath)
{
    std::vector<std::string> folders;
    for (std::string_view piece : cutAt(searchPath, ';')) {
        // Tested before any cut at ':', which would split "C:\PB" into "C" and "\PB".
        bool dos = (piece.size() >= 2 && piece[1] == ':') || piece.find('\\') != std::string_view::npos;
        if (dos)
            folders.push_back(hostPath(piece));
        else
            for (std::string_view folder : cutAt(piece, ':')) folders.emplace_back(folder);
    }
    // An empty part does not mean the current folder here; findProgramOnPath has already looked
    // there.
    std::erase_if(folders, [](const std::string& folder) { return folder.empty(); });
    return folders;
}

}  // namespace

std::string findProgramOnPath(std::string_view name, std::string_view searchPath)
{
    if (name.empty()) return {};
    std::size_t folderEnd = name.find_last_of("\\/:");
    std::string_view leaf = folderEnd == std::string_view::npos ? name : name.substr(folderEnd + 1);
    std::size_t dot = leaf.rfind('.');
    // The empty extension comes first, so a file with exactly the given name wins over one with an
    // added extension.
    std::vector<std::string> extensions{""};
    // A leading dot does not start an extension, so ".tool" is also tried as ".tool.com", while
    // "pass.exe" is tried only as it stands.
    if (dot == std::string_view::npos || dot == 0) extensions.insert(extensions.end(), {".com", ".exe", ".bat"});
    for (const std::string& extension : extensions) {
        std::string candidate = hostPath(std::string(name) + extension);
        if (isRunnable(candidate)) return candidate;
    }
    // A name with a folder part is looked for in that place alone, never along the PATH.
    if (folderEnd != std::string_view::npos) return {};
    // Folders are the outer loop, so a .bat in an earlier folder wins over a .com in a later one.
    for (const std::string& folder : searchFolders(searchPath)) {
        for (const std::string& extension : extensions) {
            std::string candidate = caseBlindPath(folder + "/" + std::string(name) + extension);
            if (isRunnable(candidate)) return candidate;
        }
    }
    return {};
}

std::string currentDirectory()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool changeDirectory(const std::string& hostPath) { return !hostPath.empty() && ::chdir(hostPath.c_str()) == 0; }

std::string environmentValue(const char* name)
{
    // Unset and empty look the same to callers, so an empty COMSPEC also selects the built-in
    // interpreter.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void writeStandardError(std::string_view text)
{
    // Written by length, since a string_view need not end in a null character.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace quorvel::platform
