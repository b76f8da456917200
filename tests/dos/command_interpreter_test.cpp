#include "dos/command_interpreter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>

#include "platform/child_process.h"
#include "support/child_scripts.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::platform {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;
using testing::writeScript;

// Runs lines with the text output caught in a file and an empty keyboard.
class Interpreter : public ::testing::Test {
protected:
    Interpreter() : out_(std::tmpfile()), in_(std::tmpfile()), errors_(std::tmpfile()), interpreter_(out_, in_, errors_)
    {
    }
    ~Interpreter() override
    {
        std::fclose(out_);
        std::fclose(in_);
        std::fclose(errors_);
    }
    static std::string contents(std::FILE* file)
    {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text.push_back(static_cast<char>(c));
        return text;
    }
    std::string output() { return contents(out_); }
    std::string errors() { return contents(errors_); }

    ScratchDir dir_;
    ScopedEnv driveC_{"QUORVEL_DRIVE_C", dir_.path().string()};
    std::FILE* out_;
    std::FILE* in_;
    std::FILE* errors_;
    CommandInterpreter interpreter_;
};

TEST_F(Interpreter, BatchFileWithCallArgumentsErrorlevelAndLabels)
{
    writeScript(dir_, "setlvl", "exit $1\n");
    dir_.write("sub.bat", "@echo sub %0 %1 %2 100%%\r\n@setlvl 9\r\n");
    dir_.write("MAIN.BAT",
               "@echo off\r\n"
               "echo start %1\r\n"
               "call SUB one two\r\n"
               "if not errorlevel 9 echo wrong\r\n"
               "setlvl 3\r\n"
               "if errorlevel 4 goto high\r\n"
               "if errorlevel 3 goto Three\r\n"
               "echo not reached\r\n"
               ":high\r\n"
               "echo wrong high\r\n"
               ":three\r\n"
               "if \"%2\"==\"\" echo no second\r\n"
               "echo.\r\n"
               "echo done\r\n");
    EXPECT_EQ(interpreter_.run("main x"), 3);
    EXPECT_EQ(output(), "start x\nsub SUB one two 100%\nno second\n\ndone\n");
}

TEST_F(Interpreter, EchoOnShowsEachLineAfterThePrompt)
{
    dir_.write("t.bat", "rem hello\r\n@echo quiet\r\necho\r\n");
    interpreter_.run("t.bat");
    std::string prompt = "C:\\>";
    EXPECT_EQ(output(), "\n" + prompt + "rem hello\nquiet\n\n" + prompt + "echo\nECHO is on\n");
}

TEST_F(Interpreter, DeleteCopyAndRenameTakeWildcards)
{
    for (const char* name : {"a.xul", "B.XUL", "keep.txt", "orbs120n.ele", "orbs121n.ele"}) dir_.write(name, name);
    std::filesystem::create_directory(dir_.path() / "Backup");

    interpreter_.run("rename *.xul *.out");
    EXPECT_TRUE(dir_.exists("a.out"));
    EXPECT_TRUE(dir_.exists("B.out"));
    EXPECT_EQ(dir_.read("B.out"), "B.XUL");

    interpreter_.run("ren orbs???n.ele orbs???n.o?");
    EXPECT_TRUE(dir_.exists("orbs120n.ol"));
    EXPECT_TRUE(dir_.exists("orbs121n.ol"));

    interpreter_.run("copy *.out backup");
    EXPECT_EQ(dir_.read("Backup/a.out"), "a.xul");
    interpreter_.run("copy keep.txt KEEP.BAK");
    EXPECT_EQ(dir_.read("KEEP.BAK"), "keep.txt");
    interpreter_.run("copy a.out+b.out both.txt");
    EXPECT_EQ(dir_.read("both.txt"), "a.xulB.XUL");

    interpreter_.run("del *.OUT");
    EXPECT_FALSE(dir_.exists("a.out"));
    EXPECT_FALSE(dir_.exists("B.out"));
    EXPECT_TRUE(dir_.exists("Backup/B.out"));
    interpreter_.run("erase nothing.*");
    interpreter_.run("ren keep.txt keep.bak");  // KEEP.BAK exists whatever its case
    EXPECT_TRUE(dir_.exists("keep.txt"));
    EXPECT_EQ(output(),
              "        2 file(s) copied\n        1 file(s) copied\n        1 file(s) copied\n"
              "File not found\nDuplicate file name or file not found\n");
}

