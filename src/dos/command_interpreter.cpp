// The built-in command interpreter: a line cut into its pipeline stages,
// each run with its redirections; see command_interpreter.h. Batch files are
// read in batch_file.cpp, the internal commands in internal_commands.cpp and
// interpreter_file_commands.cpp, programs started in program_launch.cpp.
#include "dos/command_interpreter.h"

#include <cctype>
#include <memory>

#include "dos/interpreter_parts.h"
#include "platform/dos_paths.h"
#include "platform/process_streams.h"
#include "text/command_words.h"

namespace quorvel::platform {

CommandInterpreter::CommandInterpreter(std::FILE* out, std::FILE* in, std::FILE* errors)
    : streams_{out, in}, console_(out), errors_(errors)
{
}

int CommandInterpreter::run(const std::string& commandLine)
{
    environment_ = EnvironmentBlock::ofProcess();
    echoOn_ = true;
    exitRequested_ = false;
    if (trimCommand(commandLine).empty())
        startShell();
    else
        execute(commandLine, nullptr);
    return errorlevel_;
}

void CommandInterpreter::say(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), streams_.out);
    std::fputs(streams_.toFile ? "\r\n" : "\n", streams_.out);
    std::fflush(streams_.out);
}

void CommandInterpreter::complain(std::string_view text)
{
    std::fflush(streams_.out);
    std::fwrite(text.data(), 1, text.size(), console_);
    std::fputs("\n", console_);
    std::fflush(console_);
}

// A write to the command's output that failed (a full disk) is never
// dropped silently: it is said on the error stream and the command fails.
void CommandInterpreter::checkOutput(std::string_view target)
{
    if (std::fflush(streams_.out) == 0 && !std::ferror(streams_.out)) return;
    std::clearerr(streams_.out);
    std::string text = "Write failure - " + std::string(target) + "\n";
    std::fwrite(text.data(), 1, text.size(), errors_);
    std::fflush(errors_);
    errorlevel_ = 1;
}

void CommandInterpreter::execute(std::string_view line, Batch* batch)
{
    if (line.size() > kBatchLineLimit) {
        complain("Line too long");
        return;
    }
    line = trimLeft(line);
    while (!line.empty() && line.front() == '@') line = trimLeft(line.substr(1));
    line = trimCommand(line);
    if (line.empty() || line.front() == ':' || exitRequested_) return;
    // A remark is never read for redirection: its text may hold any sign.
    if (lowerCase(firstWord(line)) == "rem") return;
    std::optional<std::vector<CommandStage>> stages = splitPipeline(line);
    if (!stages)
        complain("Syntax error");
    else if (!redirects(*stages)) {
        executeCommand(line, batch);
        checkOutput("CON");
    } else
        runStages(*stages, batch);
}

void CommandInterpreter::executeCommand(std::string_view command, Batch* batch)
{
    command = trimCommand(command);
    if (command.empty() || exitRequested_) return;
    std::string word = lowerCase(firstWord(command));
    if (word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]))) {
        changeDrive(word[0]);
        return;
    }
    if (!runInternal(word, command, batch)) runProgramLine(command, batch, false);
}

namespace {

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FileHandle adopt(std::FILE* file) { return FileHandle(file, &std::fclose); }

}  // namespace

// Each stage runs with its own streams; a pipe's temporary file takes one
// stage's output and, rewound, is the next stage's input.
void CommandInterpreter::runStages(const std::vector<CommandStage>& stages, Batch* batch)
{
    const Streams saved = streams_;
    FileHandle pipeIn = adopt(nullptr);
    for (std::size_t i = 0; i < stages.size() && !exitRequested_; ++i) {
        FileHandle pipeOut = adopt(i + 1 < stages.size() ? openPipeFile() : nullptr);
        Streams streams = saved;
        if (!openStageStreams(stages[i], pipeIn.get(), pipeOut.get(), streams)) break;
        streams_ = streams;
        executeCommand(stages[i].command, batch);
        checkOutput(!stages[i].output.empty() ? std::string_view(stages[i].output) : pipeOut ? "PIPE" : "CON");
        if (streams.in != saved.in && streams.in != pipeIn.get()) std::fclose(streams.in);
        if (streams.out != saved.out && streams.out != pipeOut.get()) std::fclose(streams.out);
        streams_ = saved;
        if (pipeOut) std::rewind(pipeOut.get());
        pipeIn = std::move(pipeOut);
    }
}

bool CommandInterpreter::openStageStreams(const CommandStage& stage, std::FILE* pipeIn, std::FILE* pipeOut,
                                          Streams& streams)
{
    // CON is the interpreter's own input and output: no redirection.
    std::FILE* in = pipeIn;
    if (namesConsoleDevice(stage.input)) {
        in = nullptr;
    } else if (!stage.input.empty()) {
        if (!onValidDrive(stage.input)) return false;
        in = openRedirection(stage.input, "rb");
        if (!in) {
            complain("File not found");
            return false;
        }
    }
    std::FILE* out = pipeOut;
    if (namesConsoleDevice(stage.output)) {
        out = nullptr;
    } else if (!stage.output.empty()) {
        out = onValidDrive(stage.output) ? openRedirection(stage.output, stage.append ? "ab" : "wb") : nullptr;
        if (!out) {
            if (driveIsValid(stage.output)) complain("File creation error");
            if (in && in != pipeIn) std::fclose(in);
            return false;
        }
    }
    if (in) {
        streams.in = in;
        streams.childInput = streamDescriptor(in);
    }
    if (out) {
        streams.out = out;
        streams.childOutput = streamDescriptor(out);
        streams.toFile = true;
    }
    return true;
}

}  // namespace quorvel::platform
