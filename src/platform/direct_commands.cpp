// TEMPORARY direct program runner; see direct_commands.h.
#include "platform/direct_commands.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/files.h"

extern char** environ;

namespace quorvel::platform {

std::vector<std::string> splitCommandWords(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : commandLine) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    // The last word has no separator after it to push it.
    if (!word.empty()) words.push_back(word);
    return words;
}

int DirectCommands::run(const std::string& commandLine)
{
    std::vector<std::string> words = splitCommandWords(commandLine);
    if (words.empty()) return -1;
    std::string program = words[0];
    // posix_spawnp looks a name without a slash up on PATH, so a file found in the current folder
    // gets "./" in front to be started from there.
    if (program.find('/') == std::string::npos && fileExists(program) && !isDirectory(program))
        program = "./" + hostPath(program);
    // These pointers lead into program and words, so neither may change before the spawn.
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (std::size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait; it is then taken up again, so that the child is still
    // reaped and its exit code kept.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quorvel::platform
