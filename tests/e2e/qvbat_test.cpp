#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "support/child_scripts.h"
#include "support/scratch_dir.h"

namespace quorvel {
namespace {

using testing::ScratchDir;
using testing::writeScript;

const std::string kQvbat = std::string(QUORVEL_BIN_DIR) + "/qvbat";

TEST(Qvbat, RunsATwoLevelBatchAndExitsWithTheLastErrorlevel)
{
    ScratchDir dir;
    writeScript(dir, "lvl", "echo \"$@\" >> ran.txt\nexit $1\n");
    dir.write("UO-22.bat", "@lvl 9 %1\r\n");
    dir.write("track.bat", "@echo off\r\ncall uo-22.bat first\r\nif errorlevel 9 lvl 4 after\r\n");
    platform::ProgramRun run = platform::runProgram(kQvbat, {"track.bat"});
    EXPECT_EQ(run.startError, 0);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(dir.read("ran.txt"), "9 first\n4 after\n");
}

TEST(Qvbat, RunsACommandLineAlsoInItsComspecForm)
{
    ScratchDir dir;
    writeScript(dir, "lvl", "exit $1\n");
    EXPECT_EQ(platform::runProgram(kQvbat, {"lvl", "6"}).exitCode, 6);
    EXPECT_EQ(platform::runProgram(kQvbat, {"/C", "command", "/e:512", "/c", "lvl", "7"}).exitCode, 7);
    EXPECT_EQ(platform::runProgram(kQvbat, {"nosuchprogram"}).exitCode, 1);
}

}  // namespace
}  // namespace quorvel
