/*
 * Follows a command from its text to the interpreter and back. With an environment size set,
 * runCommand wraps the text in an interpreter line, and unless swapping is switched off it swaps
 * around the run, which can fail before anything starts. Most tests only record the lines that
 * would be run; two use the real interpreter with batch files. Around a run, prepareForChild has
 * to come first and returnFromChild last, since the second brings back the folder and colours in
 * use before the child.
 */
#include "scheduler/child_runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dos/command_interpreter.h"
#include "platform/child_process.h"
#include "support/child_scripts.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;

// Keeps the screen rows as they stand whenever a box starts waiting, so
// notices that are cleared afterwards can still be read.
class SnapshotKeyboard : public testing::ScriptedKeyboard {
public:
    // The screen is only referred to and must outlive the keyboard; the clock goes to the base
    // class, which does the actual waiting.
    SnapshotKeyboard(testing::FakeClock& clock, platform::Screen& screen) : ScriptedKeyboard(clock), screen_(screen) {}
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        // The rows are copied before the wait, while the box is still up, each ended by a line
        // break. A text sought later must therefore stand within one row.
        std::string shot;
        for (int row = 1; row <= platform::kScreenRows; ++row) shot += screen_.rowText(row) + "\n";
        shots.push_back(shot);
        return ScriptedKeyboard::waitForKeyOrTimeout(timeoutMs);
    }
    std::vector<std::string> shots;

private:
    platform::Screen& screen_;
};

class Runner : public ::testing::Test {
protected:
    // Gives each test an environment size of 512 and leaves the swap type at its default, with
    // which swapping is on. The background colour 1 is what the screen must return to after a
    // child.
    Runner()
    {
        Config config;
        config.swapEnvironmentSize = 512;
        setUpChildRuns(runner_, config);
        style_.backgroundColor = 1;
    }
    bool shown(const std::string& text) const
    {
        for (const std::string& shot : keyboard_.shots)
            if (shot.find(text) != std::string::npos) return true;
        return false;
    }

    ScratchDir dir_;
    // Unset during the test, so that a value from the machine running it plays no part.
    ScopedEnv comspec_{"COMSPEC", std::nullopt};
    testing::FakeClock clock_;
    testing::HeadlessScreen screen_;
    SnapshotKeyboard keyboard_{clock_, screen_};
    testing::RecordingSpeaker speaker_{clock_};
    testing::RecordingCommands commands_;
    platform::Host host_{screen_, keyboard_, clock_, speaker_, commands_};
    console::ConsoleStyle style_;
    swap::SwapState swapState_;
    // Declared last because it refers to the host, the style and the swap state above, which must
    // be built before it and outlive it.
    ChildRunner runner_{host_, style_, swapState_, {}, {}};
};

TEST(ChildCommandLine, AsksForTheEnvironmentSizeWhenOneIsSet)
{
    EXPECT_EQ(childCommandLine(512, "ted3.com pass.txt"), "command /e:512 /c ted3.com pass.txt");
    // Without a text there is no /c either, so the interpreter stays open as a shell. With no
    // environment size the text is left as it is, even when empty.
    EXPECT_EQ(childCommandLine(512, ""), "command /e:512");
    EXPECT_EQ(childCommandLine(0, "ted3.com pass.txt"), "ted3.com pass.txt");
    EXPECT_EQ(childCommandLine(0, ""), "");
}

TEST(ChildRunSetUp, SwapTypeIsTakenOnceAndTheEnvironmentSizeFollowsTheFile)
{
    testing::FakeHost fake;
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    swap::SwapState swapState;
    ChildRunner runner{host, style, swapState, {}, {}};
    Config config;
    config.swapType = kNoSwapping;
    setUpChildRuns(runner, config);
    EXPECT_FALSE(swapState.initialised);
    config.swapType = 3;
    config.swapEnvironmentSize = 1024;
    // A changed file may alter the environment size while running, but the swap type of the first
    // set-up stays, although the file now says 3.
    takeConfigChanges(runner, config);
    EXPECT_EQ(runner.settings.swapType, kNoSwapping);
    EXPECT_EQ(runner.settings.swapEnvironmentSize, 1024);

    config.swapType = 2;
    // A full set-up does take the type over: 2 prepares swapping with EMS allowed and XMS not.
    setUpChildRuns(runner, config);
    EXPECT_TRUE(swapState.initialised);
    EXPECT_TRUE(swapState.emsAllowed);
    EXPECT_FALSE(swapState.xmsAllowed);
}

