// A whole pass of a satellite worked through Dravelon: track.bat as the
// scheduler writes it at the hand-over, run by qvbat with the built dravelon
// on PATH and stand-in scripts for the satellite's batch work, STUFFIT, PG,
// PB and the clean-up batch, each recording its arguments in calls.log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_runs.h"
#include "scheduler/track_batch.h"
#include "support/child_scripts.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

constexpr std::int32_t kHandOver = 1700000000;  // 2023-11-14 22:13:20 UTC, AOS less beforeAOS

scheduler::PassRecord pass(const std::string& name, std::int32_t aos, std::int32_t los, int priority)
{
    scheduler::PassRecord record;
    record.name = name;
    record.aos = aos;
    record.los = los;
    record.maxTime = aos + (los - aos) / 2;
    record.maxElevation = 40;
    record.priority = static_cast<std::uint8_t>(priority);
    return record;
}

class PassCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::writeScript(dir, "rec", "echo \"$*\" >> calls.log\n");
        testing::writeScript(dir, "stuffit", "echo \"stuffit $*\" >> calls.log\n");
        testing::writeScript(dir, "pg.exe", "echo \"pg.exe $*\" >> calls.log\nrm -f *.out\n");
        testing::writeScript(dir, "pb.exe", "echo \"pb.exe $*\" >> calls.log\n");
        dir.write("UO-22.bat", "@rec UO-22.bat %1\r\n");
        dir.write("qvclean.bat", "@echo off\r\nrec qvclean.bat %1\r\n");
        dir.write("PG.CFG", "");
        dir.write("PB.CFG", "");
        dir.write("MSG1.XUL", "");
    }

    // track.bat for the UO-22 pass (a Dravelon satellite) from AOS+30 s to
    // LOS 22:23:50, with RS-12 an hour later; prompts do not wait.
    void writeTrack()
    {
        testing::FakeHost fake(kHandOver);
        platform::Host host = fake.host();
        console::ConsoleStyle style;
        scheduler::Config config;
        config.dravelonTimeDelay = 0;
        scheduler::DailyBatchState daily;
        scheduler::ChildRun runChild = [](std::string_view) { return 0; };
        scheduler::PassList list;
        list.passes = {pass("UO-22", kHandOver + 30, kHandOver + 630, 2),
                       pass("RS-12", kHandOver + 3600, kHandOver + 4200, 1)};
        scheduler::PriorityTable table;
        scheduler::SatellitePriority uo22;
        uo22.satName = "UO-22";
        uo22.priority = 2;
        uo22.maxRuns = 3;
        uo22.programKind = 1;
        uo22.runEnd = 1439;
        table.entries = {uo22};
        scheduler::HandOverContext context{host, style, config, 0, daily, runChild};
        ASSERT_EQ(scheduler::writeTrackBatch(context, list, table,
                                             scheduler::TrackBatchRequest{scheduler::LoopExit::passStart, 0, -1, 30}),
                  scheduler::TrackBatchResult::written);
    }

    Outcome runTrack()
    {
        const char* path = std::getenv("PATH");
        return runWithoutTerminal(program("qvbat"), {"track.bat"},
                                  {"PATH=" + std::string(QUORVEL_BIN_DIR) + ":" + (path ? path : "/usr/bin:/bin"),
                                   "QUORVEL_START=@" + std::to_string(kHandOver), "TZ=UTC"});
    }

    testing::ScratchDir dir;
};

TEST_F(PassCycle, SatelliteBatchDravelonSpbAndCleanUpInOrder)
{
    writeTrack();
    EXPECT_NE(dir.read("track.bat")
                  .find("dravelon L 22:23:50 " + std::to_string(kHandOver + 600) + " 80 5 1 " +
                        std::to_string(kHandOver + 3570) + " 0 1\r\n"),
              std::string::npos);
    Outcome outcome = runTrack();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(dir.read("calls.log"),
              "UO-22.bat\n"
              "stuffit =22:23:50 27\n"
              "pg.exe -u -q\n"
              "stuffit +1:20 73\n"
              "pb.exe \n"
              "stuffit /r\n"
              "qvclean.bat UO-22\n")
        << outcome.output;
    EXPECT_EQ(dir.read("spb.bat"), "pb.exe\r\nstuffit /r\r\n");
    EXPECT_FALSE(dir.exists("MSG1.XUL"));  // renamed for PG, which sent it
}

TEST_F(PassCycle, WithoutPbConfigurationSpbIsNotCalled)
{
    std::filesystem::remove("PB.CFG");
    writeTrack();
    Outcome outcome = runTrack();
    EXPECT_EQ(dir.read("calls.log"),
              "UO-22.bat\n"
              "stuffit =22:23:50 27\n"
              "pg.exe -u -q\n"
              "qvclean.bat UO-22\n")
        << outcome.output;
}

}  // namespace
}  // namespace quorvel::e2e
