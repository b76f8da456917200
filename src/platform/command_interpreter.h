// The built-in command interpreter: command lines and .bat files run the way
// the DOS command interpreter ran them, so the station's batch files work
// unchanged. Internal commands: del/erase, copy, ren/rename (all with
// wildcards), echo, cls, pause, rem, call, goto and :labels, if [not]
// errorlevel/exist/==, shift, cd/chdir, drive letters, exit, and
// command[.com] [/e:N] [/c ...]. Any other word names a program, found
// case-blind in the current folder and then on PATH as the name, .com, .exe
// or .bat, and started directly with its arguments split at blanks. No text
// ever reaches a shell: ; | & < > $(...) and backquotes are plain characters.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commands.h"
#include "platform/files.h"

namespace quorvel::platform {

class CommandInterpreter : public Commands {
public:
    // Text (echo, messages, prompts) goes to out; pause reads a key from in,
    // and at the end of in ends the batch files as Ctrl-C does (SIGINT
    // raised, then the batch ended when the signal does not end the process).
    explicit CommandInterpreter(std::FILE* out = stdout, std::FILE* in = stdin);

    // Runs one line; an empty line starts the interactive shell ($SHELL, else
    // /bin/sh). Returns the errorlevel afterwards: the last program's exit
    // code, 1 after "Bad command or file name".
    int run(const std::string& commandLine) override;
    int errorlevel() const { return errorlevel_; }

private:
    struct Batch;

    void execute(std::string_view line, Batch* batch);
    bool runInternal(const std::string& word, std::string_view rest, Batch* batch);
    void runProgramLine(std::string_view line, Batch* batch, bool called);
    void runBatchFile(const std::string& hostPath, const std::vector<std::string>& args);
    void runBatchLines(Batch& batch);
    void jumpTo(Batch& batch, std::string_view label);
    void startShell();

    void echo(std::string_view rest);
    void pause();
    void clearScreen();
    bool confirmDeleteAll();
    void conditional(std::string_view rest, Batch* batch);
    std::optional<bool> conditionHolds(std::string_view text, std::string_view& command) const;
    void call(std::string_view rest, Batch* batch);
    void deleteFiles(std::string_view rest);
    void copyFiles(std::string_view rest);
    std::vector<FoundFile> findCopySources(const std::string& sourceNames);
    void renameFiles(std::string_view rest);
    void changeFolder(std::string_view rest);
    void nestedInterpreter(std::string_view rest);
    void say(std::string_view text);  // one line of text to out

    std::FILE* out_;
    std::FILE* in_;
    int errorlevel_ = 0;
    bool echoOn_ = true;
    bool exitRequested_ = false;
    int callDepth_ = 0;
};

// The name a DOS rename or copy pattern gives a file: per part (name,
// extension) '?' takes the source's character at that place, '*' the rest
// of the source's part, anything else stands for itself.
std::string renamedName(std::string_view pattern, std::string_view sourceName);

}  // namespace quorvel::platform
