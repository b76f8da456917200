// The station loop of the README, run by qvbat in a real terminal (a tmux
// pane) in a scratch station folder with exitToTrack set:
//     :loop / quorvel / call track.bat / goto loop
// After a fatal exit the loop stops at the pause of track.bat instead of
// running the last pass's programs again, and without a keyboard it stops
// altogether. Started with QUORVEL_START, the whole loop (qvbat, every start
// of Quorvel, the pass programs) runs on one program clock, so two passes
// come one after the other, each handed over once.
#include <gtest/gtest.h>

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

const char* const kExitPause = "cls\r\n@Echo Hit ^C to abort\r\n@PAUSE\r\n";
const char* const kLastHandOver = "call UO-22.bat L 12:00:05 1733140804 80 5 1 0 2000\r\ncall qvclean.bat UO-22";

class StationLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
        fs::create_directory(station());
        write("quorvel.cfg",
              "exitToTrack=1\r\nswapType=16\r\npassMessageStartDelay=100\r\nsortGenThreshold=0\r\nbeepMode=0\r\n"
              "numberBeepCycles=1\r\nbeforeAOS=1\r\nbeforeLOS=1\r\n");
        write("station.bat", ":loop\r\nquorvel\r\ncall track.bat\r\ngoto loop\r\n");
        write("quorvel.pri", "UO-22 5 3 0 0 0000-2359\r\nAO-16 5 3 0 0 0000-2359\r\n");
        write("qvclean.bat", "@rec qvclean %1\r\n");
        fs::copy_file(fs::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt", station() / "orbs339n.ele");
        fs::copy_file(fs::path(QUORVEL_SOURCE_DIR) / "examples/station/passwait", station() / "passwait");
        // Every pass program notes its arguments and the clock it was started on.
        testing::writeScript(scratch, "station/rec", "echo \"$* on $QUORVEL_START\" >> calls.log\n");
    }

public:
    fs::path station() const { return scratch.path() / "station"; }
    void write(const std::string& name, const std::string& text) { scratch.write("station/" + name, text); }
    std::string read(const std::string& name) const { return scratch.read("station/" + name); }

    // Starts qvbat station.bat in the pane, the built programs first on
    // PATH; its exit status lands in the file "status" beside the station.
    void startLoop(const std::string& environment, const std::string& input = "")
    {
        std::ostringstream lines;
        lines << "cd '" << station().string() << "'\n"
              << "export PATH='" << QUORVEL_BIN_DIR << "':\"$PATH\" TZ=UTC " << environment << "\n"
              << "qvbat station.bat " << input;
        tmux = testing::runInPane(scratch.path(), lines.str());
        ASSERT_TRUE(tmux);
    }
    int exitStatus() { return testing::paneExitStatus(scratch.path(), *tmux); }
    bool screenShows(const std::string& text) { return testing::paneShows(*tmux, text); }

    testing::ScratchDir scratch;
    std::unique_ptr<testing::TmuxSession> tmux;
};

PassRecord pass(const char* name, std::int32_t aos, std::int32_t los)
{
    PassRecord p;
    p.aos = aos;
    p.los = los;
    p.maxTime = aos + (los - aos) / 2;
    p.maxElevation = 40;
    p.name = name;
    p.priority = 5;
    return p;
}

std::string passFile(const std::vector<PassRecord>& passes)
{
    std::string text = "Quorvel Version 1.970 pass file, time is UTC+0\r\n" + std::string(scheduler::kPassFileHeading);
    for (const PassRecord& p : passes) text += scheduler::formatPassLine(p);
    return text;
}

// An empty pass file and priority file: there is no pass, and Quorvel ends
// through the fatal exit (without a keyboard, already for want of a
// terminal). The loop must not run the last hand-over's track.bat again: it
// stops at the pause, where Ctrl-C ends it at a keyboard, and where the end
// of the input ends it without one. The error box before the fatal exit
// stays its 2 s of program time, as a station would see it (nothing here
// waits on the program clock: it runs ten times fast).
TEST_F(StationLoop, AfterAFatalExitTheLoopStopsAtThePauseInsteadOfRunningTheLastPassAgain)
{
    write("pass.txt", passFile({}));
    write("quorvel.pri", "");
    write("UO-22.bat", "@rec UO-22 %1 %3\r\n");
    write("track.bat", kLastHandOver);
    const std::string clock = "QUORVEL_START=@" + std::to_string(kAos) + " QUORVEL_SPEED=10";
    startLoop(clock);
    ASSERT_TRUE(screenShows("Press any key to continue")) << tmux->capture();
    EXPECT_NE(tmux->capture().find("Hit ^C to abort"), std::string::npos) << tmux->capture();
    EXPECT_EQ(read("track.bat"), kExitPause);
    tmux->sendKeys("C-c");
    EXPECT_EQ(exitStatus(), 130);

    write("track.bat", kLastHandOver);
    startLoop(clock, "</dev/null");
    EXPECT_EQ(exitStatus(), 130) << tmux->capture();
    EXPECT_EQ(read("track.bat"), kExitPause);
    EXPECT_EQ(read("calls.log"), "") << "the last pass ran again";
}

