// The built-in command interpreter; see command_interpreter.h.
#include "platform/command_interpreter.h"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/child_process.h"
#include "platform/command_words.h"
#include "platform/dos_paths.h"
#include "platform/files.h"
#include "platform/for_command.h"

namespace quorvel::platform {

namespace {

// Longest batch line kept, as read and after its parameters are put in;
// the rest of a longer line is dropped, never run.
constexpr std::size_t kBatchLineLimit = 1023;
// Nested call and command levels; deeper ones are refused, not run.
constexpr int kMaxNesting = 32;

bool endsWithIgnoringCase(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && lowerCase(text.substr(text.size() - tail.size())) == tail;
}

// Batch parameters and environment variables put into a batch line: %0 to
// %9, %% for a percent sign, %NAME% for the environment; a lone % is dropped.
// The line stays within the batch line limit, so "set x=%x%%x%..." cannot
// grow without end.
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& args, const EnvironmentBlock& environment)
{
    std::string out;
    for (std::size_t i = 0; i < line.size() && out.size() < kBatchLineLimit; ++i) {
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
            std::string_view name = close == std::string_view::npos ? std::string_view() : line.substr(i + 1, close - i - 1);
            if (!name.empty() && name.find_first_of(" \t") == std::string_view::npos) {
                out += environment.value(name);
                i = close;
            }
        }
    }
    if (out.size() > kBatchLineLimit) out.resize(kBatchLineLimit);
    return out;
}

// IF EXIST: a file, a folder or a pattern; "folder\NUL" is the usual test
// for a folder, and holds exactly when the folder exists.
bool dosNameExists(std::string_view name)
{
    if (namesNulDevice(name)) {
        std::string_view folder = dosFolderPart(name);
        return folder.empty() || (driveIsValid(folder) && isDirectory(folder));
    }
    return hasWildcard(name) ? !findFiles(name, FindKind::FilesAndHidden).empty() : fileExists(name);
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
        } else if (line.size() < kBatchLineLimit) {
            line.push_back(static_cast<char>(c));
        }
    }
    std::fclose(file);
    return lines;
}

constexpr int kCtrlC = 3;
constexpr int kEscape = 27;

// A key is all the bytes it sends: a function or arrow key sends an escape
// sequence (F1 is Esc O P, Left is Esc [ D), which must not be left for the
// next program to read as keys (Quorvel started again in the station loop
// would take F1's "P" for its priority editor). After the Esc, in raw mode
// with a read time-out of a tenth of a second, this takes the rest of one
// sequence and nothing after it, so keys typed ahead stay keys.
void skipEscapeSequence(int fd)
{
    auto next = [fd] {
        unsigned char byte = 0;
        return ::read(fd, &byte, 1) == 1 ? int{byte} : EOF;
    };
    int introducer = next();
    if (introducer == 'O') {
        next();
    } else if (introducer == '[') {
        for (int byte = next(); byte != EOF && !(byte >= 0x40 && byte <= 0x7E); byte = next()) {}
    }
}

// One key from a terminal (no Enter needed), or one byte from a file or
// pipe; EOF at the end of the input. On a terminal Ctrl-C is read as a key
// and raised only after the terminal's mode is back, so an interrupted
// interpreter never leaves the terminal without echo.
int readAnyKey(std::FILE* in)
{
    int fd = ::fileno(in);
    termios saved {};
    if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &saved) != 0) return std::fgetc(in);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &raw);
    unsigned char key = 0;
    ssize_t got = ::read(fd, &key, 1);
    if (got == 1 && key == kEscape) {
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 1;
        ::tcsetattr(fd, TCSANOW, &raw);
        skipEscapeSequence(fd);
    }
    ::tcsetattr(fd, TCSANOW, &saved);
    if (got == 1 && key == kCtrlC) ::raise(SIGINT);
    return got == 1 ? key : EOF;
}

}  // namespace

struct CommandInterpreter::Batch {
    std::vector<std::string> lines;
    std::vector<std::string> args;  // %0 (the name as called) to %9 and beyond, for shift
    std::size_t next = 0;
    bool ended = false;
};