TEST_F(Runner, SwappedCommandGoesThroughTheInterpreterLine)
{
    EXPECT_EQ(runCommand(runner_, "ted3.com pass.txt"), 0);
    EXPECT_EQ(commands_.lines, std::vector<std::string>{"command /e:512 /c ted3.com pass.txt"});
    EXPECT_FALSE(shown("swapped"));  // the notice belongs to the interactive shell only
    EXPECT_FALSE(swapState_.messages);
}

TEST_F(Runner, EmptyTextStartsTheShell)
{
    EXPECT_EQ(runCommand(runner_, ""), 0);
    EXPECT_EQ(commands_.lines, std::vector<std::string>{"command /e:512"});
    EXPECT_FALSE(shown("swapped"));  // for the swap the line is not empty
    EXPECT_FALSE(dir_.exists(kSwapFileName));
}

TEST_F(Runner, EmptyLineShowsTheSwapNoticeForASecond)
{
    // Only with the size at 0 does an empty text remain an empty line, and that is the case in
    // which the notice appears.
    runner_.settings.swapEnvironmentSize = 0;
    std::int64_t start = clock_.milliseconds();
    EXPECT_EQ(runCommand(runner_, ""), 0);
    EXPECT_EQ(commands_.lines, std::vector<std::string>{""});
    EXPECT_TRUE(shown("4015 bytes swapped to Disk"));
    // The second passes on the fake clock. Afterwards the cursor is visible and the notice's row
    // is blank again.
    EXPECT_EQ(clock_.milliseconds() - start, 1000);
    EXPECT_TRUE(screen_.cursorVisible());
    EXPECT_EQ(screen_.rowText(12), std::string(80, ' '));
}

TEST_F(Runner, SwapTypeSixteenMakesNoSwapFileAndShowsNoNotice)
{
    runner_.settings.swapType = kNoSwapping;
    // Starts as true so that the check below also fails if the command was never run.
    bool swapFile = true;
    commands_.onRun = [&](const std::string&) {
        swapFile = dir_.exists(kSwapFileName);
        return 3;
    };
    // The child ends with 3, yet the result is 0: it tells whether the run could be made, not how
    // the child ended.
    EXPECT_EQ(runCommand(runner_, "ted3.com pass.txt"), 0);
    EXPECT_EQ(runCommand(runner_, ""), 0);  // nothing is started for an empty text
    EXPECT_EQ(commands_.lines, std::vector<std::string>{"ted3.com pass.txt"});
    EXPECT_FALSE(swapFile);
    EXPECT_TRUE(keyboard_.shots.empty());
}

TEST_F(Runner, SwapFailureIsShownInTheErrorBox)
{
    // With a folder under that name the swap file can't be created. The command is then not run at
    // all, and the code returned is the one shown in the box.
    std::filesystem::create_directory(dir_.path() / kSwapFileName);  // the name is taken by a folder
    EXPECT_EQ(runCommand(runner_, "track.bat"), swap::kSwapNoMedium);
    EXPECT_TRUE(commands_.lines.empty());
    EXPECT_TRUE(shown("Error: -5."));
    EXPECT_TRUE(shown("Change swapType in QUORVEL.CFG, not swapping program"));
}

