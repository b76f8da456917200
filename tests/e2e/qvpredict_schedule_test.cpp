// qvpredict schedule against Quorvel itself: Quorvel started on a station
// without a pass file generates and saves its schedule; the tool, run on the
// same station (its pass file now there, which the tool leaves aside) at the
// instant Quorvel's generation ran, prints the same passes, priorities and
// abort times, and leaves every file of the station as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/files.h"
#include "program_runs.h"
#include "station/pass_file.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kStart = 1733140800;  // 2024-12-02 12:00:00 UTC; the element file is of that week
// Quorvel's generation starts after its "Could not open pass file" box (2 s) and
// its own start-up; the tool's clock stands still, so that lag is tried over.
constexpr int kMostLagSeconds = 30;

// Every file under the folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(entry.path(), folder).string()] = bytes.str();
    }
    return files;
}

// The tool's lines written as Quorvel writes pass lines; empty for a line it cannot read.
std::string asPassFileLines(const std::string& output)
{
    std::istringstream lines(output);
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        scheduler::PassRecord pass;
        int maxElevation = 0, priority = 0;
        if (!(fields >> pass.aos >> pass.los >> pass.maxTime >> maxElevation >> pass.name >> priority >>
              pass.abortTime))
            return {};
        pass.maxElevation = static_cast<std::int16_t>(maxElevation);
        pass.priority = static_cast<std::uint8_t>(priority);
        text += platform::crlfText(scheduler::formatPassLine(pass));
    }
    return text;
}

// pass.txt without its header line and column heading.
std::string passLines(const std::string& passFile)
{
    std::size_t first = passFile.find('\n');
    std::size_t second = first == std::string::npos ? first : passFile.find('\n', first + 1);
    return second == std::string::npos ? std::string() : passFile.substr(second + 1);
}

bool anyAbort(const std::string& lines)
{
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        auto pass = scheduler::parsePassLine(line.substr(0, line.find('\r')), true);
        if (pass && pass->hasAbort()) return true;
    }
    return false;
}

TEST(QvpredictSchedule, EqualsThePassListQuorvelGeneratesAndChangesNoFile)
{
    testing::ScratchDir scratch;
    // Twelve hours of six satellites: overlaps that a more important pass cuts
    // short, a run window (FO-29 by day only) and a minimum elevation.
    scratch.write("station/quorvel.cfg",
                  "swapType=16\r\npassMessageStartDelay=100\r\nbeepMode=0\r\nkepSearchHours=12\r\n"
                  "siteLatitude=52.21\r\nsiteLongitude=0.09\r\nsiteElevation=20\r\n");
    scratch.write("station/quorvel.pri",
                  "ISS 9 3 0 10 0000-2359\r\nSAUDISAT 7 3 0 5 0000-2359\r\nJAS-2 5 2 0 5 0600-1800\r\n"
                  "OSCAR 4 2 0 0 0000-2359\r\nUOSAT 6 2 0 0 0000-2359\r\nFUNCUBE 2 2 0 0 0000-2359\r\n");
    fs::copy_file(fs::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt", scratch.path() / "station/orbs339n.ele");
    const std::vector<std::string> env{"QUORVEL_START=@" + std::to_string(kStart), "TZ=UTC", "TERM=xterm"};
    {
        TerminalRun run("/bin/sh", {"-c", "cd station && exec \"$0\"", program("quorvel")}, env);
        ASSERT_TRUE(run.waitFor("Commands Page")) << run.output;
        ASSERT_TRUE(run.typeWhenEchoIsOff("x"));
        run.finish();
    }
    const std::string generated = passLines(scratch.read("station/pass.txt"));
    ASSERT_GT(std::count(generated.begin(), generated.end(), '\n'), 10) << generated;
    ASSERT_TRUE(anyAbort(generated)) << generated;

    const auto before = snapshot(scratch.path() / "station");
    int matchedLag = -1;
    for (int lag = 0; lag <= kMostLagSeconds && matchedLag < 0; ++lag) {
        EndedRun run =
            runExpectingEnd(program("qvpredict"), {"schedule", "station", std::to_string(kStart + lag)}, env, 30000);
        ASSERT_TRUE(run.ended);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        if (asPassFileLines(run.output) == generated) matchedLag = lag;
    }
    EXPECT_GE(matchedLag, 2) << "no start instant gives Quorvel's schedule:\n" << generated;
    EXPECT_EQ(snapshot(scratch.path() / "station"), before);
}

}  // namespace
}  // namespace quorvel::e2e

namespace quorvel::e2e {
namespace {

TEST(QvpredictSchedule, AStationItCannotReadIsAnErrorOfItsOwn)
{
    testing::ScratchDir scratch;
    scratch.write("empty/readme.txt", "no station here\n");
    for (const char* folder : {"missing", "empty"}) {
        EndedRun run = runExpectingEnd(program("qvpredict"), {"schedule", folder, "1733140800"}, {}, 30000);
        EXPECT_EQ(run.exitCode, 1) << folder;
        EXPECT_EQ(run.errors, std::string(*folder == 'm' ? "qvpredict: no station folder missing\n"
                                                         : "qvpredict: no quorvel.cfg in empty\n"));
        EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(scratch.read("empty/readme.txt"), "no station here\n");
}

}  // namespace
}  // namespace quorvel::e2e