CommandInterpreter::CommandInterpreter(std::FILE* out, std::FILE* in) : streams_{out, in}, console_(out) {}

int CommandInterpreter::run(const std::string& commandLine)
{
    environment_ = EnvironmentBlock::ofProcess();
    echoOn_ = true;
    exitRequested_ = false;
    if (trimCommand(commandLine).empty()) startShell();
    else execute(commandLine, nullptr);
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

void CommandInterpreter::execute(std::string_view line, Batch* batch)
{
    line = trimLeft(line);
    while (!line.empty() && line.front() == '@') line = trimLeft(line.substr(1));
    line = trimCommand(line);
    if (line.empty() || line.front() == ':' || exitRequested_) return;
    // A remark is never read for redirection: its text may hold any sign.
    if (lowerCase(firstWord(line)) == "rem") return;
    std::optional<std::vector<CommandStage>> stages = splitPipeline(line);
    if (!stages) complain("Syntax error");
    else if (!redirects(*stages)) executeCommand(line, batch);
    else runStages(*stages, batch);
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
        std::fflush(streams_.out);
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
        streams.childInput = ::fileno(in);
    }
    if (out) {
        streams.out = out;
        streams.childOutput = ::fileno(out);
        streams.toFile = true;
    }
    return true;
}

ChildSetup CommandInterpreter::childSetup() const
{
    std::fflush(streams_.out);
    ChildSetup setup;
    setup.environment = &environment_;
    setup.input = streams_.childInput;
    setup.output = streams_.childOutput;
    return setup;
}

bool CommandInterpreter::runInternal(const std::string& word, std::string_view line, Batch* batch)
{
    using Handler = void (*)(CommandInterpreter&, std::string_view rest, Batch* batch);
    struct Internal {
        const char* name;
        Handler handler;
    };
    // Longer names first where one begins with another (command.com, rename).
    static const Internal kInternals[] = {
        {"command.com", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.nestedInterpreter(rest); }},
        {"command", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.nestedInterpreter(rest); }},
        {"del", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.deleteFiles(rest); }},
        {"erase", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.deleteFiles(rest); }},
        {"copy", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.copyFiles(rest); }},
        {"rename", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.renameFiles(rest); }},
        {"ren", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.renameFiles(rest); }},
        {"echo", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.echo(rest); }},
        {"cls", [](CommandInterpreter& self, std::string_view, Batch*) { self.clearScreen(); }},
        {"pause", [](CommandInterpreter& self, std::string_view, Batch*) { self.pause(); }},
        {"rem", [](CommandInterpreter&, std::string_view, Batch*) {}},
        {"call", [](CommandInterpreter& self, std::string_view rest, Batch* current) { self.call(rest, current); }},
        {"goto",
         [](CommandInterpreter& self, std::string_view rest, Batch* current) {
             if (current) self.jumpTo(*current, firstWord(rest));
         }},
        {"if", [](CommandInterpreter& self, std::string_view rest, Batch* current) { self.conditional(rest, current); }},
        {"for", [](CommandInterpreter& self, std::string_view rest, Batch* current) { self.forEach(rest, current); }},
        {"set", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.setVariable(rest); }},
        {"type", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.typeFile(rest); }},
        {"mkdir", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.makeFolder(rest); }},
        {"md", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.makeFolder(rest); }},
        {"rmdir", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.removeFolder(rest); }},
        {"rd", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.removeFolder(rest); }},
        {"shift",
         [](CommandInterpreter&, std::string_view, Batch* current) {
             if (current && !current->args.empty()) current->args.erase(current->args.begin());
         }},
        {"chdir", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.changeFolder(rest); }},
        {"cd", [](CommandInterpreter& self, std::string_view rest, Batch*) { self.changeFolder(rest); }},
        {"exit", [](CommandInterpreter& self, std::string_view, Batch*) { self.exitRequested_ = true; }},
    };
    for (const Internal& internal : kInternals) {
        std::string_view name(internal.name);
        // "echo." and "cd.." run the command with the rest as its text.
        bool joined = word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
                      std::string_view(".\\/").find(word[name.size()]) != std::string_view::npos;
        if (word == name || joined) {
            internal.handler(*this, line.substr(name.size()), batch);
            return true;
        }
    }
    return false;
}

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