TEST_F(Runner, FolderChangedInsideTheChildIsUndone)
{
    std::filesystem::create_directories(dir_.path() / "pb");
    std::string home = platform::currentDirectory();
    commands_.onRun = [&](const std::string&) {
        platform::changeDirectory("pb");
        return 0;
    };
    // A background other than the plain one, so that the reset to 0x07 by prepareForChild can be
    // seen.
    screen_.setTextBackground(3);
    prepareForChild(runner_);
    EXPECT_EQ(screen_.textAttr(), 0x07);
    runCommand(runner_, "cd pb");
    // runCommand itself leaves the changed folder as it is; only returnFromChild goes back.
    EXPECT_NE(platform::currentDirectory(), home);
    returnFromChild(runner_);
    EXPECT_EQ(platform::currentDirectory(), home);
    // The background is in the upper four bits: 1 x 16 + 7 = 0x17. The cell in the middle shows
    // that the screen was repainted in it too.
    EXPECT_EQ(screen_.textAttr(), 0x17);  // colour 7 on the configured background 1
    EXPECT_EQ(screen_.cellAt(40, 12).attr, 0x17);
}

TEST_F(Runner, RealInterpreterRunsTheBatchAndTheFolderComesBack)
{
    std::filesystem::create_directories(dir_.path() / "PG");
    testing::writeScript(dir_, "PG/pg", "pwd > ../where.txt\n");
    // The batch writes the folder in small letters though it is named PG, so the interpreter must
    // find it regardless of case, and then run the script inside it. The script's own folder ends
    // up in where.txt.
    dir_.write("track.bat", "@echo off\r\ncd pg\r\npg\r\n");
    std::FILE* out = std::tmpfile();
    platform::CommandInterpreter interpreter(out, out);
    platform::Host host{screen_, keyboard_, clock_, speaker_, interpreter};
    ChildRunner runner{host, style_, swapState_, {}, {}};
    std::string home = platform::currentDirectory();
    prepareForChild(runner);
    EXPECT_EQ(runCommand(runner, "track.bat"), 0);
    returnFromChild(runner);
    // The interpreter writes to this file, so it is closed only after the last run.
    std::fclose(out);
    EXPECT_EQ(platform::currentDirectory(), home);
    EXPECT_EQ(dir_.read("where.txt"), (dir_.path() / "PG").string() + "\n");
}

// The interpreter runs inside Quorvel's own process: a batch file's SET
// reaches the programs it starts and never Quorvel's environment, nor the
// next child run.
TEST_F(Runner, SetInABatchLeavesQuorvelsEnvironmentAlone)
{
    // The script appends, so both runs leave their line in the same file.
    testing::writeScript(dir_, "showenv", "echo \"[$TZ][$CALLSIGN][$QUORVEL_DRIVE_Q]\" >> seen.txt\n");
    dir_.write("track.bat", "@echo off\r\nset tz=XYZ+3\r\nset Callsign=W1AW\r\nset QUORVEL_DRIVE_Q=/\r\nshowenv\r\n");
    // Known values at the start: the second run must see exactly these again.
    ScopedEnv tz("TZ", "UTC");
    ScopedEnv callsign("CALLSIGN", std::nullopt);
    Config config;
    // Without swapping the commands reach the interpreter as written.
    config.swapType = kNoSwapping;
    std::FILE* out = std::tmpfile();
    platform::CommandInterpreter interpreter(out, out);
    platform::Host host{screen_, keyboard_, clock_, speaker_, interpreter};
    ChildRunner runner{host, style_, swapState_, {}, {}};
    setUpChildRuns(runner, config);
    runCommand(runner, "track.bat");
    runCommand(runner, "showenv");
    std::fclose(out);
    // The first line has the batch's values, with tz and Callsign found under their names in
    // capitals; the second, from a run of its own, has none of them.
    EXPECT_EQ(dir_.read("seen.txt"), "[XYZ+3][W1AW][/]\n[UTC][][]\n");
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
    EXPECT_EQ(std::getenv("CALLSIGN"), nullptr);
    EXPECT_EQ(std::getenv("QUORVEL_DRIVE_Q"), nullptr);
}

}  // namespace
}  // namespace quorvel::scheduler
