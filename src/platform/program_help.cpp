/*
 * Builds each answer as text and writes it to a stdio stream, flushing before it hands back an
 * exit code; ending the process is left to the caller.
 */
#include "platform/program_help.h"

#include <cstdio>
#include <string>

namespace quorvel::platform {

namespace {

// Goes by length, since a string_view need not end in a null byte.
void put(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

}  // namespace

std::string_view projectVersion() { return QUORVEL_VERSION; }

std::optional<int> answerAboutRequest(int argc, const char* const* argv, const ProgramAbout& about)
{
    // The null check comes first because making a string_view from a null pointer is undefined.
    if (argc < 2 || argv[1] == nullptr) return std::nullopt;
    std::string_view word = argv[1];
    if (word == "--version") {
        std::string line = std::string(about.name) + " (Quorvel) " + std::string(projectVersion()) + "\n";
        put(stdout, line);
    } else if (word == "--help") {
        put(stdout, about.usage);
        put(stdout, "\n");
        put(stdout, about.details);
    } else {
        return std::nullopt;
    }
    std::fflush(stdout);
    return 0;
}

int wrongUse(const ProgramAbout& about, std::string_view error, std::FILE* stream)
{
    std::string line = std::string(about.name) + ": " + std::string(error) + "\n";
    put(stream, line);
    put(stream, about.usage);
    std::fflush(stream);
    return 2;
}

}  // namespace quorvel::platform
