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

#include "platform/child_process.h"
#include "platform/files.h"

namespace quorvel::platform {

namespace {

// Longest batch line kept, as read and after its parameters are put in;
// the rest of a longer line is dropped, never run.
constexpr std::size_t kBatchLineLimit = 1023;
// Nested call and command levels; deeper ones are refused, not run.
constexpr int kMaxNesting = 32;
constexpr char kEndOfFile = 0x1A;  // Ctrl-Z ends a DOS text file

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trim(std::string_view text)
{
    text = trimLeft(text);
    // A line end closing a command line (as a program may hand one over) ends the command.
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The first blank-separated word of text, and what follows it.
std::string_view firstWord(std::string_view text, std::string_view* rest = nullptr)
{
    text = trimLeft(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    if (rest) *rest = text.substr(end);
    return text.substr(0, end);
}

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool endsWithIgnoringCase(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && lowerCase(text.substr(text.size() - tail.size())) == tail;
}

std::vector<std::string> nonSwitchWords(std::string_view text)
{
    std::vector<std::string> words = splitAtBlanks(text);
    std::erase_if(words, [](const std::string& word) { return word[0] == '/'; });
    return words;
}

std::string renamedPart(std::string_view pattern, std::string_view source)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*') {
            if (i < source.size()) out += source.substr(i);
            break;
        }
        if (pattern[i] != '?') out.push_back(pattern[i]);
        else if (i < source.size()) out.push_back(source[i]);
    }
    return out;
}

// The folder part of a DOS name with its separator ("c:\pb\"), or empty.
std::string_view folderPart(std::string_view dosName)
{
    std::size_t at = dosName.find_last_of("\\/:");
    return at == std::string_view::npos ? std::string_view() : dosName.substr(0, at + 1);
}

// The DOS name a wildcard copy target gives one source: the target's folder
// and the name its pattern makes of the source's.
std::string patternedTarget(std::string_view target, std::string_view sourceName)
{
    std::string_view folder = folderPart(target);
    return std::string(folder) + renamedName(target.substr(folder.size()), sourceName);
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool copyContents(const std::string& from, const std::string& to, bool append)
{
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to.c_str(), append ? "ab" : "wb");
    bool ok = out != nullptr;
    char buffer[32768];
    std::size_t got = 0;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, got, out) == got;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    return ok;
}

// A DOS copy keeps the source's date and time.
void keepModificationTime(const std::string& from, const std::string& to)
{
    std::error_code ignored;
    auto when = std::filesystem::last_write_time(from, ignored);
    if (!ignored) std::filesystem::last_write_time(to, when, ignored);
}

// Batch parameters and environment variables put into a batch line: %0 to
// %9, %% for a percent sign, %NAME% for the environment; a lone % is dropped.
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& args)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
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
                out += environmentValue(std::string(name).c_str());
                i = close;
            }
        }
    }
    return out;
}

std::vector<std::string> readBatchLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return lines;
    std::string line;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c == EOF || c == kEndOfFile || c == '\n') {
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
    ::tcsetattr(fd, TCSANOW, &saved);
    if (got == 1 && key == kCtrlC) ::raise(SIGINT);
    return got == 1 ? key : EOF;
}

}  // namespace

std::string renamedName(std::string_view pattern, std::string_view sourceName)
{
    std::string_view patternBase, patternExtension, sourceBase, sourceExtension;
    bool patternDot = splitDosName(pattern, patternBase, patternExtension);
    splitDosName(sourceName, sourceBase, sourceExtension);
    if (!patternDot && !pattern.empty() && pattern.back() == '.') patternBase = pattern.substr(0, pattern.size() - 1);
    std::string name = renamedPart(patternBase, sourceBase);
    std::string extension = patternDot ? renamedPart(patternExtension, sourceExtension) : std::string();
    return extension.empty() ? name : name + "." + extension;
}

struct CommandInterpreter::Batch {
    std::vector<std::string> lines;
    std::vector<std::string> args;  // %0 (the name as called) to %9 and beyond, for shift
    std::size_t next = 0;
    bool ended = false;
};

CommandInterpreter::CommandInterpreter(std::FILE* out, std::FILE* in) : out_(out), in_(in) {}

int CommandInterpreter::run(const std::string& commandLine)
{
    echoOn_ = true;
    exitRequested_ = false;
    if (trim(commandLine).empty()) startShell();
    else execute(commandLine, nullptr);
    return errorlevel_;
}

