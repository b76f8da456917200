// The built-in command interpreter: command lines and .bat files run the way
// the DOS command interpreter ran them, so the station's batch files work
// unchanged. Internal commands: del/erase, copy, ren/rename (all with
// wildcards), type, md/mkdir, rd/rmdir, echo, cls, pause, rem, call, goto
// and :labels, if [not] errorlevel/exist/==, for %v in (set) do, set,
// shift, cd/chdir, drive
// letters, exit, and command[.com] [/e:N] [/c ...]; "<", ">", ">>" and "|"
// on any line. DOS names go through the drive rule (dos_paths.h), and the
// file commands act only beneath a drive's root (drive_files.h). Any other
// word names a program, found case-blind in the current folder and then on
// PATH as the name, .com, .exe or .bat (a batch file named without CALL takes
// the running one's place, as DOS chained them), and started directly with its
// arguments cut as a shell would (quotes group) and its tail in
// QUORVEL_CMDLINE. No text ever reaches a shell: ; & $(...) and backquotes
// are plain characters. SET changes the interpreter's own environment copy,
// taken afresh from the process at each run, never the process's own, and
// held to 32,768 bytes ("Out of environment space"). TYPE and FOR stream:
// neither holds a file or a folder's names whole.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/redirection.h"
#include "host/commands.h"
#include "platform/child_process.h"
#include "platform/environment_block.h"
#include "platform/files.h"

namespace quorvel::platform {

class CommandInterpreter : public Commands {
public:
    static constexpr char kEndOfFile = 0x1A;  // Ctrl-Z ends a DOS text file

    // Text (echo, messages, prompts) goes to out; pause reads a key from in,
    // and at the end of in ends the batch files as Ctrl-C does (SIGINT
    // raised, then the batch ended when the signal does not end the process).
    // A write that fails (a full disk, redirected or not) is said on errors
    // and leaves errorlevel 1.
    explicit CommandInterpreter(std::FILE* out = stdout, std::FILE* in = stdin, std::FILE* errors = stderr);

    // Runs one line; an empty line starts the interactive shell ($SHELL, else
    // /bin/sh). Returns the errorlevel afterwards: the last program's exit
    // code, 1 after "Bad command or file name".
    int run(const std::string& commandLine) override;
    int errorlevel() const { return errorlevel_; }

private:
    struct Batch;
    // Where text and programs' standard streams go; redirection swaps them.
    struct Streams {
        std::FILE* out;
        std::FILE* in;
        int childInput = -1;  // -1: programs take the process's own
        int childOutput = -1;
        bool toFile = false;  // text lines then end in CR LF, as DOS wrote them
    };

    void execute(std::string_view line, Batch* batch);
    void executeCommand(std::string_view command, Batch* batch);
    void runStages(const std::vector<CommandStage>& stages, Batch* batch);
    bool openStageStreams(const CommandStage& stage, std::FILE* pipeIn, std::FILE* pipeOut, Streams& streams);
    ChildSetup childSetup() const;
    bool runInternal(const std::string& word, std::string_view rest, Batch* batch);
    void runProgramLine(std::string_view line, Batch* batch, bool called);
    void runBatchFile(const std::string& hostPath, const std::vector<std::string>& args);
    void chainTo(Batch& batch, const std::string& hostPath, const std::vector<std::string>& args);
    void checkOutput(std::string_view target);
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
    void changeFolder(std::string_view rest);
    void changeDrive(char letter);
    void setVariable(std::string_view rest);
    void forEach(std::string_view rest, Batch* batch);
    bool onValidDrive(std::string_view dosName);  // says so when the name's drive has no mapping
    void nestedInterpreter(std::string_view rest);
    void say(std::string_view text);  // one line of text to out
    // An error message: to the screen even when output is redirected, as
    // DOS's interpreter wrote its messages, so "> log" never hides one.
    void complain(std::string_view text);

    // File commands (interpreter_file_commands.cpp).
    void deleteFiles(std::string_view rest);
    void copyFiles(std::string_view rest);
    std::vector<FoundFile> findCopySources(const std::string& sourceNames);
    void renameFiles(std::string_view rest);
    void typeFile(std::string_view rest);
    // The one name md, rd and type take; nothing (and said why) when missing or on an unmapped drive.
    std::optional<std::string> singleName(std::string_view rest);
    void makeFolder(std::string_view rest);
    void removeFolder(std::string_view rest);

    Streams streams_;
    std::FILE* console_;  // the out given at construction, before any redirection
    std::FILE* errors_;
    EnvironmentBlock environment_;
    int errorlevel_ = 0;
    bool echoOn_ = true;
    bool exitRequested_ = false;
    int callDepth_ = 0;
    bool inFor_ = false;
};

// The name a DOS rename or copy pattern gives a file: per part (name,
// extension) '?' takes the source's character at that place, '*' the rest
// of the source's part, anything else stands for itself.
std::string renamedName(std::string_view pattern, std::string_view sourceName);

}  // namespace quorvel::platform
