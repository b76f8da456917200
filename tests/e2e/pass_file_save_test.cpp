// The schedule survives whatever stops a save of pass.txt. Quorvel starts on
// a pass file without the program's header, which it rewrites at once: killed
// (SIGKILL) after each step of that save in turn, the folder holds the whole
// old file or the whole new one, and the next start runs on it; on a full
// disk (a file-size limit on the child) the save ends through the fatal exit
// with the system's reason and leaves pass.txt as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "program_runs.h"
#include "station/pass_file.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kFirstAos = 1733140800;  // 2024-12-02 12:00:00 UTC; the element file is of that week
constexpr int kPasses = 30;                     // about 2 KB of pass file

// The schedule as an older station writes it: no header, times in UTC.
std::string oldSchedule()
{
    std::string text;
    for (int i = 0; i < kPasses; ++i) {
        scheduler::PassRecord pass;
        pass.aos = kFirstAos + i * 7200;
        pass.los = pass.aos + 600;
        pass.maxTime = pass.aos + 300;
        pass.maxElevation = 40;
        pass.name = i % 2 ? "AO-16" : "UO-22";
        pass.priority = 1;
        text += platform::crlfText(scheduler::formatPassLine(pass));
    }
    return text;
}

class PassFileSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.write("quorvel.cfg",
                      "swapType=16\r\npassMessageStartDelay=100\r\nsortGenThreshold=0\r\nbeepMode=0\r\n");
        scratch.write("quorvel.pri", "UO-22 5 3 1 0 0000-2359\r\nAO-16 4 3 1 0 0000-2359\r\n");
        fs::copy_file(fs::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt", scratch.path() / "orbs339n.ele");
        scratch.write("pass.txt", old);
    }

    std::vector<std::string> environment(const std::string& extra = {}) const
    {
        std::vector<std::string> env{"QUORVEL_START=@" + std::to_string(kFirstAos - 3600), "TZ=UTC", "TERM=xterm"};
        if (!extra.empty()) env.push_back(extra);
        return env;
    }

    // A start that reaches the main screen and is left with x; false when it does not.
    bool startAndLeave()
    {
        TerminalRun run(program("quorvel"), {}, environment());
        if (!run.waitFor("Commands Page") || !run.typeWhenEchoIsOff("x")) return false;
        return run.finish() == 1 && run.output.find("Could not open pass file") == std::string::npos;
    }

    testing::ScratchDir scratch;
    const std::string old = oldSchedule();
};

TEST_F(PassFileSave, AKillAtAnyStepLeavesTheWholeOldOrNewScheduleForTheNextStart)
{
    ASSERT_TRUE(startAndLeave());
    const std::string rewritten = scratch.read("pass.txt");
    ASSERT_EQ(rewritten.rfind("Quorvel Version 1.970 pass file, time is UTC+0\r\n", 0), 0u) << rewritten;
    EXPECT_EQ(scratch.read("pass.bak"), old);
    EXPECT_FALSE(scratch.exists("pass.tmp"));

    for (int step = 1; step <= platform::kReplaceSteps; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        scratch.write("pass.txt", old);
        fs::remove(scratch.path() / "pass.bak");
        {
            TerminalRun run(program("quorvel"), {},
                            environment("QUORVEL_STOP_REPLACING=pass.txt:" + std::to_string(step)));
            ASSERT_TRUE(run.waitUntilStopped()) << run.output;
            ASSERT_TRUE(run.kill());
        }
        EXPECT_EQ(scratch.read("pass.txt"), step < platform::kReplaceRenamed ? old : rewritten);
        ASSERT_TRUE(startAndLeave());
        EXPECT_EQ(scratch.read("pass.txt"), rewritten);
    }
}

TEST_F(PassFileSave, AFullDiskEndsThroughTheFatalExitAndKeepsPassTxt)
{
    // One block of 512 (or 1024) bytes: pass.tmp cannot grow to its 2 KB. An
    // operator's ulimit -f leaves SIGXFSZ at its default, which would end
    // Quorvel at the write; Quorvel ignores it and sees the error.
    for (const char* limit : {"trap '' XFSZ; ulimit -f 1 && exec \"$0\"", "ulimit -f 1 && exec \"$0\""}) {
        SCOPED_TRACE(limit);
        TerminalRun run("/bin/sh", {"-c", limit, program("quorvel")}, environment());
        ASSERT_TRUE(run.waitFor("Error, could not open pass.tmp file to save pass data")) << run.output;
        ASSERT_TRUE(run.typeWhenEchoIsOff(" "));
        EXPECT_EQ(run.finish(), 1);
        EXPECT_NE(run.output.find("pass.tmp file could not be opened for write.\r\nwriting pass.tmp: File too large"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(scratch.read("pass.txt"), old);
        EXPECT_FALSE(scratch.exists("pass.tmp"));
        EXPECT_FALSE(scratch.exists("pass.bak"));
    }
}

}  // namespace
}  // namespace quorvel::e2e