TEST_F(Interpreter, IfExistFindsNamesWhateverTheirCaseAndTakesWildcards)
{
    dir_.write("Track.BAT", "");
    std::filesystem::create_directory(dir_.path() / "Keps");
    const char* lines[] = {
        "if exist track.bat echo 1", "if exist TRACK.BAT echo 2",    "if not exist track.bat echo no",
        "if exist gone.bat echo no", "if not exist gone.bat echo 3", "if exist *.bat echo 4",
        "if exist t?ack.* echo 5",   "if exist *.xul echo no",       "if exist keps echo 6",
        "IF NOT EXIST *.XUL ECHO 7",
    };
    for (const char* line : lines) interpreter_.run(line);
    EXPECT_EQ(output(), "1\n2\n3\n4\n5\n6\n7\n");
}

// A batch file of junk: binary bytes, an over-long line, broken commands and
// a call of itself, a SET that would multiply its value on every line.
// Every level runs to its end (a goto without a label is
// the last line), refuses what it cannot do, and leaves nothing behind.
TEST_F(Interpreter, JunkBatchFileRunsToItsEnd)
{
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) & 0xFF));
    std::replace(junk.begin(), junk.end(), '\x1a', '?');  // Ctrl-Z would end the file here
    junk += "\r\n" + std::string(10000, 'x') +
            "\r\n%\r\n%9%1%%%\r\n%NO SUCH%\r\nif\r\nif not\r\nif errorlevel\r\n"
            "if errorlevel 99999999999 echo no\r\nif exist\r\nif ==\r\ncopy\r\nren a\r\ndel\r\ncall\r\nshift\r\n"
            "shift\r\ncd \x01\x02\r\n@\r\necho >\r\n| |\r\n<\r\ntype <nofile\r\nfor\r\nfor %\r\nset =x\r\nset\r\n"
            "type\r\ntype junk.bat > q:\\x\r\nset x=abcdefgh\r\n";
    for (int i = 0; i < 6; ++i) {
        junk += "set x=";
        for (int j = 0; j < 300; ++j) junk += "%x%";
        junk += "\r\n";
    }
    junk += "echo reached\r\ngoto\r\n";
    dir_.write("junk.bat", "call junk.bat\r\n" + junk + "echo not reached\r\n");
    interpreter_.run("junk.bat");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"junk.bat"});
    const std::string text = output();
    EXPECT_NE(text.find("Batch nesting too deep"), std::string::npos);
    EXPECT_NE(text.find("\nreached\n"), std::string::npos);
    EXPECT_EQ(text.find("not reached"), std::string::npos);
}

// On a command line FOR takes %v; in a batch file %%v becomes %v first. The
// files of a wildcard come in the order their folder gives them.
TEST_F(Interpreter, ForRunsItsCommandForEachItemAndIsNeverNested)
{
    dir_.write("b.out", "");
    dir_.write("A.OUT", "");
    dir_.write("f.bat", "@for %%x in (*.out) do echo %%x\r\n");
    interpreter_.run("for %v in (one;two) do echo %v");
    interpreter_.run("f.bat");
    interpreter_.run("for %v in (x) do for %w in (y) do echo %w");
    interpreter_.run("for %v (x) do echo %v");
    std::string text = output();
    ASSERT_EQ(text.substr(0, 8), "one\ntwo\n");
    std::string files = text.substr(8, 12);
    EXPECT_TRUE(files == "A.OUT\nb.out\n" || files == "b.out\nA.OUT\n") << files;
    EXPECT_EQ(text.substr(20), "FOR cannot be nested\nSyntax error\n");
}

