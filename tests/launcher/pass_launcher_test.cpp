/*
 * Runs the pass launcher in a scratch station folder with a fake console, keyboard, speaker, clock
 * and command runner. A run goes through a first prompt, PG for as long as messages wait, and then
 * the preparation of spb.bat for PB; the tests cut this path short at different points by keys,
 * times and missing files. The commands are only recorded, so a test that needs one to have an
 * effect gives it through onRun. Waiting moves the fake clock, which is why expected times can be
 * exact to the millisecond.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/pass_launcher.h"
#include "support/recording_console.h"
#include "support/scratch_dir.h"

namespace quorvel::launcher {
namespace {

// The fake clock starts here, in seconds. Its readings are in milliseconds, so the tests widen
// this to 64 bits before multiplying by 1000, which would overflow 32.
constexpr std::int32_t kNow = 1700000000;
// The length of each prompt when no key is pressed; the launcher gets it as its eighth argument.
constexpr int kWaitMs = 2000;

class PassLauncher : public ::testing::Test {
protected:
    // A station directory with PG and PB configured and one message waiting.
    void SetUp() override
    {
        dir.write("pg.cfg", "");
        dir.write("pb.cfg", "");
        dir.write("msg1.out", "");
    }

    // The nine arguments as track.bat writes them; stop 600 s and next pass 200 s away.
    std::vector<std::string> arguments(const std::string& mode, int maxPgCycles = 5, int rename = 0,
                                       std::int32_t stop = kNow + 600) const
    {
        return {mode,
                "12:34:56",
                std::to_string(stop),
                "30",
                std::to_string(maxPgCycles),
                "90",
                std::to_string(kNow + 200),
                std::to_string(kWaitMs),
                std::to_string(rename)};
    }

    // Builds a host over the same fakes each time, so keys set before the call are seen and the
    // recordings can be read after it.
    int run(const std::vector<std::string>& args)
    {
        platform::CompanionHost h = fake.host();
        return runPassLauncher(args, h);
    }

    // PG that uploads every waiting message.
    void pgUploads()
    {
        // Matches both pg.exe and pg.bat by their start. With the message gone there is no work
        // left and PG runs once; without this it would be run again up to the limit.
        fake.commands.onRun = [](const std::string& line) {
            if (line.rfind("pg", 0) == 0) std::filesystem::remove("msg1.out");
            return 0;
        };
    }

    // The tests name files such as msg1.out without a folder, so they rely on this directory being
    // the current one.
    testing::ScratchDir dir;
    testing::FakeCompanionHost fake{kNow};
};

TEST_F(PassLauncher, LosPassRunsPgWithEscThenPreparesPb)
{
    pgUploads();
    // The result kSpbReady means spb.bat is there for the caller to run; kNoPb means PB is not to
    // be started.
    EXPECT_EQ(run(arguments("L")), kSpbReady);
    EXPECT_EQ(fake.commands.lines,
              (std::vector<std::string>{"stuffit =12:34:56 27", "pg.exe -u -q", "stuffit +30 73 \n"}));
    EXPECT_EQ(dir.read("spb.bat"), "pb.exe\r\nstuffit /r\r\n");
    EXPECT_NE(fake.console.text.find("\r\nStuffit command is:\r\n  stuffit =12:34:56 27\r\n"), std::string::npos);
    // The colour is changed for the run and set back to 7 at the end.
    EXPECT_EQ(fake.console.colors, (std::vector<int>{15, 7}));
}

TEST_F(PassLauncher, IdleModeExampleGivesExactlyThePbCommandLine)
{
    // With a .bat beside the configuration the launcher uses it instead of the .exe. In spb.bat it
    // needs "call", or the batch file would not come back for the stuffit line.
    dir.write("pg.bat", "");
    dir.write("pb.bat", "");
    pgUploads();
    EXPECT_EQ(run(arguments("I")), kSpbReady);
    ASSERT_EQ(fake.commands.lines.size(), 3u);
    EXPECT_EQ(fake.commands.lines[1], "pg.bat -u -q");
    // The PB line is built 6.1 s in (first prompt, PG's stuffit notice, beep and
    // prompt after PG), so the next pass is then 194 s away: +2:45 = 194 - 30 + 1.
    EXPECT_EQ(fake.commands.lines[2], "stuffit +30 73 +2:45 13 F1,25,30,'DIR: Up-To-Date  AUTO: Idle' +1:30 'Q'\n");
    EXPECT_EQ(dir.read("spb.bat"), "call pb.bat\r\nstuffit /r\r\n");
}

TEST_F(PassLauncher, IdleModeWithNextPass200SecondsAwayWhenPbIsPrepared)
{
    std::filesystem::remove("msg1.out");  // no PG run: the PB line is built at once after the first prompt
    // A key other than B or S just ends the prompt, so no time passes: 200 - 30 + 1 = 171 s, which
    // is +2:51.
    fake.keyboard.keyAt(fake.clock.milliseconds(), 'x');
    EXPECT_EQ(run(arguments("I")), kSpbReady);
    EXPECT_EQ(fake.commands.lines,
              (std::vector<std::string>{"stuffit +30 73 +2:51 13 F1,25,30,'DIR: Up-To-Date  AUTO: Idle' +1:30 'Q'\n"}));
}

TEST_F(PassLauncher, ModeNNeverStartsStuffitButStillRunsPgAndPreparesPb)
{
    pgUploads();
    EXPECT_EQ(run(arguments("N")), kSpbReady);
    EXPECT_EQ(fake.commands.lines, (std::vector<std::string>{"pg.exe -u -q"}));
    EXPECT_EQ(dir.read("spb.bat"), "pb.exe\r\nstuffit /r\r\n");
    const std::string notice = "\r\nStart Now Command, STUFFIT.COM not used!\r\n";
    std::size_t first = fake.console.text.find(notice);
    ASSERT_NE(first, std::string::npos);
    // Searching from one character past the first hit finds only a second notice.
    EXPECT_NE(fake.console.text.find(notice, first + 1), std::string::npos);  // for PG and for PB
}

TEST_F(PassLauncher, StopTimeAlreadyPastRunsNothingAndLeavesOnlyStuffitRemoval)
{
    EXPECT_EQ(run(arguments("L", 5, 0, kNow)), kSpbReady);
    EXPECT_TRUE(fake.commands.lines.empty());
    // Even with nothing to run the result is kSpbReady, as the batch file must still remove
    // stuffit.
    EXPECT_EQ(dir.read("spb.bat"), "stuffit /r\r\n");
}

TEST_F(PassLauncher, NothingToUploadRunsNoPg)
{
    std::filesystem::remove("msg1.out");
    EXPECT_EQ(run(arguments("L")), kSpbReady);
    EXPECT_EQ(fake.commands.lines, (std::vector<std::string>{"stuffit +30 73 \n"}));
}

TEST_F(PassLauncher, PulFileAloneIsWorkForPg)
{
    std::filesystem::remove("msg1.out");
    dir.write("REQ.PUL", "");
    // Nothing takes REQ.PUL away here, so the limit of 1 is what ends the PG runs.
    EXPECT_EQ(run(arguments("L", 1)), kSpbReady);
    EXPECT_EQ(fake.commands.lines[1], "pg.exe -u -q");
}

TEST_F(PassLauncher, PgRunsUntilTheRunLimitWhileMessagesStayAndBeepsAfterEachRun)
{
    // msg1.out is never removed, so only the limit of 3 ends the runs.
    EXPECT_EQ(run(arguments("L", 3)), kSpbReady);
    int pgRuns = 0;
    for (const std::string& line : fake.commands.lines) pgRuns += line == "pg.exe -u -q";
    EXPECT_EQ(pgRuns, 3);
    ASSERT_EQ(fake.speaker.tones.size(), 3u);
    EXPECT_EQ(fake.speaker.tones[0].frequency, 800);
    EXPECT_EQ(fake.speaker.tones[0].durationMs, 100);
    std::size_t prompts = 0;
    for (std::size_t at = 0;
         (at = fake.console.text.find("\r\nPress B for pb, or S for Quorvel\r\n", at)) != std::string::npos; ++at)
        ++prompts;
    EXPECT_EQ(prompts, 3u);
}

TEST_F(PassLauncher, PgStopsOnceTheStopTimeComes)
{
    // Each run costs 100 ms + 2000 ms of prompts, and PG itself takes a minute here.
    fake.commands.onRun = [this](const std::string& line) {
        // A round is 60 + 0.1 + 2 = 62.1 s, so a fourth start would come 186.3 s after the first,
        // beyond the stop at 150 s. The limit of 100 is set high so that the clock decides.
        if (line.rfind("pg", 0) == 0) fake.clock.advanceMs(60000);
        return 0;
    };
    EXPECT_EQ(run(arguments("L", 100, 0, kNow + 150)), kSpbReady);
    int pgRuns = 0;
    for (const std::string& line : fake.commands.lines) pgRuns += line == "pg.exe -u -q";
    EXPECT_EQ(pgRuns, 3);                              // started at 0, 62.1 and 124.2 s
    EXPECT_EQ(dir.read("spb.bat"), "stuffit /r\r\n");  // the pass is over: PB is not started
}

TEST_F(PassLauncher, BAtTheFirstPromptGoesStraightToPb)
{
    fake.keyboard.keyAt(fake.clock.milliseconds() + 500, 'b');
    EXPECT_EQ(run(arguments("L")), kSpbReady);
    // The message is still waiting, yet PG is not run: B skips it. The small letter works as well
    // as the capital.
    EXPECT_EQ(fake.commands.lines, (std::vector<std::string>{"stuffit +30 73 \n"}));
    EXPECT_NE(fake.console.text.find("for Quorvel\r\nb"), std::string::npos);  // the key is echoed
}

TEST_F(PassLauncher, SAtTheFirstPromptSkipsPgAndPb)
{
    fake.keyboard.keyAt(fake.clock.milliseconds() + 500, 'S');
    EXPECT_EQ(run(arguments("L")), kNoPb);
    EXPECT_TRUE(fake.commands.lines.empty());
    EXPECT_TRUE(dir.exists("spb.bat"));
    // S leaves an empty spb.bat, so a batch file from an earlier pass cannot be run by mistake.
    EXPECT_EQ(dir.read("spb.bat"), "");
    EXPECT_NE(fake.console.text.find("\r\nPB.CFG does not exist or S key was hit, PB.EXE will not be run!\r\n"),
              std::string::npos);
    EXPECT_EQ(fake.console.colors.back(), 7);
}

TEST_F(PassLauncher, BAfterAPgRunEndsThePgRuns)
{
    // The prompt after the first run begins at 2000 ms (first prompt) + 2000 ms (stuffit notice).
    fake.keyboard.keyAt(static_cast<std::int64_t>(kNow) * 1000 + 4050, 'B');
    EXPECT_EQ(run(arguments("L")), kSpbReady);
    EXPECT_EQ(fake.commands.lines,
              (std::vector<std::string>{"stuffit =12:34:56 27", "pg.exe -u -q", "stuffit +30 73 \n"}));
    EXPECT_EQ(fake.speaker.tones.at(0).durationMs, 50);  // the key cut the beep short
}

TEST_F(PassLauncher, NoPgConfigurationEndsWithOneEvenAfterB)
{
    std::filesystem::remove("pg.cfg");
    fake.keyboard.keyAt(fake.clock.milliseconds() + 10, 'B');
    EXPECT_EQ(run(arguments("L")), kNoPb);
    EXPECT_TRUE(fake.commands.lines.empty());
    // This end comes before spb.bat is created, unlike the one for a missing PB configuration,
    // which leaves it empty.
    EXPECT_FALSE(dir.exists("spb.bat"));
    EXPECT_NE(fake.console.text.find("\r\nPG*.CFG does not exist, PG.EXE will not be run!\r\n"), std::string::npos);
    ASSERT_EQ(fake.speaker.tones.size(), 1u);
    EXPECT_EQ(fake.speaker.tones[0].frequency, 800);
    EXPECT_EQ(fake.console.colors.back(), 7);
}

TEST_F(PassLauncher, AnyPgConfigurationNameWillDo)
{
    std::filesystem::remove("pg.cfg");
    // Any name of the form PG*.CFG counts, in either case. The message is removed as only the
    // check itself matters here.
    dir.write("PGAO16.CFG", "");
    std::filesystem::remove("msg1.out");
    EXPECT_EQ(run(arguments("L")), kSpbReady);
}

TEST_F(PassLauncher, NoPbConfigurationEndsWithOneAndAnEmptySpb)
{
    std::filesystem::remove("pb.cfg");
    pgUploads();
    EXPECT_EQ(run(arguments("L")), kNoPb);
    // The PB configuration is looked at only after PG has had its turn, so the upload is not lost.
    EXPECT_EQ(fake.commands.lines, (std::vector<std::string>{"stuffit =12:34:56 27", "pg.exe -u -q"}));
    EXPECT_TRUE(dir.exists("spb.bat"));
    EXPECT_EQ(dir.read("spb.bat"), "");
}

TEST_F(PassLauncher, SpbThatCannotBeCreatedEndsWithOne)
{
    // A folder of that name makes creating the file fail whatever the user's rights are.
    std::filesystem::create_directory("spb.bat");
    std::filesystem::remove("msg1.out");
    EXPECT_EQ(run(arguments("L")), kNoPb);
    // No stuffit for PB either: it would type keys into a program that never starts.
    EXPECT_TRUE(fake.commands.lines.empty());
}

TEST_F(PassLauncher, TooFewArguments)
{
    std::vector<std::string> args = arguments("L");
    // Eight arguments are left, without the rename flag.
    args.pop_back();
    std::int64_t start = fake.clock.milliseconds();
    EXPECT_EQ(run(args), kNoPb);
    EXPECT_EQ(
        fake.console.text,
        "\r\nDRAVELON.EXE version 1.11\r\n  Not enough parameters\r\n  For use with Quorvel 1.955 or later only.");
    // The message stays up for 2000 ms although no wait time was taken from the arguments.
    EXPECT_EQ(fake.clock.milliseconds() - start, 2000);
    EXPECT_TRUE(fake.commands.lines.empty());
    EXPECT_FALSE(dir.exists("spb.bat"));
}

TEST_F(PassLauncher, RenamesXulToOutWhenAskedAndThereIsOne)
{
    dir.write("msg2.xul", "");
    fake.commands.onRun = [](const std::string& line) {
        // Does what the real command would, so that the later check for .xul files finds none.
        if (line == "rename *.xul *.out") std::filesystem::rename("msg2.xul", "msg2.out");
        return 0;
    };
    EXPECT_EQ(run(arguments("L", 1, 1)), kSpbReady);
    EXPECT_EQ(fake.commands.lines.at(0), "rename *.xul *.out");
    // Entry 1 is the stuffit command for PG: the rename comes before both, so that PG sees the
    // renamed message.
    EXPECT_EQ(fake.commands.lines.at(2), "pg.exe -u -q");
    int renames = 0;
    for (const std::string& line : fake.commands.lines) renames += line == "rename *.xul *.out";
    EXPECT_EQ(renames, 1);  // after PG there was no .xul left
}

TEST_F(PassLauncher, RenameAfterPgWhenItLeftXulFiles)
{
    fake.commands.onRun = [](const std::string& line) {
        // PG turns its message into a .xul file, which did not exist at the start; the rename is
        // therefore due after the run and not before it.
        if (line == "pg.exe -u -q") std::filesystem::rename("msg1.out", "msg1.xul");
        return 0;
    };
    EXPECT_EQ(run(arguments("L", 1, 1)), kSpbReady);
    EXPECT_EQ(fake.commands.lines, (std::vector<std::string>{"stuffit =12:34:56 27", "pg.exe -u -q",
                                                             "rename *.xul *.out", "stuffit +30 73 \n"}));
}

TEST_F(PassLauncher, NoRenameWhenNotAsked)
{
    dir.write("msg2.xul", "");
    pgUploads();
    EXPECT_EQ(run(arguments("L", 1, 0)), kSpbReady);
    for (const std::string& line : fake.commands.lines) EXPECT_NE(line, "rename *.xul *.out");
}

TEST_F(PassLauncher, WaitForKeyMsReturnsTheKeyOrZeroAfterTheTime)
{
    platform::CompanionHost h = fake.host();
    fake.keyboard.keyAt(fake.clock.milliseconds() + 300, 'q');
    EXPECT_EQ(waitForKeyMs(h, 200), 0);
    EXPECT_EQ(fake.clock.milliseconds(), static_cast<std::int64_t>(kNow) * 1000 + 200);
    // The second wait starts at 200 ms and ends at 300 with the key, not at 400: a key ends the
    // wait at once.
    EXPECT_EQ(waitForKeyMs(h, 200), 'q');
    EXPECT_EQ(fake.clock.milliseconds(), static_cast<std::int64_t>(kNow) * 1000 + 300);
}

}  // namespace
}  // namespace quorvel::launcher
