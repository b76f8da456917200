// The built dravelon and nebult programs in a scratch station directory,
// with stand-in scripts for STUFFIT and PG that record their arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runs.h"
#include "support/child_scripts.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

constexpr std::int32_t kStart = 1700000000;

class CompanionPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::writeScript(dir, "stuffit", "echo \"stuffit $*\" >> calls.log\n");
        testing::writeScript(dir, "pg.exe", "echo \"pg.exe $*\" >> calls.log\nrm -f *.out\n");
        dir.write("pg.cfg", "");
        dir.write("pb.cfg", "");
        dir.write("msg1.out", "");
    }

    // Mode L, end 12:34:56, stop 600 s and next pass 200 s after kStart, no key waits.
    static std::vector<std::string> launcherArguments(int keyWaitMs = 0)
    {
        return {"L", "12:34:56", std::to_string(kStart + 600), "30",
                "5", "90",       std::to_string(kStart + 200), std::to_string(keyWaitMs),
                "0"};
    }

    // One satellite whose directory file holds one message for N0ABC.
    void writeNebultStation() const
    {
        dir.write("quorvel.pri", "AO-16 5 3 1 10 0000-2400 pb\\ao16\r\n");
        dir.write("PB/AO16/PRC_DL1.CSV", "\"1a2b\",\"0\",\"W1AW\",\"0\",\"N0ABC\",\"0\",\"Hello\",\"0\"\r\n");
    }

    // Nebult on a terminal: a key after the list, then the answer to the delete question.
    // The output from the question on.
    std::string nebultAnswering(const std::string& answer)
    {
        writeNebultStation();
        TerminalRun run(program("nebult"), {"N0ABC"}, {});
        EXPECT_TRUE(run.waitFor("Sender   Title"));
        EXPECT_TRUE(run.typeWhenEchoIsOff(" "));
        EXPECT_TRUE(run.waitFor("Delete CSV files? (N/y)"));
        EXPECT_TRUE(run.typeWhenEchoIsOff(answer));
        EXPECT_EQ(run.finish(), 0);
        std::size_t question = run.output.find("(N/y)");
        return question == std::string::npos ? std::string() : run.output.substr(question);
    }

    static std::string startAt(std::int32_t seconds) { return "QUORVEL_START=@" + std::to_string(seconds); }

    testing::ScratchDir dir;
};

TEST_F(CompanionPrograms, DravelonRunsPgAndPreparesPb)
{
    Outcome outcome = runWithoutTerminal(program("dravelon"), launcherArguments(), {startAt(kStart)});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(dir.read("calls.log"), "stuffit =12:34:56 27\npg.exe -u -q\nstuffit +30 73\n");
    EXPECT_EQ(dir.read("spb.bat"), "pb.exe\r\nstuffit /r\r\n");
    EXPECT_NE(outcome.output.find("Stuffit command is:"), std::string::npos);
    EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos);  // no colours without a terminal
}

TEST_F(CompanionPrograms, DravelonTakesNowFromQuorvelStart)
{
    Outcome outcome = runWithoutTerminal(program("dravelon"), launcherArguments(), {startAt(kStart + 600)});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(dir.exists("calls.log"));
    EXPECT_EQ(dir.read("spb.bat"), "stuffit /r\r\n");
}

// PG starts on Dravelon's clock: the instant Dravelon was given, moved on
// by the time it has run, in the @ form.
TEST_F(CompanionPrograms, DravelonStartsPgOnItsOwnClock)
{
    testing::writeScript(dir, "pg.exe", "echo \"$QUORVEL_START\" > pg-clock\nrm -f *.out\n");
    Outcome outcome =
        runWithoutTerminal(program("dravelon"), launcherArguments(), {"QUORVEL_START=2023-11-14T22:13:20Z"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    std::string clock = dir.read("pg-clock");
    ASSERT_EQ(clock.rfind("@1700000", 0), 0u) << clock;
    EXPECT_GE(std::stoi(clock.substr(1)), kStart);
    EXPECT_LE(std::stoi(clock.substr(1)), kStart + 5);
}

TEST_F(CompanionPrograms, DravelonReadsTheKeyWithoutEchoOnATerminal)
{
    TerminalRun run(program("dravelon"), launcherArguments(300), {startAt(kStart)});
    ASSERT_TRUE(run.waitFor("press B for pb, or S for Quorvel"));
    ASSERT_TRUE(run.typeWhenEchoIsOff("S"));
    ASSERT_TRUE(run.waitFor("PB.CFG does not exist or S key was hit"));
    EXPECT_EQ(run.finish(), 1);
    EXPECT_TRUE(run.echoOn());  // the terminal is left as it was found
    std::size_t prompt = run.output.find("for Quorvel");
    std::size_t notice = run.output.find("PB.CFG does not exist");
    std::string between = run.output.substr(prompt + 11, notice - prompt - 11);
    EXPECT_EQ(std::count(between.begin(), between.end(), 'S'), 1) << between;  // the program's own echo alone
    EXPECT_NE(run.output.find("\x1b[97m"), std::string::npos);                 // white on a terminal
    EXPECT_FALSE(dir.exists("calls.log"));
}

TEST_F(CompanionPrograms, NebultWithoutCallsignGivesUsage)
{
    Outcome outcome = runWithoutTerminal(program("nebult"), {}, {});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.output.find("Usage: NEBULT callsign"), std::string::npos);
}

TEST_F(CompanionPrograms, DravelonRenamesXulFilesWhenAsked)
{
    std::filesystem::remove("msg1.out");
    dir.write("MSG2.XUL", "");
    std::vector<std::string> args = launcherArguments();
    args[8] = "1";
    Outcome outcome = runWithoutTerminal(program("dravelon"), args, {startAt(kStart)});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(dir.exists("MSG2.XUL"));
    EXPECT_EQ(dir.read("calls.log"), "stuffit =12:34:56 27\npg.exe -u -q\nstuffit +30 73\n");  // PG found MSG2.out
}

TEST_F(CompanionPrograms, NebultWithoutTerminalListsAndLeavesTheFiles)
{
    writeNebultStation();
    Outcome outcome = runWithoutTerminal(program("nebult"), {"n0abc"}, {});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(dir.read("N0ABC.mon"), "ao-16    1a2b     W1AW   Hello\r\n");
    EXPECT_NE(outcome.output.find(" ao-16:     1a2b     W1AW   Hello\n"), std::string::npos);
    EXPECT_TRUE(dir.exists("PB/AO16/PRC_DL1.CSV"));
}

TEST_F(CompanionPrograms, NebultOnATerminalLeavesTheFilesOnNWithoutEchoingIt)
{
    std::string afterQuestion = nebultAnswering("n");
    EXPECT_EQ(afterQuestion.find('n'), std::string::npos);
    EXPECT_TRUE(dir.exists("PB/AO16/PRC_DL1.CSV"));
}

TEST_F(CompanionPrograms, NebultOnATerminalRetiresTheDirectoryFilesOnY)
{
    std::string afterQuestion = nebultAnswering("y");
    EXPECT_NE(afterQuestion.find("copy pb\\ao16\\PRC_DL1.CSV pb\\ao16\\PRC_DL1.old "), std::string::npos);
    EXPECT_FALSE(dir.exists("PB/AO16/PRC_DL1.CSV"));
    EXPECT_NE(dir.read("PB/AO16/PRC_DL1.old").find("Hello"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::e2e