void CommandInterpreter::say(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void CommandInterpreter::execute(std::string_view line, Batch* batch)
{
    line = trimLeft(line);
    while (!line.empty() && line.front() == '@') line = trimLeft(line.substr(1));
    line = trim(line);
    if (line.empty() || line.front() == ':' || exitRequested_) return;
    std::string word = lowerCase(firstWord(line));
    if (word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]))) {
        changeFolder(line);
        return;
    }
    if (!runInternal(word, line, batch)) runProgramLine(line, batch, false);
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
        {"call", [](CommandInterpreter& self, std::string_view rest, Batch* batch) { self.call(rest, batch); }},
        {"goto",
         [](CommandInterpreter& self, std::string_view rest, Batch* batch) {
             if (batch) self.jumpTo(*batch, firstWord(rest));
         }},
        {"if", [](CommandInterpreter& self, std::string_view rest, Batch* batch) { self.conditional(rest, batch); }},
        {"shift",
         [](CommandInterpreter&, std::string_view, Batch* batch) {
             if (batch && !batch->args.empty()) batch->args.erase(batch->args.begin());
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
    std::string_view called = trim(rest);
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
    say("Label not found");
    batch.ended = true;
}

void CommandInterpreter::runProgramLine(std::string_view line, Batch* batch, bool called)
{
    std::vector<std::string> words = splitAtBlanks(line);
    std::string path = findProgram(words[0]);
    if (path.empty()) {
        say("Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    if (endsWithIgnoringCase(path, ".bat")) {
        runBatchFile(path, words);
        // A batch file named without call takes over: the calling one does not go on.
        if (batch && !called) batch->ended = true;
        return;
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    ProgramRun result = runProgram(path, args);
    if (result.startError != 0) {
        say(result.startError == kStartNoMemory ? "Insufficient memory" : "Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    errorlevel_ = result.exitCode;
}

void CommandInterpreter::runBatchFile(const std::string& hostPath, const std::vector<std::string>& args)
{
    if (callDepth_ >= kMaxNesting) {
        say("Batch nesting too deep");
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
        std::string line = expandBatchLine(batch.lines[batch.next++], batch.args);
        // A batch file that hands its own parameters on twice, nested, would
        // otherwise double its line at every level.
        if (line.size() > kBatchLineLimit) line.resize(kBatchLineLimit);
        std::string_view shown = trim(line);
        if (echoOn_ && !shown.empty() && shown.front() != '@' && shown.front() != ':') {
            say("");
            say(currentDirectory() + ">" + std::string(shown));
        }
        execute(line, &batch);
    }
}

void CommandInterpreter::startShell()
{
    std::string shell = environmentValue("SHELL");
    ProgramRun result = runProgram(shell.empty() ? "/bin/sh" : shell, {});
    if (result.startError != 0) {
        say("Bad command or file name");
        errorlevel_ = 1;
        return;
    }
    errorlevel_ = result.exitCode;
}

void CommandInterpreter::echo(std::string_view rest)
{
    std::string_view text = trim(rest);
    std::string lower = lowerCase(text);
    if (!rest.empty() && !isBlank(rest.front())) say(rest.substr(1));  // echo. echo/ echo\ .
    else if (text.empty()) say(echoOn_ ? "ECHO is on" : "ECHO is off");
    else if (lower == "off") echoOn_ = false;
    else if (lower == "on") echoOn_ = true;
    else say(rest.substr(1));
}

void CommandInterpreter::pause()
{
    std::fputs("Press any key to continue . . .", out_);
    std::fflush(out_);
    // Ctrl-C that did not end the process (Quorvel ignores it while a child
    // runs) still ends the batch files, as "Hit ^C to abort" promises.
    if (readAnyKey(in_) == kCtrlC) exitRequested_ = true;
    say("");
}

void CommandInterpreter::clearScreen()
{
    if (!::isatty(::fileno(out_))) return;
    std::fputs("\x1b[H\x1b[2J", out_);
    std::fflush(out_);
}

// Deleting every file of a folder asks first, as DOS did; only Y goes on
// (the end of the input answers no).
bool CommandInterpreter::confirmDeleteAll()
{
    std::fputs("All files in directory will be deleted!\nAre you sure (Y/N)?", out_);
    std::fflush(out_);
    int answer = readAnyKey(in_);
    say("");
    return answer == 'y' || answer == 'Y';
}

void CommandInterpreter::conditional(std::string_view rest, Batch* batch)
{
    std::string_view tail;
    bool negate = lowerCase(firstWord(rest, &tail)) == "not";
    std::optional<bool> holds = conditionHolds(trimLeft(negate ? tail : rest), tail);
    if (!holds) {
        say("Syntax error");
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
        if (kind == "exist")
            return hasWildcard(operand) ? !findFiles(operand, FindKind::FilesAndHidden).empty() : fileExists(operand);
        if (operand.find_first_not_of("0123456789") != std::string_view::npos || operand.size() > 5)
            return std::nullopt;
        return errorlevel_ >= std::atoi(std::string(operand).c_str());
    }
    std::size_t equals = text.find("==");
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view left = trim(text.substr(0, equals));
    std::string_view right = firstWord(text.substr(equals + 2), &command);
    return left == right;
}

void CommandInterpreter::deleteFiles(std::string_view rest)
{
    std::vector<std::string> names = nonSwitchWords(rest);
    if (names.empty()) say("Required parameter missing");
    for (const std::string& name : names) {
        if (std::string_view(name).substr(folderPart(name).size()) == "*.*" && !confirmDeleteAll()) continue;
        std::vector<FoundFile> files = findFiles(name, FindKind::Files);
        if (files.empty()) say("File not found");
        for (const FoundFile& file : files)
            if (std::remove(file.hostPath.c_str()) != 0) say("Access denied");
    }
}

void CommandInterpreter::copyFiles(std::string_view rest)
{
    std::vector<std::string> words = nonSwitchWords(rest);
    if (words.empty()) {
        say("Required parameter missing");
        return;
    }
    const std::string& sourceNames = words[0];
    std::string target = words.size() > 1 ? words[1] : std::string(".");
    std::vector<FoundFile> sources = findCopySources(sourceNames);
    bool intoFolder = isDirectory(target) || std::string_view("\\/:").find(target.back()) != std::string_view::npos;
    bool patterned = hasWildcard(target);
    // Several sources into one named file are joined, as DOS does.
    bool join = !intoFolder && !patterned &&
                (sourceNames.find('+') != std::string::npos || hasWildcard(sourceNames) || sources.size() > 1);
    int copied = 0;
    std::string joined = hostPath(target);
    for (const FoundFile& source : sources) {
        std::string destination = joined;
        if (intoFolder) destination = hostPath(target + "\\" + source.name);
        else if (patterned) destination = hostPath(patternedTarget(target, source.name));
        if (sameFile(source.hostPath, destination)) {
            say(join ? "Content of destination lost before copy" : "File cannot be copied onto itself");
            continue;
        }
        bool append = join && copied > 0;
        if (!copyContents(source.hostPath, destination, append)) {
            say("File creation error - " + source.name);
            continue;
        }
        if (!join) keepModificationTime(source.hostPath, destination);
        if (!join || copied == 0) ++copied;
    }
    char counted[40];
    std::snprintf(counted, sizeof counted, "%9d file(s) copied", copied);
    say(counted);
}

// The files a copy takes: names joined by '+', each a file, a pattern or a
// folder (all its files); a name that finds nothing is reported.
std::vector<FoundFile> CommandInterpreter::findCopySources(const std::string& sourceNames)
{
    std::vector<FoundFile> sources;
    for (std::size_t pos = 0; pos <= sourceNames.size();) {
        std::size_t plus = std::min(sourceNames.find('+', pos), sourceNames.size());
        std::string piece = sourceNames.substr(pos, plus - pos);
        pos = plus + 1;
        if (piece.empty()) continue;
        std::vector<FoundFile> found = findFiles(isDirectory(piece) ? piece + "\\*.*" : piece, FindKind::Files);
        if (found.empty()) say("File not found - " + piece);
        sources.insert(sources.end(), found.begin(), found.end());
    }
    return sources;
}

void CommandInterpreter::renameFiles(std::string_view rest)
{
    std::vector<std::string> words = nonSwitchWords(rest);
    if (words.size() < 2) {
        say("Required parameter missing");
        return;
    }
    if (!folderPart(words[1]).empty()) {
        say("Invalid parameter");
        return;
    }
    std::vector<FoundFile> files = findFiles(words[0], FindKind::Files);
    if (files.empty()) say("Duplicate file name or file not found");
    for (const FoundFile& file : files) {
        std::string folder = file.hostPath.substr(0, file.hostPath.size() - file.name.size());
        std::string wanted = folder + renamedName(words[1], file.name);
        std::string existing = hostPath(wanted);
        bool taken = fileExists(existing) && !sameFile(existing, file.hostPath);
        if (taken || std::rename(file.hostPath.c_str(), wanted.c_str()) != 0)
            say("Duplicate file name or file not found");
    }
}

void CommandInterpreter::changeFolder(std::string_view rest)
{
    std::string_view target = trim(rest);
    if (target.empty()) {
        say(currentDirectory());
        return;
    }
    if (target.size() == 2 && target[1] == ':') {
        std::string root = driveRoot(target[0]);
        if (root.empty() || !changeDirectory(root)) say("Invalid drive");
        return;
    }
    std::string path = hostPath(firstWord(target));
    if (!isDirectory(path) || !changeDirectory(path)) say("Invalid directory");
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
        say("Batch nesting too deep");
        return;
    }
    CommandInterpreter inner(out_, in_);
    inner.callDepth_ = callDepth_ + 1;
    inner.errorlevel_ = errorlevel_;
    if (!trim(tail).empty()) inner.execute(tail, nullptr);
    errorlevel_ = inner.errorlevel_;
}

}  // namespace quorvel::platform
