// Quorvel's own wiring over simulated time, in a scratch station folder with
// a real element file and the real command interpreter: the schedule
// generated at start-up, the satellite window driven by the loop and its
// Ctrl keys, what the exits leave on disk, and the reloads after Quorvel has
// run track.bat itself.
#include "scheduler/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/keyboard.h"
#include "platform/files.h"
#include "station/pass_file.h"
#include "support/fakes.h"
#include "support/interpreted_host.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

constexpr std::int32_t kNoon = 1733140800;  // 2024-12-02 12:00:00 UTC, the week of the element sets
constexpr std::size_t kWindowStateSize = 551, kFirstRowOffset = 400, kKepFileOffset = 490;

std::string dataFile(const char* name)
{
    std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::int64_t ms(std::int32_t seconds) { return static_cast<std::int64_t>(seconds) * 1000; }

PassRecord pass(const char* name, std::int32_t aos)
{
    PassRecord p;
    p.aos = aos;
    p.los = aos + 600;
    p.maxTime = aos + 300;
    p.maxElevation = 40;
    p.name = name;
    p.priority = 5;
    return p;
}

std::string passFile(std::initializer_list<PassRecord> passes)
{
    std::string text = std::string("Quorvel Version 1.970 pass file, time is UTC+0\r\n") + kPassFileHeading;
    for (const PassRecord& p : passes) text += formatPassLine(p);
    return text;
}

// The name of the element file a saved window state belongs to.
std::string stateKepFile(const std::string& state)
{
    if (state.size() != kWindowStateSize) return "(" + std::to_string(state.size()) + " bytes)";
    return state.substr(kKepFileOffset, state.find('\0', kKepFileOffset) - kKepFileOffset);
}

class Program : public ::testing::Test {
protected:
    Program() : machine(kNoon - 31), fake(machine.fake), host(fake.host()), station(host)
    {
        machine.beforeRun = [this](const std::string& line) {
            if (line.find("track.bat") != std::string::npos && childRun) childRun();
        };
        dir.write("orbs339n.ele", dataFile("tle-amateur-2024.txt"));
        dir.write("quorvel.pri", "\"OSCAR 7\" 5 1 0 0 0000-2359\r\nISS 3 1 0 0 0000-2359\r\n");
        station.config.swapType = 16;
        station.config.beepMode = 0;
        station.config.numberBeepCycles = 1;
    }

    void run() { runStation(station, loop); }

    testing::ScratchDir dir;
    testing::InterpretedHost machine;
    testing::FakeHost& fake;
    platform::Host host;
    Station station;
    LoopState loop;
    std::function<void()> childRun;  // what happens while track.bat runs
};

TEST_F(Program, StartUpGeneratesTheScheduleAndTheExitKeepsTheWindowState)
{
    fake.keyboard.keyAt(ms(kNoon), platform::key::kCtrlDown);
    fake.keyboard.keyAt(ms(kNoon + 5), 'x');
    run();
    ASSERT_TRUE(station.end.ended);
    EXPECT_FALSE(station.end.fatal) << station.end.message;
    EXPECT_EQ(station.end.exitCode, 1);

    // Generated from the element file for the two satellites, in AOS order.
    ASSERT_GT(station.list.count(), 10);
    for (int i = 0; i < station.list.count(); ++i) {
        const PassRecord& p = station.list.passes[static_cast<std::size_t>(i)];
        EXPECT_TRUE(p.name == "scar~7" || p.name == "iss") << p.name;  // displaySatelliteCaps 0
        if (i > 0) {
            EXPECT_LE(station.list.passes[static_cast<std::size_t>(i) - 1].aos, p.aos);
        }
    }
    std::string saved = dir.read("pass.txt");
    EXPECT_EQ(saved.rfind("Quorvel Version 1.970 pass file, time is UTC+0\r\n", 0), 0u);
    std::string firstLine = formatPassLine(station.list.passes[0]);
    EXPECT_NE(saved.find(firstLine.substr(0, firstLine.size() - 1) + "\r\n"), std::string::npos) << saved;

    // The window was drawn, took the Ctrl key, and its state was saved at the exit.
    std::string state = dir.read("quorvel2.dat");
    EXPECT_EQ(stateKepFile(state), "orbs339n.ele");
    EXPECT_EQ(state.substr(kFirstRowOffset, 4), std::string("\x01\x00\x00\x00", 4));  // first row 1, table order
}

TEST_F(Program, GenerationThatCannotSaveTheListEndsTheProgram)
{
    // A list with the header but fewer passes than sortGenThreshold: generation runs and must save.
    dir.write("pass.txt", passFile({pass("SCAR~7", kNoon + 3600)}));
    std::filesystem::create_directory(dir.path() / "pass.tmp");
    fake.keyboard.keyAt(ms(kNoon + 60), ' ');  // for the error box, which waits for a key
    fake.keyboard.keyAt(ms(kNoon + 61), 'x');
    run();
    ASSERT_TRUE(station.end.fatal);
    EXPECT_EQ(station.end.message, std::string("pass.tmp file could not be opened for write.\ncreating pass.tmp: ") +
                                       std::strerror(EISDIR) + "\n");
}

TEST_F(Program, AfterTrackBatchTheElementSetsAndTheWindowStateAreReadAgain)
{
    station.config.sortGenThreshold = 0;
    dir.write("pass.txt", passFile({pass("SCAR~7", kNoon), pass("ISS", kNoon + 7200)}));
    // While track.bat runs, a newer element file arrives and the saved
    // window state is replaced by one that shows the window from row 3, sorted.
    childRun = [this] {
        childRun = nullptr;
        EXPECT_EQ(stateKepFile(dir.read("quorvel2.dat")), "orbs339n.ele");  // saved before the hand-over
        dir.write("orbs340n.ele", dataFile("tle-amsat-bulletin-2026.txt"));
        std::string state = dir.read("quorvel2.dat");
        state[kFirstRowOffset] = 3;
        state[kFirstRowOffset + 2] = 1;
        dir.write("quorvel2.dat", state);
    };
    fake.keyboard.keyAt(ms(kNoon + 120), 'x');
    run();
    EXPECT_FALSE(station.end.fatal) << station.end.message;
    EXPECT_EQ(station.end.exitCode, 1);
    EXPECT_EQ(dir.read("pass.log").substr(0, 16), "  1 SCAR~7 time=");
    EXPECT_EQ(station.keps.currentKepFile, "orbs340n.ele");  // the forced reload
    EXPECT_EQ(station.window.firstRow, 3);
    EXPECT_EQ(station.window.sortFlag, 1);
    std::string state = dir.read("quorvel2.dat");
    EXPECT_EQ(stateKepFile(state), "orbs340n.ele");
    EXPECT_EQ(state.substr(kFirstRowOffset, 4), std::string("\x03\x00\x01\x00", 4));
}

}  // namespace
}  // namespace quorvel::scheduler