void CommandInterpreter::runProgramLine(std::string_view line, Batch* batch, bool called)
{
    std::string_view tail;
    std::string name(firstWord(line, &tail));
    std::string path = findProgramOnPath(name, environment_.value("PATH"));
    if (path.empty()) {
        complain("Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    if (endsWithIgnoringCase(path, ".bat")) {
        std::vector<std::string> parameters = splitBatchParameters(tail);
        parameters.insert(parameters.begin(), name);
        runBatchFile(path, parameters);
        // A batch file named without call takes over: the calling one does not go on.
        if (batch && !called) batch->ended = true;
        return;
    }
    ProgramRun result = runProgramWithTail(path, std::string(tail), childSetup());
    if (result.startError != 0) {
        complain(result.startError == kStartNoMemory ? "Insufficient memory" : "Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    errorlevel_ = result.exitCode;
}

void CommandInterpreter::runBatchFile(const std::string& hostPath, const std::vector<std::string>& args)
{
    if (callDepth_ >= kMaxNesting) {
        complain("Batch nesting too deep");
        return;
    }
    Batch batch;
    batch.lines = readBatchLines(hostPath);
    batch.args = args;
    ++callDepth_;
    runBatchLines(batch);
    --callDepth_;
}

void CommandInterpreter::runBatchLines(Batch& batch)
{
    while (!batch.ended && !exitRequested_ && batch.next < batch.lines.size()) {
        std::string line = expandBatchLine(batch.lines[batch.next++], batch.args, environment_);
        // A batch file that hands its own parameters on twice, nested, would
        // otherwise double its line at every level.
        if (line.size() > kBatchLineLimit) line.resize(kBatchLineLimit);
        std::string_view shown = trimCommand(line);
        if (echoOn_ && !shown.empty() && shown.front() != '@' && shown.front() != ':') {
            say("");
            say(dosCurrentFolder() + ">" + std::string(shown));
        }
        execute(line, &batch);
    }
}

void CommandInterpreter::startShell()
{
    std::string shell = environment_.value("SHELL");
    ProgramRun result = runProgram(shell.empty() ? "/bin/sh" : shell, {}, childSetup());
    if (result.startError != 0) {
        complain("Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    errorlevel_ = result.exitCode;
}

void CommandInterpreter::echo(std::string_view rest)
{
    std::string_view text = trimCommand(rest);
    std::string lower = lowerCase(text);
    if (!rest.empty() && !isBlank(rest.front())) say(rest.substr(1));  // echo. echo/ echo\ .
    else if (text.empty()) say(echoOn_ ? "ECHO is on" : "ECHO is off");
    else if (lower == "off") echoOn_ = false;
    else if (lower == "on") echoOn_ = true;
    else say(rest.substr(1));
}

void CommandInterpreter::pause()
{
    std::fputs("Press any key to continue . . .", streams_.out);
    std::fflush(streams_.out);
    int key = readAnyKey(streams_.in);
    // No keyboard (the end of the input): nobody can ever answer, so the
    // pause ends as Ctrl-C typed there does, and a station loop left
    // without a keyboard stops instead of running on.
    if (key == EOF) ::raise(SIGINT);
    // Ctrl-C that did not end the process (Quorvel ignores it while a child
    // runs) still ends the batch files, as "Hit ^C to abort" promises.
    if (key == kCtrlC || key == EOF) exitRequested_ = true;
    say("");
}

void CommandInterpreter::clearScreen()
{
    if (!::isatty(::fileno(streams_.out))) return;
    std::fputs("\x1b[H\x1b[2J", streams_.out);
    std::fflush(streams_.out);
}

// Deleting every file of a folder asks first, as DOS did; only Y goes on
// (the end of the input answers no).
bool CommandInterpreter::confirmDeleteAll()
{
    std::fputs("All files in directory will be deleted!", streams_.out);
    say("");
    std::fputs("Are you sure (Y/N)?", streams_.out);
    std::fflush(streams_.out);
    int answer = readAnyKey(streams_.in);
    say("");
    return answer == 'y' || answer == 'Y';
}

void CommandInterpreter::conditional(std::string_view rest, Batch* batch)
{
    std::string_view tail;
    bool negate = lowerCase(firstWord(rest, &tail)) == "not";
    std::optional<bool> holds = conditionHolds(trimLeft(negate ? tail : rest), tail);
    if (!holds) {
        complain("Syntax error");
        return;
    }
    if (*holds != negate) execute(tail, batch);
}

// Whether the condition text starts with ("errorlevel N", "exist NAME" or
// "A==B") holds; command gets what follows the condition. Nothing when it is
// malformed.
std::optional<bool> CommandInterpreter::conditionHolds(std::string_view text, std::string_view& command) const
{
    std::string kind = lowerCase(firstWord(text, &command));
    if (kind == "errorlevel" || kind == "exist") {
        std::string_view operand = firstWord(command, &command);
        if (operand.empty()) return std::nullopt;
        if (kind == "exist") return dosNameExists(operand);
        if (operand.find_first_not_of("0123456789") != std::string_view::npos || operand.size() > 5)
            return std::nullopt;
        return errorlevel_ >= std::atoi(std::string(operand).c_str());
    }
    std::size_t equals = text.find("==");
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view left = trimCommand(text.substr(0, equals));
    std::string_view right = firstWord(text.substr(equals + 2), &command);
    return left == right;
}

bool CommandInterpreter::onValidDrive(std::string_view dosName)
{
    if (driveIsValid(dosName)) return true;
    complain("Invalid drive specification");
    return false;
}

void CommandInterpreter::changeFolder(std::string_view rest)
{
    std::string_view target = firstWord(rest);
    if (target.empty()) {
        say(dosCurrentFolder());
        return;
    }
    if (!onValidDrive(target)) return;
    if (target.size() == 2 && target[1] == ':') say(dosFolderOfDrive(target[0]));
    else if (!changeDosFolder(target)) complain("Invalid directory");
}

void CommandInterpreter::changeDrive(char letter)
{
    if (!selectDrive(letter)) complain("Invalid drive specification");
}

void CommandInterpreter::setVariable(std::string_view rest)
{
    SetRequest request = readSetRequest(rest);
    if (request.kind == SetRequest::List) {
        for (const std::string& entry : environment_.entries()) say(entry);
    } else if (request.kind == SetRequest::Invalid) {
        complain("Syntax error");
    } else {
        environment_.set(request.name, request.value);
    }
}

void CommandInterpreter::forEach(std::string_view rest, Batch* batch)
{
    std::optional<ForCommand> loop = readForCommand(rest);
    if (!loop) {
        complain("Syntax error");
        return;
    }
    if (inFor_) {
        complain("FOR cannot be nested");
        return;
    }
    inFor_ = true;
    for (const std::string& item : forItems(loop->items)) {
        if (exitRequested_ || (batch && batch->ended)) break;
        execute(substituteForVariable(loop->command, loop->variable, item), batch);
    }
    inFor_ = false;
}

void CommandInterpreter::nestedInterpreter(std::string_view rest)
{
    std::string_view tail = rest;
    bool hasCommand = false;
    while (!trimLeft(tail).empty()) {
        std::string_view word = firstWord(tail, &tail);
        if (lowerCase(word) == "/c") {
            hasCommand = true;
            break;
        }
    }
    if (!hasCommand) {
        startShell();
        return;
    }
    if (callDepth_ >= kMaxNesting) {
        complain("Batch nesting too deep");
        return;
    }
    CommandInterpreter inner(streams_.out, streams_.in);
    inner.streams_ = streams_;
    inner.console_ = console_;
    inner.environment_ = environment_;  // a child interpreter's copy: its SETs stay its own
    inner.callDepth_ = callDepth_ + 1;
    inner.errorlevel_ = errorlevel_;
    if (!trimCommand(tail).empty()) inner.execute(tail, nullptr);
    errorlevel_ = inner.errorlevel_;
}

}  // namespace quorvel::platform
