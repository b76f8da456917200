// Quorvel in a real terminal (a tmux pane) in a scratch station folder,
// started just before a pass: with exitToTrack set it hands the pass over
// and ends with exit code 0, leaving track.bat, pass.txt, quorvel.dat and
// pass.log behind, and a second start counts the second run; without it,
// Quorvel runs track.bat through its own interpreter and carries on. The
// track.bat of a hand-over works the whole pass when qvbat runs it, and the
// command page chosen before an exit is the page of the next start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "program_runs.h"
#include "station/pass_file.h"
#include "support/child_scripts.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"
#include "support/tmux_session.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using scheduler::PassRecord;

constexpr std::int32_t kAos = 1733140800;  // 2024-12-02 12:00:00 UTC; the element file is of that week

PassRecord pass(const char* name, std::int32_t aos, int maxElevation)
{
    PassRecord p;
    p.aos = aos;
    p.los = aos + 600;
    p.maxTime = aos + 300;
    p.maxElevation = static_cast<std::int16_t>(maxElevation);
    p.name = name;
    p.priority = 5;
    return p;
}

class Handover : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
        fs::create_directory(station());
        write("quorvel.cfg", "exitToTrack=" + std::to_string(exitToTrack) +
                                 "\r\nswapType=16\r\npassMessageStartDelay=100\r\nsortGenThreshold=0\r\nbeepMode="
                                 "0\r\nnumberBeepCycles=1\r\n");
        write("quorvel.pri", "UO-22 5 3 1 0 0000-2359\r\nAO-16 5 3 1 0 0000-2359\r\n");
        write("pass.txt", "Quorvel Version 1.970 pass file, time is UTC+0\r\n" +
                              std::string(scheduler::kPassFileHeading) +
                              scheduler::formatPassLine(pass("UO-22", kAos, 40)) +
                              scheduler::formatPassLine(pass("AO-16", kAos + 7200, 25)));
        fs::copy_file(fs::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt", station() / "orbs339n.ele");
    }

    fs::path station() const { return scratch.path() / "station"; }
    void write(const std::string& name, const std::string& text) { scratch.write("station/" + name, text); }
    std::string read(const std::string& name) const { return scratch.read("station/" + name); }

    // Starts quorvel in a pane of 80 x rows with its clock at the given
    // instant; the exit status lands in the file "status" beside the station.
    void start(std::int32_t clock, int rows = 25)
    {
        std::ostringstream lines;
        lines << "cd '" << station().string() << "'\n"
              << "QUORVEL_START=@" << clock << " TZ=UTC '" << QUORVEL_BIN_DIR << "/quorvel'";
        tmux = testing::runInPane(scratch.path(), lines.str(), rows);
        ASSERT_TRUE(tmux);
    }
    int exitStatus() { return testing::paneExitStatus(scratch.path(), *tmux); }
    bool screenShows(const std::string& text) { return testing::paneShows(*tmux, text); }

    int exitToTrack = 1;
    testing::ScratchDir scratch;
    std::unique_ptr<testing::TmuxSession> tmux;
};

TEST_F(Handover, ExitToTrackEndsWithTheHandOverOnDiskAndCountsTheNextRun)
{
    start(kAos - 31);
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(read("track.bat"),
              "call UO-22.bat\r\n"
              "dravelon L 12:10:00 1733141370 80 5 1 1733147970 2000 1\r\n"
              "if errorlevel 1 goto no_pb\r\ncall spb.bat\r\n:no_pb\r\n"
              "call qvclean.bat UO-22");
    std::string stored = read("quorvel.dat");
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored.substr(0, 6), std::string("UO-22\0", 6));
    EXPECT_EQ(stored.substr(14), std::string("\x01\x00", 2));
    std::string log = read("pass.log");
    EXPECT_EQ(log.substr(0, 16), "  1  UO-22 time=") << log;
    EXPECT_NE(log.find(" aos=12:00:00 los=12:10:00 date=02DEC24 el=40 \r\n"), std::string::npos) << log;
    std::string passes = read("pass.txt");
    EXPECT_EQ(passes.rfind("Quorvel Version 1.970 pass file, time is UTC+0\r\n", 0), 0u) << passes;
    EXPECT_NE(passes.find(scheduler::formatPassLine(pass("UO-22", kAos, 40)).substr(0, 50)), std::string::npos);
    EXPECT_NE(passes.find("  5   AO-16 02DEC24 140000"), std::string::npos) << passes;

    start(kAos - 10);
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(read("quorvel.dat").substr(14), std::string("\x02\x00", 2));
    log = read("pass.log");
    EXPECT_NE(log.find("\r\n  2  UO-22 time="), std::string::npos) << log;
}

TEST_F(Handover, CommandPageSurvivesARestart)
{
    start(kAos - 3600);
    ASSERT_TRUE(screenShows("Commands Page 1 of 5")) << tmux->capture();
    tmux->sendKeys("Tab");
    ASSERT_TRUE(screenShows("Commands Page 2 of 5")) << tmux->capture();
    tmux->sendKeys("x");
    ASSERT_EQ(exitStatus(), 1);
    EXPECT_EQ(read("quorvel3.dat"), std::string("\x01\x00\x00\x00", 4));

    start(kAos - 3500);
    EXPECT_TRUE(screenShows("Commands Page 2 of 5")) << tmux->capture();
    tmux->sendKeys("BTab");
    EXPECT_TRUE(screenShows("Commands Page 1 of 5")) << tmux->capture();
    tmux->sendKeys("x");
    EXPECT_EQ(exitStatus(), 1);
}