// Two passes a few seconds apart, each program working its pass until the
// stop time on its command line. The loop runs in real time: the seconds
// between are what the starts of qvbat and Quorvel may take on a loaded
// machine before the pass they hand over is over (7 and 8 seconds), so the
// simulated passes are short but no shorter.
const std::int32_t kStop1 = kAos + 4, kStop2 = kAos + 12;  // LOS less beforeLOS

void writeTwoPasses(StationLoop& loop)
{
    loop.write("pass.txt", passFile({pass("UO-22", kAos, kStop1 + 1), pass("AO-16", kAos + 8, kStop2 + 1)}));
    loop.write("UO-22.bat", "@rec UO-22 %1 %3\r\n@passwait %3\r\n@rec UO-22 done\r\n");
    loop.write("AO-16.bat", "@rec AO-16 %1 %3\r\n@passwait %3\r\n@rec AO-16 done\r\n");
}

// The second start of Quorvel goes on from where the first pass's programs
// ended, so the first pass is not handed over again, and the second pass
// comes on the same clock.
void expectEachPassHandedOverOnce(StationLoop& loop)
{
    std::istringstream calls(loop.read("calls.log"));
    std::vector<std::string> words;
    std::vector<std::int32_t> clocks;  // the program clock each pass program was started on
    for (std::string line; std::getline(calls, line);) {
        std::size_t on = line.rfind(" on @");
        ASSERT_NE(on, std::string::npos) << line;
        words.push_back(line.substr(0, on));
        clocks.push_back(std::stoi(line.substr(on + 5)));
    }
    ASSERT_EQ(words, (std::vector<std::string>{"UO-22 L " + std::to_string(kStop1), "UO-22 done", "qvclean UO-22",
                                               "AO-16 L " + std::to_string(kStop2), "AO-16 done", "qvclean AO-16"}))
        << loop.read("calls.log");
    EXPECT_GE(clocks[0], kAos - 1);  // handed over at AOS less beforeAOS
    EXPECT_LT(clocks[0], kStop1);
    EXPECT_GE(clocks[1], kStop1);    // worked until the stop time
    EXPECT_GE(clocks[3], kAos + 7);  // the clock went on through the restart
    EXPECT_LT(clocks[3], kStop2);
    EXPECT_GE(clocks[4], kStop2);

    std::string log = loop.read("pass.log");
    EXPECT_NE(log.find("  1  UO-22"), std::string::npos) << log;
    EXPECT_NE(log.find("  1  AO-16"), std::string::npos) << log;
    EXPECT_EQ(log.find("  2  "), std::string::npos) << log;
}

TEST_F(StationLoop, TwoPassesOnOneSimulatedClockAreEachHandedOverOnce)
{
    writeTwoPasses(*this);
    startLoop("QUORVEL_START=@" + std::to_string(kAos - 3));
    ASSERT_TRUE(screenShows("Hit ^C to abort, out of passes")) << tmux->capture();
    tmux->sendKeys("C-c");
    EXPECT_EQ(exitStatus(), 130);
    expectEachPassHandedOverOnce(*this);
}

// The same two passes through the installed station loop, quorvel-station,
// which logs each pass, the output of the pass programs with the pass it
// belongs to, and the end at the pause.
TEST_F(StationLoop, TheInstalledStationLoopHandsEachPassOverOnceAndLogsIt)
{
    fs::path prefix = scratch.path() / "installed";
    ASSERT_TRUE(e2e::installProject(prefix));
    writeTwoPasses(*this);
    write("AO-16.bat", read("AO-16.bat") + "nosuchprogram\r\n");
    std::ostringstream lines;
    lines << "cd '" << station().string() << "'\n"
          << "export PATH='" << (prefix / "bin").string() << "':\"$PATH\" TZ=UTC QUORVEL_STATION_LOG=station.log"
          << " QUORVEL_START=@" << kAos - 3 << "\n"
          << "quorvel-station";
    tmux = testing::runInPane(scratch.path(), lines.str());
    ASSERT_TRUE(tmux);
    // The last start either finds the second pass still in the file, and runs
    // out of passes, or (started after its LOS) an empty file: a pause either way.
    ASSERT_TRUE(screenShows("Hit ^C to abort")) << tmux->capture() << read("station.log");
    tmux->sendKeys("C-c");
    EXPECT_EQ(exitStatus(), 0) << tmux->capture();
    expectEachPassHandedOverOnce(*this);

    std::string log = read("station.log");
    for (const char* line : {"pass: UO-22.bat L 12:00:05 " /* then the stop time */, "pass: AO-16.bat L ",
                             "track.bat [AO-16.bat L ", "]: Bad command or file name",
                             "Quorvel ended with exit code 1 (fatal end: ", "); track.bat waits at its pause",
                             "station loop ended at the pause (Ctrl-C)"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    EXPECT_EQ(log.find("signal"), std::string::npos) << log;
    EXPECT_EQ(log.find("stale"), std::string::npos) << log;  // the element file is of that week
}

}  // namespace
}  // namespace quorvel
