// What every program of the project answers to --help and --version, and
// how the host tools answer a wrong use. These two words are a host
// addition: taken only as the first argument, they are never a program's
// own argument (Quorvel's suffix letter, a companion's call sign).
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

namespace quorvel::platform {

struct ProgramAbout {
    std::string_view name;     // as typed: "qvdrv"
    std::string_view usage;    // the usage lines, each ending in a newline
    std::string_view details;  // what the program does, its options and environment
};

// The project's version, as the build gives it ("0.9.0").
std::string_view projectVersion();

// With --help or --version first on the command line, writes the answer on
// standard output and gives the exit code 0; otherwise nothing.
std::optional<int> answerAboutRequest(int argc, const char* const* argv, const ProgramAbout& about);

// A host tool's answer to a wrong use: "name: error", then the usage, on
// standard error (or stream); gives the exit code 2.
int wrongUse(const ProgramAbout& about, std::string_view error, std::FILE* stream = stderr);

}  // namespace quorvel::platform
