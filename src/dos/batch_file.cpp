// Batch files: their lines read, parameters and variables put in, labels
// and call; see command_interpreter.h.
#include <cstdio>

#include "dos/interpreter_parts.h"
#include "platform/dos_paths.h"
#include "text/command_words.h"

namespace quorvel::platform {

namespace {

// Batch parameters and environment variables put into a batch line: %0 to
// %9, %% for a percent sign, %NAME% for the environment; a lone % is dropped.
// Putting in stops one character past the line limit (the line is then
// refused), so "set x=%x%%x%..." cannot grow without end.
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& args,
                            const EnvironmentBlock& environment)
{
    std::string out;
    for (std::size_t i = 0; i < line.size() && out.size() <= kBatchLineLimit; ++i) {
        char c = line[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (std::isdigit(static_cast<unsigned char>(next))) {
            std::size_t index = static_cast<std::size_t>(next - '0');
            if (index < args.size()) out += args[index];
            ++i;
        } else if (next == '%') {
            out.push_back('%');
            ++i;
        } else {
            std::size_t close = line.find('%', i + 1);
            std::string_view name =
                close == std::string_view::npos ? std::string_view() : line.substr(i + 1, close - i - 1);
            if (!name.empty() && name.find_first_of(" \t") == std::string_view::npos) {
                out += environment.value(name);
                i = close;
            }
        }
    }
    if (out.size() > kBatchLineLimit + 1) out.resize(kBatchLineLimit + 1);
    return out;
}

std::vector<std::string> readBatchLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return lines;
    std::string line;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c == EOF || c == CommandInterpreter::kEndOfFile || c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (c == '\n' || !line.empty()) lines.push_back(line);
            if (c != '\n') break;
            line.clear();
        } else if (line.size() <= kBatchLineLimit) {
            line.push_back(static_cast<char>(c));
        }
    }
    std::fclose(file);
    return lines;
}

}  // namespace

void CommandInterpreter::call(std::string_view rest, Batch* batch)
{
    std::string_view called = trimCommand(rest);
    if (called.empty()) return;
    if (!runInternal(lowerCase(firstWord(called)), called, batch)) runProgramLine(called, batch, true);
}

void CommandInterpreter::jumpTo(Batch& batch, std::string_view label)
{
    while (!label.empty() && label.front() == ':') label.remove_prefix(1);
    std::string wanted = lowerCase(label);
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        std::string_view line = trimLeft(batch.lines[i]);
        if (!line.empty() && line.front() == ':' && lowerCase(firstWord(line.substr(1))) == wanted) {
            batch.next = i + 1;
            return;
        }
    }
    complain("Label not found");
    batch.ended = true;
}

void CommandInterpreter::runBatchFile(const std::string& hostPath, const std::vector<std::string>& args)
{
    if (callDepth_ >= kMaxNesting) {
        complain("Batch nesting too deep");
        return;
    }
    Batch batch;
    chainTo(batch, hostPath, args);
    ++callDepth_;
    runBatchLines(batch);
    --callDepth_;
}

// The batch file's lines and parameters become the other file's, from its
// first line: what was left of this one is never run, and nothing nests.
void CommandInterpreter::chainTo(Batch& batch, const std::string& hostPath, const std::vector<std::string>& args)
{
    batch.lines = readBatchLines(hostPath);
    batch.args = args;
    batch.next = 0;
    batch.chained = true;
}

void CommandInterpreter::runBatchLines(Batch& batch)
{
    while (!batch.ended && !exitRequested_ && batch.next < batch.lines.size()) {
        batch.chained = false;
        std::string line = expandBatchLine(batch.lines[batch.next++], batch.args, environment_);
        std::string_view shown = trimCommand(line);
        if (echoOn_ && !shown.empty() && shown.front() != '@' && shown.front() != ':') {
            say("");
            say(dosCurrentFolder() + ">" + std::string(shown));
        }
        execute(line, &batch);
    }
}

}  // namespace quorvel::platform