// The whole pass cycle: Quorvel writes track.bat for UO-22 (a Dravelon
// satellite) and ends; qvbat then runs it with the built dravelon on PATH and
// stand-in scripts for the satellite's batch work, STUFFIT, PG, PB and the
// clean-up batch, each recording its arguments in calls.log.
TEST_F(Handover, TrackBatchOfTheHandOverWorksThePassThroughQvbat)
{
    write("quorvel.cfg", read("quorvel.cfg") + "dravelonTimeDelay=0\r\n");
    start(kAos - 31);
    ASSERT_EQ(exitStatus(), 0);
    ASSERT_EQ(read("track.bat"),
              "call UO-22.bat\r\n"
              "dravelon L 12:10:00 1733141370 80 5 1 1733147970 0 1\r\n"
              "if errorlevel 1 goto no_pb\r\ncall spb.bat\r\n:no_pb\r\n"
              "call qvclean.bat UO-22");

    testing::writeScript(scratch, "station/rec", "echo \"$*\" >> calls.log\n");
    testing::writeScript(scratch, "station/stuffit", "echo \"stuffit $*\" >> calls.log\n");
    testing::writeScript(scratch, "station/pg.exe", "echo \"pg.exe $*\" >> calls.log\nrm -f *.out\n");
    testing::writeScript(scratch, "station/pb.exe", "echo \"pb.exe $*\" >> calls.log\n");
    write("UO-22.bat", "@rec UO-22.bat %1\r\n");
    write("qvclean.bat", "@echo off\r\nrec qvclean.bat %1\r\n");
    write("PG.CFG", "");
    write("PB.CFG", "");
    write("MSG1.XUL", "");  // renamed for PG, which sends it

    fs::path before = fs::current_path();
    fs::current_path(station());
    const char* path = std::getenv("PATH");
    e2e::Outcome outcome =
        e2e::runWithoutTerminal(e2e::program("qvbat"), {"track.bat"},
                                {"PATH=" + std::string(QUORVEL_BIN_DIR) + ":" + (path ? path : "/usr/bin:/bin"),
                                 "QUORVEL_START=@" + std::to_string(kAos - 30), "TZ=UTC"});
    fs::current_path(before);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(read("calls.log"),
              "UO-22.bat\n"
              "stuffit =12:10:00 27\n"
              "pg.exe -u -q\n"
              "stuffit +1:20 73\n"
              "pb.exe \n"
              "stuffit /r\n"
              "qvclean.bat UO-22\n")
        << outcome.output;
    EXPECT_EQ(read("spb.bat"), "pb.exe\r\nstuffit /r\r\n");
    EXPECT_FALSE(fs::exists(station() / "MSG1.XUL"));
}

class HandoverAsChild : public Handover {
protected:
    HandoverAsChild() { exitToTrack = 0; }
};

TEST_F(HandoverAsChild, RunsTrackBatchItselfAndCarriesOn)
{
    write("UO-22.bat", "copy quorvel.pri marker.txt\r\n");
    start(kAos - 31);
    // The pass runs as often as its satellite allows (3), then the loop waits for AO-16.
    ASSERT_TRUE(testing::eventually([&] { return read("pass.log").find("  3  UO-22") != std::string::npos; }))
        << tmux->capture();
    EXPECT_TRUE(fs::exists(station() / "marker.txt"));
    std::string screen;
    ASSERT_TRUE(testing::eventually([&] {
        return (screen = tmux->capture()).find("Next:   AO-16") != std::string::npos;
    })) << screen;
    EXPECT_TRUE(scratch.read("status").empty()) << "Quorvel should still be running";
    tmux->sendKeys("x");
    EXPECT_EQ(exitStatus(), 1);
    EXPECT_EQ(read("track.bat"), "cls\r\n@Echo Hit ^C to abort\r\n@PAUSE\r\n");
}

// An 80 x 24 pane (a console one row short) shows the size notice in place
// of the screen, while the passes are handed over behind it; made large
// enough, it shows the main screen again.
TEST_F(HandoverAsChild, TooSmallATerminalShowsItsSizeWhileThePassesGoOn)
{
    write("UO-22.bat", "copy quorvel.pri marker.txt\r\n");
    start(kAos - 31, 24);
    const std::string notice = "terminal is 80 x 24, Quorvel needs 80 x 25";
    ASSERT_TRUE(screenShows(notice)) << tmux->capture();
    ASSERT_TRUE(testing::eventually([&] { return read("pass.log").find("  3  UO-22") != std::string::npos; }))
        << tmux->capture();
    EXPECT_TRUE(fs::exists(station() / "marker.txt"));
    std::string screen;
    EXPECT_TRUE(testing::eventually([&] {
        screen = tmux->capture();
        return screen.rfind(notice, 0) == 0 && screen.find("Commands Page") == std::string::npos;
    })) << screen;

    ASSERT_TRUE(tmux->resize(80, 25));
    ASSERT_TRUE(screenShows("Next:   AO-16")) << tmux->capture();
    EXPECT_EQ(tmux->capture().find(notice), std::string::npos);
    EXPECT_TRUE(scratch.read("status").empty()) << "Quorvel should still be running";
    tmux->sendKeys("x");
    EXPECT_EQ(exitStatus(), 1);
}

}  // namespace
}  // namespace quorvel
