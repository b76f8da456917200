/*
 * Runs the built qvbat as a child process on small batch files and command lines, and compares its
 * exit code, its output and the files it leaves with fixed expectations. The tests fill a scratch
 * folder with batches and short shell scripts that play the programs a batch calls. qvbat is then
 * started through platform::runProgram when the exit code is enough, through runCaught when its
 * output counts too, and on a pseudo-terminal when keys must be typed. The children inherit this
 * process's current folder and environment, so both must be set before qvbat starts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/child_process.h"
#include "program_runs.h"
#include "support/child_scripts.h"
#include "support/scratch_dir.h"

namespace quorvel {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;
using testing::writeScript;

const std::string kQvbat = std::string(QUORVEL_BIN_DIR) + "/qvbat";

struct QvbatRun {
    int exitCode = -1;
    std::string output;
};

// Runs a program in the current folder with its standard output caught.
QvbatRun runCaught(const std::string& program, const std::vector<std::string>& args)
{
    // A file rather than a pipe: the program can write any amount without waiting for a reader,
    // and the output is read only after it has ended.
    std::FILE* out = std::tmpfile();
    platform::ChildSetup setup;
    // Only standard output is directed here, so an expected message has to arrive on that stream
    // to be seen.
    setup.output = ::fileno(out);
    QvbatRun run;
    run.exitCode = platform::runProgram(program, args, setup).exitCode;
    // The child wrote through the same open file, so the position stands at the end of its output;
    // without the rewind nothing would be read.
    std::rewind(out);
    // c is an int so that a 0xFF byte is not taken for EOF. Bytes are kept as they come, CR
    // included, because the tests tell CR LF from LF.
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) run.output.push_back(static_cast<char>(c));
    std::fclose(out);
    return run;
}

QvbatRun runQvbat(const std::vector<std::string>& args) { return runCaught(kQvbat, args); }

TEST(Qvbat, RunsATwoLevelBatchAndExitsWithTheLastErrorlevel)
{
    ScratchDir dir;
    // Notes all its arguments and exits with the first, so one line both records a call and sets
    // the errorlevel.
    writeScript(dir, "lvl", "echo \"$@\" >> ran.txt\nexit $1\n");
    dir.write("UO-22.bat", "@lvl 9 %1\r\n");
    // The inner batch runs "lvl 9 first", and its 9 must outlive the return from call for the if
    // to hold; then "lvl 4 after" makes 4 the final code. The call writes uo-22.bat for a file
    // named UO-22.bat, so the lookup must ignore case.
    dir.write("track.bat", "@echo off\r\ncall uo-22.bat first\r\nif errorlevel 9 lvl 4 after\r\n");
    platform::ProgramRun run = platform::runProgram(kQvbat, {"track.bat"});
    // Checked apart from the exit code, to tell a qvbat that could not be started from one that
    // ran and failed.
    EXPECT_EQ(run.startError, 0);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(dir.read("ran.txt"), "9 first\n4 after\n");
}

TEST(Qvbat, RunsACommandLineAlsoInItsComspecForm)
{
    ScratchDir dir;
    writeScript(dir, "lvl", "exit $1\n");
    EXPECT_EQ(platform::runProgram(kQvbat, {"lvl", "6"}).exitCode, 6);
    // Everything up to the inner /c has to be dropped, leaving "lvl 7". The next line passes the
    // same form as a single argument, which qvbat must split itself.
    EXPECT_EQ(platform::runProgram(kQvbat, {"/C", "command", "/e:512", "/c", "lvl", "7"}).exitCode, 7);
    EXPECT_EQ(platform::runProgram(kQvbat, {"/C", "command /e:512 /c lvl 8"}).exitCode, 8);
    EXPECT_EQ(platform::runProgram(kQvbat, {"nosuchprogram"}).exitCode, 1);
}

// A station as a DOS user of the time laid it out: C: is station/ (the
// current folder is C:\PB), D: is mail/, nothing maps Q:. Each case is a
// batch file with what it prints and the files it leaves, byte for byte.
class DosBatch : public ::testing::Test {
protected:
    DosBatch()
    {
        dir_.write("station/pb/in.txt", "abc\r\nxyz\r\n");
        // The two element files differ in case and in the digit before n: orbs*1n.ele must match
        // ORBS121N.ELE, whatever its case, and leave out orbs122n.ele.
        dir_.write("station/pb/ORBS121N.ELE", "");
        dir_.write("station/pb/orbs122n.ele", "");
        dir_.write("station/temp/old.tmp", "t");
        // The literal is split after \x1a because the a of "after" is itself a hex digit and would
        // be read as part of the escape.
        dir_.write("mail/note.txt", std::string("note\r\n\x1a"
                                                "after the end"));
        std::filesystem::create_directories(dir_.path() / "station/pb/Sub");
        std::filesystem::create_directories(dir_.path() / "mail/box");
        writeScript(dir_, "station/pb/upper", "tr a-z A-Z\n");
        writeScript(dir_, "station/pb/logger", "echo \"pass $1\"\n");
        // The brackets make an unset variable visible: with STATION set and PATH_SEEN not, it
        // prints [W1AW][].
        writeScript(dir_, "station/pb/showvar", "echo \"[$STATION][$PATH_SEEN]\"\n");
        writeScript(dir_, "station/pb/lvl", "exit $1\n");
        std::filesystem::current_path(dir_.path() / "station/pb");
    }

    // Must stay declared before the drive variables, whose initialisers call dir_.path(); members
    // are initialised in order of declaration.
    ScratchDir dir_;
    ScopedEnv c_{"QUORVEL_DRIVE_C", (dir_.path() / "station").string()};
    ScopedEnv d_{"QUORVEL_DRIVE_D", (dir_.path() / "mail").string()};
    // Keeps a Q: mapping in the surrounding environment from spoiling the cases that expect
    // "Invalid drive".
    ScopedEnv q_{"QUORVEL_DRIVE_Q", std::nullopt};
};

TEST_F(DosBatch, BatchFilesAsADosUserWroteThem)
{
    struct File {
        const char* name;  // below the scratch folder
        // Empty means that the file must not exist after the run, as for con, which must never
        // become a file; an existing file of no bytes therefore cannot be expected here.
        std::string bytes;
    };
    struct Case {
        const char* what;
        std::string batch;
        // On the screen qvbat's own lines end in LF, while echo into a file writes CR LF. Text
        // copied by TYPE or printed by a program keeps its own line ends, hence "seen\nabc\r\n" in
        // one case.
        std::string output;
        std::vector<File> files;
    };
    // The cases share one folder tree and run in this order, so files of earlier ones remain: a
    // case that begins with >> needs a name not used before. A climb by .. stops at the drive's
    // root: from C:\PB\SUB, c:..\..\..\top.txt goes up three levels where there are two and lands
    // in station/top.txt. In the md and rd case, \temp cannot be removed because it still holds
    // new.
    const Case cases[] = {
        {"redirection creates and appends with CR LF",
         "@echo off\r\necho hello > out.txt\r\necho more>>out.txt\r\necho screen\r\n",
         "screen\n",
         {{"station/pb/out.txt", "hello\r\nmore\r\n"}}},
        {"a program's log line by >> on another drive",
         "@echo off\r\nlogger 1 >> d:\\pass.log\r\nlogger 2 >>D:PASS.LOG\r\n",
         "",
         {{"mail/pass.log", "pass 1\npass 2\n"}}},
        {"input, pipes and NUL",
         "@echo off\r\nupper < in.txt > up.txt\r\ntype in.txt | upper | upper > piped.txt\r\necho abc | upper\r\n"
         "echo gone > nul\r\n",
         "ABC\r\n",
         {{"station/pb/up.txt", "ABC\r\nXYZ\r\n"}, {"station/pb/piped.txt", "ABC\r\nXYZ\r\n"}}},
        {"CON is the screen, never a file",
         "@echo off\r\necho seen > con\r\ntype in.txt >CON.TXT\r\nupper < in.txt > pb\\con\r\n",
         "seen\nabc\r\nxyz\r\nABC\r\nXYZ\r\n",
         {{"station/pb/con", ""}, {"station/pb/CON.TXT", ""}}},
        {"messages stay on the screen when the output is redirected",
         "@echo off\r\nnosuch >> d:\\pass.log\r\ntype missing.txt > nul\r\ndel none.* | upper\r\n",
         "Bad command or file name\nFile not found - missing.txt\nFile not found\n",
         {}},
        {"a quoted target is one name; a folder is no input",
         "@echo off\r\necho a > \"two words.txt\"\r\nupper < sub\r\n",
         "File not found\n",
         {{"station/pb/two words.txt", "a\r\n"}}},
        {"SET, %NAME% and the environment programs get",
         "@echo off\r\nset Station=W1AW\r\necho %station% > set.txt\r\nshowvar >> set.txt\r\nset STATION=\r\n"
         "echo [%Station%] >> set.txt\r\nset nothing\r\n",
         "Syntax error\n",
         {{"station/pb/set.txt", "W1AW\r\n[W1AW][]\n[]\r\n"}}},
        {"FOR with wildcards in the set, on one redirected line",
         "@echo off\r\nfor %%f in (orbs*1n.ele b,c) do echo %%f >> for.txt\r\n",
         "",
         {{"station/pb/for.txt", "ORBS121N.ELE\r\nb\r\nc\r\n"}}},
        {"TYPE stops at Ctrl-Z",
         "@type d:\\note.txt > typed.txt\r\n@type missing.txt\r\n",
         "File not found - missing.txt\n",
         {{"station/pb/typed.txt", "note\r\n"}}},
        {"IF EXIST folder\\NUL",
         "@echo off\r\nif exist sub\\nul echo sub\r\nif exist \\pb\\nul echo pb\r\nif exist none\\nul echo none\r\n"
         "if exist in.txt echo file\r\nif exist q:\\nul echo q\r\n",
         "sub\npb\nfile\n",
         {}},
        {"parameters are cut at , ; and =",
         "@echo off\r\ncall params.bat a,b=c;d \"e f\"\r\n",
         "[a][b][c][d][\"e f\"]\n",
         {}},
        {"root-relative names, .. at a drive's root, drives and the prompt",
         "@echo off\r\ncd \\\r\ncd pb\r\ncd \\PB\\SUB\r\ncd\r\ndel \\temp\\*.tmp\r\necho x > c:..\\..\\..\\top.txt\r\n"
         "d:\r\necho y > \\in-d.txt\r\ncd\r\nq:\r\ncd q:\\\r\nc:\r\necho on\r\nrem shown\r\n",
         "C:\\PB\\SUB\nD:\\\nInvalid drive\nInvalid drive\n\nC:\\PB\\SUB>rem shown\n",
         {{"station/top.txt", "x\r\n"}, {"mail/in-d.txt", "y\r\n"}, {"station/temp/old.tmp", ""}}},
        {"del of a folder asks, then empties it",
         "@echo off\r\ncopy in.txt \\temp\r\necho y | del \\temp\r\n",
         "        1 file(s) copied\nAll files in directory will be deleted!\nAre you sure (Y/N)?\n",
         {{"station/temp/in.txt", ""}}},
        {"a drive alone names its current folder, not its root",
         "@echo off\r\ncd d:\\box\r\ncopy in.txt d:\r\ncopy d:in.txt d:copy.txt\r\n",
         "        1 file(s) copied\n        1 file(s) copied\n",
         {{"mail/box/in.txt", "abc\r\nxyz\r\n"}, {"mail/box/copy.txt", "abc\r\nxyz\r\n"}, {"mail/in.txt", ""}}},
        {"md and rd on DOS names; a drive's root and the current folder stay",
         "@echo off\r\nmd \\temp\\new\r\nmd d:made\r\nmd\\temp\\new\r\nmd q:\\x\r\nrd \\temp\r\nrd d:\\\r\n"
         "cd \\temp\\new\r\nrd \\TEMP\\NEW\r\ncd ..\r\nrd new\r\nif not exist new\\nul echo gone\r\n"
         "if exist d:\\made\\nul echo made\r\n",
         "Unable to create directory\nInvalid drive\nInvalid path, not directory,\n"
         "or directory not empty\nInvalid path, not directory,\nor directory not empty\n"
         "Attempt to remove current directory - \\TEMP\\NEW\ngone\nmade\n",
         {}},
        {"a missing program leaves errorlevel 1; a program by a root-relative name",
         "@echo off\r\nlvl 0\r\nnosuch\r\nif errorlevel 1 echo one\r\n\\pb\\lvl 3\r\nif errorlevel 3 echo three\r\n",
         "Bad command or file name\none\nthree\n",
         {}},
    };
    // Called by the parameter case: a,b=c;d "e f" must fill %1 to %5, the last with its quotes and
    // blank kept.
    dir_.write("station/pb/params.bat", "@echo [%1][%2][%3][%4][%5]\r\n");
    for (const Case& c : cases) {
        dir_.write("station/pb/case.bat", c.batch);
        std::filesystem::current_path(dir_.path() / "station/pb");
        // A new process for each case, so SET variables, the current drive and each drive's
        // current folder start afresh: cd d:\box in one case does not move the later md d:made.
        QvbatRun run = runQvbat({"case.bat"});
        EXPECT_EQ(run.output, c.output) << c.what;
        for (const File& file : c.files) {
            if (file.bytes.empty())
                EXPECT_FALSE(dir_.exists(file.name)) << c.what << ": " << file.name;
            else
                EXPECT_EQ(dir_.read(file.name), file.bytes) << c.what << ": " << file.name;
        }
    }
}

TEST_F(DosBatch, SetListsTheCopyWithNewNamesInUpperCase)
{
    dir_.write("station/pb/case.bat", "@set Callsign=W1AW\r\n@set > env.txt\r\n");
    runQvbat({"case.bat"});
    std::string listed = dir_.read("station/pb/env.txt");
    // The leading CR LF ties the name to the start of a line, so the entry must not be the first
    // one listed. The name is raised to upper case, the value stays as typed.
    EXPECT_NE(listed.find("\r\nCALLSIGN=W1AW\r\n"), std::string::npos);
    EXPECT_NE(listed.find("QUORVEL_DRIVE_D=" + (dir_.path() / "mail").string() + "\r\n"), std::string::npos);
}

// A write qvbat cannot make (its output on a full disk) is a failure its
// exit code tells, not a success.
TEST_F(DosBatch, AFailedWriteIsTheExitCode)
{
    // Writes to /dev/full fail with "no space left". exec puts the given program in the script's
    // place, so its exit code is the one seen.
    writeScript(dir_, "station/pb/full", "exec \"$@\" > /dev/full\n");
    // The same command with a working output gives 0, so the 1 below comes from the failed write
    // alone.
    EXPECT_EQ(runQvbat({"echo", "lost"}).exitCode, 0);
    EXPECT_EQ(runCaught(dir_.path() / "station/pb/full", {kQvbat, "echo", "lost"}).exitCode, 1);
    ScopedEnv devices("QUORVEL_DRIVE_E", "/dev");
    // With E: mapped to /dev, e:full is /dev/full. lvl 0 clears the errorlevel first, so the final
    // 1 must come from the echo.
    dir_.write("station/pb/case.bat", "@echo off\r\nlvl 0\r\necho lost > e:full\r\n");
    EXPECT_EQ(runQvbat({"case.bat"}).exitCode, 1);
}

// Dravelon's STUFFIT line: the quoted text keeps its two blanks as one
// argument, and the program finds its whole tail in QUORVEL_CMDLINE.
TEST_F(DosBatch, QuotedTextReachesAProgramAsOneArgumentAndTheTailAsItStands)
{
    // The angle brackets show where each argument begins and ends; printf adds no newline, so the
    // tail can be compared byte for byte.
    writeScript(
        dir_, "station/pb/stuffit",
        "for a in \"$@\"; do printf '<%s>' \"$a\"; done > args.txt\nprintf '%s' \"$QUORVEL_CMDLINE\" > tail.txt\n");
    // The leading blank belongs to the tail: it separates the program's name from its arguments
    // and must also appear in QUORVEL_CMDLINE.
    const std::string tail = " +30 73 +2:51 13 F1,25,30,'DIR: Up-To-Date  AUTO: Idle' +1:30 'Q'";
    dir_.write("station/pb/spb.bat", "@stuffit" + tail + "\r\n");
    runQvbat({"spb.bat"});
    // Single quotes group text and are dropped, even in the middle of a word, and commas do not
    // split: F1,25,30,'DIR: ...' arrives as one argument.
    EXPECT_EQ(dir_.read("station/pb/args.txt"), "<+30><73><+2:51><13><F1,25,30,DIR: Up-To-Date  AUTO: Idle><+1:30><Q>");
    EXPECT_EQ(dir_.read("station/pb/tail.txt"), tail);

    runQvbat({"stuffit", "don't", "say \"a  b\"", "x  y"});  // from a shell: an argument with blanks stays one
    // A lone apostrophe is an ordinary character. An argument that itself holds double quotes is
    // split as command text, so say "a  b" becomes two, while x  y has no quotes and stays whole.
    EXPECT_EQ(dir_.read("station/pb/args.txt"), "<don't><say><a  b><x  y>");
}

// With no mapping at all, C: is the folder qvbat started in: a root-relative
// del and a climb by ".." stay inside it.
TEST(QvbatWithoutMappings, RootRelativeDeleteStaysInTheStartFolder)
{
    ScratchDir dir;
    dir.write("outside/keep.tmp", "must survive");
    dir.write("outside/temp/keep.tmp", "must survive");
    dir.write("station/temp/old.tmp", "t");
    dir.write(
        "station/pb/clean.bat",
        "@echo off\r\ndel \\temp\\*.tmp\r\ndel ..\\..\\outside\\*.tmp\r\ndel c:..\\..\\..\\outside\\temp\\*.tmp\r\n"
        "cd ..\\..\\..\r\ncd\r\n");
    std::filesystem::current_path(dir.path() / "station");
    std::filesystem::create_directories(dir.path() / "station/pb");
    // Programs started here get QUORVEL_DRIVE_C; env takes it away again.
    QvbatRun run = runCaught("/usr/bin/env", {"-u", "QUORVEL_DRIVE_C", kQvbat, "pb\\clean.bat"});
    EXPECT_FALSE(dir.exists("station/temp/old.tmp"));
    EXPECT_EQ(dir.read("outside/keep.tmp"), "must survive");
    EXPECT_EQ(dir.read("outside/temp/keep.tmp"), "must survive");
    EXPECT_EQ(run.output, "File not found\nFile not found\nC:\\\n");
}

// A key at the pause is all the bytes it sends: a function or arrow key's
// escape sequence is not left for the next program (in the station loop,
// Quorvel started again would read F1's "Esc O P" as p, its priority editor).
TEST(QvbatPause, TakesTheWholeKeyAFunctionOrArrowKeySends)
{
    ScratchDir dir;
    std::filesystem::current_path(dir.path());
    // Notes whatever input is left, waiting 0.3 s for it.
    writeScript(dir, "left", "stty -icanon -echo min 0 time 3\nod -An -c > left.txt\n");
    dir.write("waitkey.bat", "@pause\r\n@left\r\n");
    struct Case {
        const char* keys;
        // od -c gives each byte four columns, so a left z reads as three blanks and z; with no
        // input it prints nothing at all.
        const char* left;  // as od shows it
    };
    // A lone Esc must count as a whole key too, not wait for more. In "\x1b[Az" the sequence ends
    // at A and z is left; in "ab" the pause takes only a.
    const Case cases[] = {
        {"\x1bOP", ""},   {"\x1b[D", ""}, {"\x1b[15~", ""},
        {"\x1b", ""},     {"a", ""},      {"\x1b[Az", "   z\n"},  // a key typed after the sequence stays a key
        {"ab", "   b\n"},
    };
    for (const Case& c : cases) {
        // PrintToString writes the escape bytes in readable form, so a failure names its keys
        // without sending them to the terminal.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.keys)));
        e2e::TerminalRun run(kQvbat, {"waitkey.bat"}, {});
        ASSERT_TRUE(run.waitFor("Press any key to continue")) << run.output;
        ASSERT_TRUE(run.typeWhenEchoIsOff(c.keys));
        // finish must come before left.txt is read: the script that writes it runs after the
        // pause, and the file is complete only once the batch has ended.
        EXPECT_EQ(run.finish(), 0) << run.output;
        EXPECT_EQ(dir.read("left.txt"), c.left);
    }
}

}  // namespace
}  // namespace quorvel
