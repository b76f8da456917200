/*
 * Checks when the daily batch runs, by calling checkDailyBatch with chosen times and recording the
 * command instead of running it. The result is the seconds left until the batch, kDailyBatchRan or
 * kDailyBatchNothing. The last run is kept both in the state and in quorvel1.dat in the scratch
 * folder, so checks within one test depend on those before them.
 */
#include "scheduler/daily_batch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::localInstant;
using testing::makePass;
using testing::RecordingCommands;
using testing::ScratchDir;
using testing::ZoneGuard;

// The record file holds just this one 32-bit time.
std::string timeBytes(std::int32_t time)
{
    std::string bytes;
    platform::putI32(bytes, time);
    return bytes;
}

struct DailyBatchTest : ::testing::Test {
    ZoneGuard zone{"EST5EDT,M3.2.0,M11.1.0"};
    ScratchDir dir;
    RecordingCommands commands;
    ChildRun runChild = [this](std::string_view command) { return commands.run(std::string(command)); };
    DailyBatchState state;
    DailyBatchSettings settings{"02:30", 600, 30, 0};
    std::int32_t target = localInstant(2026, 7, 1, 2, 30, 0);

    // The next pass leaves this many seconds after its start point (AOS - lead).
    std::int32_t check(std::int32_t now, std::int32_t secondsToStart = 3600)
    {
        // The 30 added here equals the lead in the settings, so secondsToStart is the free time
        // itself.
        return checkDailyBatch(settings, makePass("AO-16", now + 30 + secondsToStart, 600), now, state, runChild);
    }
};

TEST_F(DailyBatchTest, CountsDownToTodaysTime)
{
    EXPECT_EQ(check(localInstant(2026, 7, 1, 1, 0, 0)), 5400);
    EXPECT_EQ(check(target - 1), 1);
    EXPECT_TRUE(commands.lines.empty());
}

TEST_F(DailyBatchTest, RunsOnceAndRecordsTheTarget)
{
    EXPECT_EQ(check(target), kDailyBatchRan);
    EXPECT_EQ(commands.lines, std::vector<std::string>{"daily.bat"});
    EXPECT_EQ(dir.read("quorvel1.dat"), timeBytes(target));
    EXPECT_EQ(state.lastDailyBatch, target);

    EXPECT_EQ(check(target + 3600), kDailyBatchNothing);  // ran within 24 hours
    // The next day counts down to its own time and runs again after it.
    EXPECT_EQ(check(target + 86400 - 60), 60);
    EXPECT_EQ(check(target + 86400 + 1), kDailyBatchRan);
    EXPECT_EQ(commands.lines.size(), 2u);
}

TEST_F(DailyBatchTest, WaitsForRoomBeforeTheNextPass)
{
    // The run needs 600 seconds and must have more than that: 600 is refused and 601 accepted. The
    // refusal records no run, so the later check can still start the batch.
    EXPECT_EQ(check(target + 10, 600), kDailyBatchNothing);
    EXPECT_EQ(check(target + 20, 601), kDailyBatchRan);
}

TEST_F(DailyBatchTest, LastRunSurvivesInTheFile)
{
    dir.write("quorvel1.dat", timeBytes(target - 3600));
    EXPECT_EQ(check(target + 60), kDailyBatchNothing);
    EXPECT_TRUE(commands.lines.empty());

    // A short file counts as never.
    DailyBatchState fresh;
    // A new state stands for a program start, so the last run has to come from the file.
    state = fresh;
    // Two bytes cannot hold the four-byte time.
    dir.write("quorvel1.dat", "\x01\x02");
    EXPECT_EQ(check(target + 60), kDailyBatchRan);
}

TEST_F(DailyBatchTest, NoDailyBatchWithoutTimeOrSeconds)
{
    settings.dailyBatchTime = "";
    EXPECT_EQ(check(target + 60), kDailyBatchNothing);
    settings.dailyBatchTime = "02:30";
    settings.dailyBatchRunSeconds = 0;
    EXPECT_EQ(check(target - 60), kDailyBatchNothing);
    EXPECT_TRUE(commands.lines.empty());
}

TEST_F(DailyBatchTest, UnwritableRecordStillRunsWithTheSuffix)
{
    // A directory under the record's name makes writing the file fail.
    std::filesystem::create_directory(dir.path() / "quorvel1.dat");
    settings.suffix = 'B';
    EXPECT_EQ(check(target), kDailyBatchRan);
    EXPECT_EQ(commands.lines, std::vector<std::string>{"dailyB.bat"});
}

}  // namespace
}  // namespace quorvel::scheduler
