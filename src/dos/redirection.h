// Redirection and pipes on a command line, as DOS's interpreter read them:
// "<" takes a command's input from a file, ">" sends its output to a new
// file, ">>" appends to one, and "|" feeds one command's output to the next
// (through a temporary file, as DOS did). Text inside paired quotes is never
// read as one of these. Targets are DOS names (drive rule, the NUL and CON devices).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

// One command of a pipeline with its own redirections taken out.
struct CommandStage {
    std::string command;
    std::string input;    // DOS name after "<", empty for none
    std::string output;   // DOS name after ">" or ">>", empty for none
    bool append = false;  // ">>"
};

// The stages of a line in order; nothing when a "|" has no command on one
// side or a redirection names no file.
std::optional<std::vector<CommandStage>> splitPipeline(std::string_view line);

bool redirects(const std::vector<CommandStage>& stages);  // any "|", "<" or ">"

// Opens a redirection target by its DOS name ("rb", "wb" or "ab"); the NUL
// device reads as empty and swallows output. The stream is not inherited by
// programs started later. Null when it cannot be opened (a folder, or a
// link that leads off its drive).
std::FILE* openRedirection(std::string_view dosName, const char* mode);

// A temporary file between two stages of a pipe: gone when closed.
std::FILE* openPipeFile();

}  // namespace quorvel::platform