// Each round runs the file again with its parameter doubled, until the line
// would pass the limit: it is refused whole, never run cut short.
TEST_F(Interpreter, ParametersPutInNeverMakeALineLongerThanTheLimit)
{
    dir_.write("grow.bat", "@echo %1\r\n@grow %1%1\r\n");
    interpreter_.run("grow x");
    const std::string text = output();
    const std::string ending = "\n" + std::string(512, 'x') + "\nLine too long\n";
    ASSERT_GT(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    EXPECT_EQ(text.find("Line too long"), text.size() - std::string("Line too long\n").size());
}

// The DOS restart idiom: a batch file that names itself without CALL runs
// again in its own place, as many rounds as it likes, nothing nested; what
// follows the chaining line never runs. A FOR stops at the chain.
TEST_F(Interpreter, BatchNamedWithoutCallTakesTheRunningOnesPlace)
{
    dir_.write("restart.bat",
               "@echo off\r\n"
               "set ROUNDS=%ROUNDS%x\r\n"
               "if \"%ROUNDS%\"==\"" +
                   std::string(200, 'x') +
                   "\" goto done\r\n"
                   "restart %1\r\n"
                   "echo never\r\n"
                   ":done\r\n"
                   "echo done %1\r\n"
                   "for %%f in (a b c) do last.bat %%f\r\n"
                   "echo never after the for\r\n");
    dir_.write("last.bat", "@echo last %1\r\n");
    EXPECT_EQ(interpreter_.run("restart one"), 0);
    EXPECT_EQ(output(), "done one\nlast a\n");
}

// A nested CALL keeps its limit: a batch file calling itself stops there.
TEST_F(Interpreter, CallNestsWithItsLimit)
{
    dir_.write("deep.bat", "@set D=%D%x\r\n@call deep\r\n");
    dir_.write("show.bat", "@call deep\r\n@echo %D%\r\n");
    interpreter_.run("show");
    EXPECT_EQ(output(), "Batch nesting too deep\n" + std::string(31, 'x') + "\n");
}

// A write that fails through a redirection (a full disk, here the host's
// /dev/full through a drive) is said on the error stream and fails the
// command; the screen's own output failing is the same.
TEST_F(Interpreter, AFailedWriteIsReportedAndFails)
{
    ScopedEnv devices("QUORVEL_DRIVE_D", "/dev");
    dir_.write("big.txt", std::string(100000, 'b'));
    writeScript(dir_, "ok", "exit 0\n");
    dir_.write("full.bat",
               "@echo off\r\n"
               "echo lost > d:full\r\n"
               "if errorlevel 1 echo failed one\r\n"
               "ok\r\n"
               "type big.txt >> d:full\r\n"
               "if errorlevel 1 echo failed two\r\n"
               "ok\r\n"
               "type big.txt | type d:zero > d:full\r\n"
               "if errorlevel 1 echo failed three\r\n"
               "echo kept > d:null\r\n"
               "ok\r\n");
    EXPECT_EQ(interpreter_.run("full"), 0);
    EXPECT_EQ(output(), "failed one\nfailed two\nfailed three\n");
    EXPECT_EQ(errors(), "Write failure - d:full\nWrite failure - d:full\nWrite failure - d:full\n");

    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    CommandInterpreter toFullScreen(full, in_, errors_);
    EXPECT_EQ(toFullScreen.run("echo lost"), 1);
    std::fclose(full);
    EXPECT_EQ(errors().substr(errors().rfind("Write")), "Write failure - CON\n");
}

// C: holds links: out (a folder outside), secret (a file outside), and two
// to its own folder pb, one relative and one absolute. The file commands
// follow a link within the drive and refuse one that leads out; del of a
// link takes the link itself.
TEST_F(Interpreter, SymbolicLinksNeverLeadAFileCommandOffItsDrive)
{
    namespace fs = std::filesystem;
    ScratchDir outside;
    outside.write("keep.txt", "outside");
    fs::current_path(dir_.path());
    fs::create_directory(dir_.path() / "pb");
    dir_.write("pb/a.txt", "inside");
    fs::create_directory_symlink(outside.path(), dir_.path() / "out");
    fs::create_symlink(outside.path() / "keep.txt", dir_.path() / "secret");
    fs::create_symlink(outside.path() / "made.txt", dir_.path() / "dangling");
    fs::create_directory_symlink("pb", dir_.path() / "inner");
    fs::create_directory_symlink(dir_.path() / "pb", dir_.path() / "innerabs");
    std::fputs("y", in_);
    std::rewind(in_);
    const char* lines[] = {
        "type secret",
        "type out\\keep.txt",
        "copy secret c.txt",
        "echo x > secret",
        "echo x >> out\\keep.txt",
        "echo x > dangling",
        "del out\\keep.txt",
        "ren out\\keep.txt k.txt",
        "md out\\new",
        "rd out",
        "cd out",
        "type inner\\a.txt",
        "type innerabs\\a.txt",
        "echo in > innerabs\\b.txt",
        "del out",
        "del secret",
    };
    for (const char* line : lines) interpreter_.run(line);
    EXPECT_EQ(output(),
              "File not found - secret\nFile not found - out\\keep.txt\nFile creation error - secret\n"
              "        0 file(s) copied\nFile creation error\nFile creation error\nFile creation error\n"
              "Access denied\nDuplicate file name or file not found\nUnable to create directory\n"
              "Invalid path, not directory,\nor directory not empty\nInvalid directory\ninsideinside");
    EXPECT_EQ(outside.read("keep.txt"), "outside");
    EXPECT_FALSE(outside.exists("made.txt"));
    EXPECT_FALSE(outside.exists("new"));
    EXPECT_EQ(dir_.read("pb/b.txt"), "in\r\n");
    EXPECT_FALSE(fs::is_symlink(dir_.path() / "out"));
    EXPECT_FALSE(fs::is_symlink(dir_.path() / "secret"));
    EXPECT_EQ(currentDirectory(), dir_.path().string());
}

// The environment holds 32,768 bytes as DOS laid it out: a SET past that is
// refused and changes nothing; one that frees room makes room again.
TEST_F(Interpreter, TheEnvironmentHasItsDosBound)
{
    std::string batch = "@echo off\r\n";
    for (int i = 0; i < 40; ++i) batch += "set V" + std::to_string(100 + i) + "=" + std::string(1000, 'v') + "\r\n";
    batch +=
        "set > full.txt\r\nset V100=\r\nset V139=\r\nset V139=" + std::string(1000, 'w') + "\r\nset > freed.txt\r\n";
    dir_.write("fill.bat", batch);
    interpreter_.run("fill");
    const std::string refusal = "Out of environment space\n";
    std::string text = output();
    ASSERT_GE(text.size(), 8 * refusal.size());
    for (std::size_t at = 0; at < text.size(); at += refusal.size())
        EXPECT_EQ(text.substr(at, refusal.size()), refusal);
    // A listing is the block: its "NAME=value" lines, each with a NUL, and the closing NUL.
    auto blockBytes = [](const std::string& listed) {
        std::size_t bytes = 1;
        for (std::size_t from = 0, end; (end = listed.find("\r\n", from)) != std::string::npos; from = end + 2)
            bytes += end - from + 1;
        return bytes;
    };
    std::string full = dir_.read("full.txt"), freed = dir_.read("freed.txt");
    EXPECT_LE(blockBytes(full), 32768u);
    EXPECT_GT(blockBytes(full), 32768u - 1006u);
    EXPECT_NE(full.find("V100=v"), std::string::npos);
    EXPECT_EQ(full.find("V139="), std::string::npos);
    EXPECT_EQ(freed.find("V100="), std::string::npos);
    EXPECT_NE(freed.find("V139=w"), std::string::npos);
    EXPECT_LE(blockBytes(freed), 32768u);
}

// A line past the limit is refused with a message: its redirection at the
// end is never lost, since nothing of the line runs.
TEST_F(Interpreter, AnOverLongLineIsRefusedWhole)
{
    const std::string longText(1100, 'a');
    dir_.write("long.bat", "@echo " + longText + " > out.txt\r\n@echo next\r\n");
    dir_.write("param.bat", "@echo %1%1 > param.txt\r\n@echo next\r\n");
    interpreter_.run("long.bat");
    interpreter_.run("param " + std::string(600, 'p'));  // too long once its parameters are in
    interpreter_.run("echo " + longText);
    EXPECT_EQ(output(), "Line too long\nnext\nLine too long\nnext\nLine too long\n");
    EXPECT_FALSE(dir_.exists("out.txt"));
    EXPECT_FALSE(dir_.exists("param.txt"));
}

TEST(RenamedName, FollowsTheDosPatternRules)
{
    EXPECT_EQ(renamedName("*.out", "msg1.xul"), "msg1.out");
    EXPECT_EQ(renamedName("*.*", "a.b"), "a.b");
    EXPECT_EQ(renamedName("x?z.*", "abcd.e"), "xbz.e");
    EXPECT_EQ(renamedName("old???.e?", "orbs120n.ele"), "olds12.el");  // '?' takes the same place
    EXPECT_EQ(renamedName("*", "pass.txt"), "pass");
    EXPECT_EQ(renamedName("*.", "pass.txt"), "pass");
    EXPECT_EQ(renamedName("pass.bak", "PASS.TXT"), "pass.bak");
}

TEST_F(Interpreter, MissingProgramSaysBadCommandWithErrorlevelOne)
{
    EXPECT_EQ(interpreter_.run("nosuchprog pass.txt"), 1);
    EXPECT_EQ(output(), "Bad command or file name\n");
}

TEST_F(Interpreter, ProgramsAreFoundCaseBlindWithDosExtensionsAndOnPath)
{
    writeScript(dir_, "Tool.COM", "exit 7\n");
    writeScript(dir_, "bin/stuffit", "exit 4\n");
    dir_.write("data", "not a program");
    ScopedEnv path("PATH", (dir_.path() / "bin").string() + ":/usr/bin:/bin");
    EXPECT_EQ(interpreter_.run("tool"), 7);
    EXPECT_EQ(interpreter_.run("STUFFIT"), 4);
    EXPECT_EQ(interpreter_.run("data"), 1);
    EXPECT_EQ(findProgram("tool.exe"), "");
    // A batch file's DOS PATH: C:\BIN (this folder is C:) before the host's own.
    dir_.write("dospath.bat", "@set path=c:\\BIN;%path%\r\n@stuffit\r\n");
    ScopedEnv hostOnly("PATH", "/usr/bin:/bin");
    EXPECT_EQ(interpreter_.run("dospath"), 4);
}

TEST_F(Interpreter, ShellCharactersReachTheProgramAsPlainArguments)
{
    writeScript(dir_, "argdump", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n");
    dir_.write("line.bat", "@argdump a;b touch pwned & $(touch pwned2) `touch pwned3` && rm -f * \"|>x\"\r\n");
    interpreter_.run("line.bat");
    EXPECT_EQ(dir_.read("args.txt"), "a;b\ntouch\npwned\n&\n$(touch\npwned2)\n`touch\npwned3`\n&&\nrm\n-f\n*\n|>x\n");
    for (const char* name : {"pwned", "pwned2", "pwned3", "x"}) EXPECT_FALSE(dir_.exists(name)) << name;
    EXPECT_TRUE(dir_.exists("line.bat"));
}

TEST_F(Interpreter, BatchNamedWithoutCallEndsTheCaller)
{
    dir_.write("first.bat", "@echo off\r\nsecond\r\necho after\r\n");
    dir_.write("second.bat", "echo second\r\ngoto nowhere\r\necho skipped\r\n");
    interpreter_.run("first");
    EXPECT_EQ(output(), "second\nLabel not found\n");
}

// Without a keyboard nobody can answer the pause: the end of the input ends
// the batch files as Ctrl-C does (the process ends by SIGINT unless it
// ignores the signal, as Quorvel does while a child runs).
TEST_F(Interpreter, PauseTakesAKeyAndTheEndOfInputEndsTheBatchAsCtrlC)
{
    dir_.write("loop.bat", "@echo off\r\n:again\r\npause\r\necho round\r\ngoto again\r\n");
    std::fputs("k", in_);
    std::rewind(in_);
    InterruptShield shield;
    interpreter_.run("loop");
    EXPECT_EQ(output(), "Press any key to continue . . .\nround\nPress any key to continue . . .\n");
}

TEST(InterpreterDeathTest, PauseAtTheEndOfInputEndsTheProcessAsCtrlC)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::FILE* out = std::tmpfile();
    std::FILE* empty = std::tmpfile();
    CommandInterpreter interpreter(out, empty);
    EXPECT_EXIT(interpreter.run("pause"), ::testing::KilledBySignal(SIGINT), "");
    std::fclose(empty);
    std::fclose(out);
}

// The keyboard is a pseudo-terminal here: pause reads one key without Enter
// and puts the terminal's mode back, also after Ctrl-C.
TEST(InterpreterAtATerminal, PauseTakesOneKeyAndCtrlCEndsTheBatch)
{
    ScratchDir dir;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::FILE* terminal = std::fopen(::ptsname(master), "r+");
    ASSERT_NE(terminal, nullptr);
    termios before{};
    ::tcgetattr(::fileno(terminal), &before);
    // Keys typed before pause switches the mode are processed in this one:
    // without ISIG the Ctrl-C stays in the input instead of flushing it.
    before.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    ::tcsetattr(::fileno(terminal), TCSANOW, &before);
    std::FILE* out = std::tmpfile();
    CommandInterpreter interpreter(out, terminal);
    dir.write("abort.bat", "@echo off\r\npause\r\necho next\r\npause\r\necho not reached\r\n");

    ASSERT_EQ(::write(master, "k\x03", 2), 2);
    InterruptShield shield;  // as inside Quorvel, so Ctrl-C does not end the test
    interpreter.run("abort");
    termios after{};
    ::tcgetattr(::fileno(terminal), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    std::rewind(out);
    char text[200] = {};
    std::fread(text, 1, sizeof text - 1, out);
    EXPECT_STREQ(text, "Press any key to continue . . .\nnext\nPress any key to continue . . .\n");
    std::fclose(out);
    std::fclose(terminal);
    ::close(master);
}

TEST_F(Interpreter, DeletingEveryFileAsksFirst)
{
    dir_.write("a.txt", "a");
    std::fputs("ny", in_);
    std::rewind(in_);
    interpreter_.run("del *.*");
    EXPECT_TRUE(dir_.exists("a.txt"));
    interpreter_.run("del *.*");
    EXPECT_FALSE(dir_.exists("a.txt"));
    dir_.write("b.txt", "b");
    interpreter_.run("del *.*");  // the end of the input answers no
    EXPECT_TRUE(dir_.exists("b.txt"));
}

TEST_F(Interpreter, CommandSwitchesRunTheRestOrAnInteractiveShell)
{
    writeScript(dir_, "lvl5", "exit 5\n");
    writeScript(dir_, "myshell", "touch shell-ran\nexit 6\n");
    ScopedEnv shell("SHELL", (dir_.path() / "myshell").string());
    EXPECT_EQ(interpreter_.run("command /e:512 /c lvl5 x"), 5);
    EXPECT_EQ(interpreter_.run("COMMAND.COM /C command /c echo hi"), 5);  // echo leaves the errorlevel alone
    EXPECT_EQ(interpreter_.run("command /e:512"), 6);
    EXPECT_TRUE(dir_.exists("shell-ran"));
    std::filesystem::remove("shell-ran");
    EXPECT_EQ(interpreter_.run("   "), 6);
    EXPECT_TRUE(dir_.exists("shell-ran"));
    EXPECT_EQ(output(), "hi\n");
}

TEST_F(Interpreter, ChangesFolderAndDrive)
{
    std::filesystem::create_directories(dir_.path() / "Station/PG");
    ScopedEnv drive("QUORVEL_DRIVE_D", (dir_.path() / "Station").string());
    interpreter_.run("cd station\\pg");
    EXPECT_EQ(currentDirectory(), (dir_.path() / "Station/PG").string());
    interpreter_.run("cd..");
    EXPECT_EQ(currentDirectory(), (dir_.path() / "Station").string());
    interpreter_.run("cd nowhere");
    interpreter_.run("e:");
    interpreter_.run("d:");
    EXPECT_EQ(currentDirectory(), (dir_.path() / "Station").string());
    EXPECT_EQ(output(), "Invalid directory\nInvalid drive\n");
}

TEST(RunThroughInterpreter, UsesComspecWithSlashCOrTheBuiltInOne)
{
    ScratchDir dir;
    writeScript(dir, "comspec", "printf '[%s]' \"$@\" > args.txt\n");
    testing::RecordingCommands commands;
    {
        ScopedEnv comspec("COMSPEC", (dir.path() / "comspec").string());
        EXPECT_EQ(runThroughInterpreter(commands, "command /e:512 /c ted3.com pass.txt"), 0);
        // The line goes over whole, so quoted blanks survive in an interpreter like qvbat.
        EXPECT_EQ(dir.read("args.txt"), "[/C][command /e:512 /c ted3.com pass.txt]");
        EXPECT_EQ(runThroughInterpreter(commands, ""), 0);
        EXPECT_EQ(dir.read("args.txt"), "[]");
    }
    {
        ScopedEnv comspec("COMSPEC", (dir.path() / "missing.com").string());
        EXPECT_EQ(runThroughInterpreter(commands, "x"), kStartFileNotFound);
    }
    ScopedEnv comspec("COMSPEC", std::nullopt);
    EXPECT_EQ(runThroughInterpreter(commands, "track.bat"), 0);
    EXPECT_EQ(commands.lines, std::vector<std::string>{"track.bat"});
    EXPECT_TRUE(commands.lines.size() == 1);
}

TEST(RunProgram, ChildGetsDefaultInterruptsWhileTheParentIgnoresThem)
{
    ScratchDir dir;
    writeScript(dir, "selfint", "kill -INT $$\ntouch survived\n");
    InterruptShield shield;
    ProgramRun run = runProgram((dir.path() / "selfint").string(), {});
    EXPECT_EQ(run.startError, 0);
    EXPECT_EQ(run.exitCode, 128 + 2);
    EXPECT_FALSE(dir.exists("survived"));
    dir.write("plain", "no #! line");
    std::filesystem::permissions(dir.path() / "plain", std::filesystem::perms::owner_all);
    EXPECT_EQ(runProgram((dir.path() / "plain").string(), {}).startError, kStartBadFormat);
    EXPECT_EQ(runProgram((dir.path() / "missing").string(), {}).startError, kStartFileNotFound);
}

}  // namespace
}  // namespace quorvel::platform
