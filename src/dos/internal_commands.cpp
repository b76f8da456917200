// The table of internal commands and the commands that do not work on
// files (those are in interpreter_file_commands.cpp); see command_interpreter.h.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "dos/for_command.h"
#include "dos/interpreter_parts.h"
#include "platform/any_key.h"
#include "platform/dos_paths.h"
#include "platform/files.h"
#include "platform/process_streams.h"
#include "text/command_words.h"

namespace quorvel::platform {

namespace {

// A drive letter with no folder mapped to it.
constexpr const char* kNoSuchDrive = "Invalid drive";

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

}  // namespace

bool CommandInterpreter::runInternal(const std::string& word, std::string_view line, Batch* batch)
{
    using Handler = void (*)(CommandInterpreter&, std::string_view rest, Batch * batch);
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
        {"if",
         [](CommandInterpreter& self, std::string_view rest, Batch* current) { self.conditional(rest, current); }},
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

void CommandInterpreter::echo(std::string_view rest)
{
    std::string_view text = trimCommand(rest);
    std::string lower = lowerCase(text);
    if (!rest.empty() && !isBlank(rest.front()))
        // "echo text" below prints the rest too, for another reason.
        say(rest.substr(1));  // NOLINT(bugprone-branch-clone): echo. echo/ echo\ .
    else if (text.empty())
        say(echoOn_ ? "ECHO is on" : "ECHO is off");
    else if (lower == "off")
        echoOn_ = false;
    else if (lower == "on")
        echoOn_ = true;
    else
        say(rest.substr(1));
}

void CommandInterpreter::pause()
{
    std::fputs("Press any key to continue . . .", streams_.out);
    std::fflush(streams_.out);
    int key = readAnyKey(streams_.in);
    // No keyboard (the end of the input): nobody can ever answer, so the
    // pause ends as Ctrl-C typed there does, and a station loop left
    // without a keyboard stops instead of running on.
    if (key == EOF) interruptThisProcess();
    // Ctrl-C that did not end the process (Quorvel ignores it while a child
    // runs) still ends the batch files, as "Hit ^C to abort" promises.
    if (key == kCtrlC || key == EOF) exitRequested_ = true;
    say("");
}

void CommandInterpreter::clearScreen()
{
    if (!isTerminal(streams_.out)) return;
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
    complain(kNoSuchDrive);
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
    if (target.size() == 2 && target[1] == ':')
        say(dosFolderOfDrive(target[0]));
    else if (!changeDosFolder(target))
        complain("Invalid directory");
}

void CommandInterpreter::changeDrive(char letter)
{
    if (!selectDrive(letter)) complain(kNoSuchDrive);
}

void CommandInterpreter::setVariable(std::string_view rest)
{
    SetRequest request = readSetRequest(rest);
    if (request.kind == SetRequest::List) {
        for (const std::string& entry : environment_.entries()) say(entry);
    } else if (request.kind == SetRequest::Invalid) {
        complain("Syntax error");
    } else if (std::size_t after = environment_.sizeAfterSetting(request.name, request.value);
               after > kEnvironmentLimit && after > environment_.size()) {
        complain("Out of environment space");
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
    walkForItems(loop->items, [&](const std::string& item) {
        execute(substituteForVariable(loop->command, loop->variable, item), batch);
        return !exitRequested_ && !(batch && (batch->ended || batch->chained));
    });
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
    CommandInterpreter inner(streams_.out, streams_.in, errors_);
    inner.streams_ = streams_;
    inner.console_ = console_;
    inner.environment_ = environment_;  // a child interpreter's copy: its SETs stay its own
    inner.callDepth_ = callDepth_ + 1;
    inner.errorlevel_ = errorlevel_;
    if (!trimCommand(tail).empty()) inner.execute(tail, nullptr);
    errorlevel_ = inner.errorlevel_;
}

}  // namespace quorvel::platform
