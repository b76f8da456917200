// Redirection and pipes; see redirection.h.
#include "dos/redirection.h"

#include "platform/dos_paths.h"
#include "platform/drive_files.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "text/command_words.h"

namespace quorvel::platform {

namespace {

// A sign ends an unquoted name just as a blank does, so "<in>out" gives "in" and leaves ">" for
// the next redirection.
bool endsTarget(char c) { return isBlank(c) || c == '<' || c == '>' || c == '|'; }

// Reads the file name after a redirection sign at text[at]; at ends after
// it. A name in paired quotes is taken whole, without them.
std::string readTarget(std::string_view text, std::size_t& at)
{
    while (at < text.size() && isBlank(text[at])) ++at;
    // Quotes count only where the name begins; there the name may hold blanks and signs, whereas
    // in out"a b" it stops at the blank.
    std::size_t close = closingQuote(text, at);
    if (close != std::string_view::npos) {
        std::size_t start = at + 1;
        at = close + 1;
        return std::string(text.substr(start, close - start));
    }
    std::size_t start = at;
    while (at < text.size() && !endsTarget(text[at])) ++at;
    return std::string(text.substr(start, at - start));
}

// Takes one stage's redirections out of its text; false when one names no file.
bool readStage(std::string_view text, CommandStage& stage)
{
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        std::size_t close = closingQuote(text, i);
        if (close != std::string_view::npos) {
            stage.command.append(text.substr(i, close + 1 - i));
            i = close + 1;
            continue;
        }
        if (c != '<' && c != '>') {
            stage.command.push_back(c);
            ++i;
            continue;
        }
        bool appending = c == '>' && i + 1 < text.size() && text[i + 1] == '>';
        i += appending ? 2 : 1;
        std::string target = readTarget(text, i);
        // Reached when the text ends or another sign follows, as in "dir >" or "dir > <in"; the
        // whole line is then refused by splitPipeline.
        if (target.empty()) return false;
        if (c == '<') {
            stage.input = target;
        } else {
            stage.output = target;
            stage.append = appending;
        }
        stage.command.push_back(' ');  // "echo a>b" still ends its text at the sign
    }
    return true;
}

bool onlyBlanks(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

// Cuts the line at each "|" outside paired quotes and hands each piece to readStage. An empty line
// still gives one stage with an empty command, so a returned vector is never empty.
std::optional<std::vector<CommandStage>> splitPipeline(std::string_view line)
{
    std::vector<CommandStage> stages;
    std::size_t start = 0;
    // The index runs one past the last character so that the end of the line closes the final
    // stage as a "|" would; the checks on i keep line[i] in range.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        std::size_t close = i < line.size() ? closingQuote(line, i) : std::string_view::npos;
        if (close != std::string_view::npos) {
            i = close;
            continue;
        }
        if (i < line.size() && line[i] != '|') continue;
        CommandStage stage;
        if (!readStage(line.substr(start, i - start), stage)) return std::nullopt;
        stages.push_back(std::move(stage));
        start = i + 1;
    }
    // Blank commands are refused only in a pipeline: "a||b" and "a|" fail, but ">file" alone
    // passes with a blank command.
    if (stages.size() > 1)
        for (const CommandStage& stage : stages)
            if (onlyBlanks(stage.command)) return std::nullopt;
    return stages;
}

// The vector must not be empty, since front() is read; results of splitPipeline meet this.
bool redirects(const std::vector<CommandStage>& stages)
{
    return stages.size() > 1 || !stages.front().input.empty() || !stages.front().output.empty();
}

std::FILE* openRedirection(std::string_view dosName, const char* mode)
{
    std::string path = namesNulDevice(dosName) ? std::string(nullDevicePath()) : hostPath(dosName);
    return path.empty() ? nullptr : openOnDrive(path, mode);
}

std::FILE* openPipeFile() { return openUninheritedTemporary(); }

}  // namespace quorvel::platform
