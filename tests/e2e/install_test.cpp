// cmake --install into a scratch prefix: every installed program answers
// --version, the man pages and the example station are in place, and
// systemd accepts the units (as instances for the user running the test).
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_runs.h"
#include "orbit/element_text.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kInstalled[] = {"quorvel",   "dravelon", "nebult",          "vantorel", "qvbat",
                                  "qvpredict", "qvdrv",    "quorvel-station", "qvkeps"};

TEST(Install, PutsTheProgramsPagesAndExampleStationUnderThePrefix)
{
    testing::ScratchDir scratch;
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    for (const char* name : kInstalled) {
        EndedRun version = runExpectingEnd((prefix / "bin" / name).string(), {"--version"}, {}, 10000);
        EXPECT_EQ(version.exitCode, 0) << name;
        EXPECT_EQ(version.output, std::string(name) + " (Quorvel) " QUORVEL_VERSION "\n");
        EXPECT_TRUE(fs::exists(prefix / "share/man/man1" / (std::string(name) + ".1"))) << name;
    }
    for (const char* file : {"share/quorvel/example-station/quorvel.cfg", "share/quorvel/example-station/quorvel.pri",
                             "share/doc/quorvel/README.md"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    fs::perms passwait = fs::status(prefix / "share/quorvel/example-station/passwait").permissions();
    EXPECT_NE(passwait & fs::perms::owner_exec, fs::perms::none);  // the example's programs stay programs
}

// The units are templates on the station user; systemd-analyze checks one
// instance of each, for the user running the test, with the installed paths.
TEST(Install, SystemdAcceptsTheUnits)
{
    QUORVEL_SKIP_IF_MISSING(std::system("command -v systemd-analyze >/dev/null 2>&1") != 0,
                            "systemd-analyze is not installed: the units are not checked");
    testing::ScratchDir scratch;
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    fs::path units = scratch.path() / "units";
    fs::create_directory(units);
    std::vector<std::string> command{"systemd-analyze", "verify", "--man=no"};
    for (const char* unit : {"quorvel-station@.service", "qvkeps@.service", "qvkeps@.timer"}) {
        std::string name(unit);
        name.insert(name.find('@') + 1, user->pw_name);
        fs::copy_file(prefix / "lib/systemd/system" / unit, units / name);
        command.push_back((units / name).string());
    }
    Outcome verified = runWithoutTerminal("/usr/bin/env", command, {});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    EXPECT_EQ(verified.output.find("quorvel"), std::string::npos) << verified.output;  // no complaint about ours
}

// A stand-in Quorvel in scratch's bin that counts its starts in the station
// folder and then runs body; gives the PATH that finds it before the
// programs installed under prefix.
std::string standInQuorvel(const testing::ScratchDir& scratch, const fs::path& prefix, const std::string& body)
{
    scratch.write("bin/quorvel",
                  "#!/bin/sh\nn=$(( $(cat starts 2>/dev/null || echo 0) + 1 )); echo $n > starts\n" + body);
    fs::permissions(scratch.path() / "bin/quorvel", fs::perms::owner_all);
    return (scratch.path() / "bin").string() + ":" + (prefix / "bin").string() + ":/usr/bin:/bin";
}

// The installed station loop with a stand-in Quorvel that crashes twice and
// then ends by itself: the loop starts it again after each crash, pausing
// longer each time, and does not run the crashed run's track.bat; after the
// deliberate end it runs track.bat, whose pause ends without a keyboard as
// Ctrl-C does, which ends the loop.
TEST(StationScript, RestartsAfterACrashWithAGrowingPauseButNeverAfterADeliberateEnd)
{
    testing::ScratchDir scratch;
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    std::string path =
        standInQuorvel(scratch, prefix,
                       "if [ $n -le 2 ]; then printf 'call crashed.bat\\r\\n' > track.bat; kill -SEGV $$; fi\n"
                       "printf 'cls\\r\\n@Echo Hit ^C to abort\\r\\n@PAUSE\\r\\n' > track.bat\n"
                       "exit 1\n");
    scratch.write("station/crashed.bat", "@echo crashed run > ran.txt\r\n");
    EndedRun run = runExpectingEnd(
        (prefix / "bin/quorvel-station").string(), {(scratch.path() / "station").string()},
        {"PATH=" + path, "QUORVEL_RESTART_PAUSE=1", "QUORVEL_STATION_LOG=" + (scratch.path() / "station.log").string()},
        20000);
    ASSERT_TRUE(run.ended) << run.output << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.read("station/starts"), "3\n");
    EXPECT_FALSE(scratch.exists("station/ran.txt")) << "a crashed run's track.bat ran";
    std::string log = scratch.read("station.log");
    std::size_t first = log.find("Quorvel ended by signal 11; it starts again in 1 s");
    std::size_t second = log.find("Quorvel ended by signal 11; it starts again in 2 s");
    std::size_t end = log.find("Quorvel ended with exit code 1; track.bat waits at its pause");
    std::size_t stop = log.find("station loop ended at the pause (Ctrl-C)");
    EXPECT_TRUE(first < second && second < end && end < stop && stop != std::string::npos) << log;
}

// The installed loop asks the installed qvkeps how old the station's
// element sets are, once a UTC day of the program clock: Quorvel (a
// stand-in) starting three times that day gives one stale line, and none
// while the age is under QUORVEL_STALE_DAYS (a whole 29 days old is stale at 29).
TEST(StationScript, LogsStaleElementSetsOnceADay)
{
    testing::ScratchDir scratch;
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    std::string path = standInQuorvel(scratch, prefix,
                                      "if [ $n -le 2 ]; then printf 'rem no pass\\r\\n' > track.bat; exit 0; fi\n"
                                      "printf '@PAUSE\\r\\n' > track.bat\nexit 1\n");
    scratch.write("station/quorvel.pri", "ISS 5 3 0 0 0000-2359\r\n");
    scratch.write("station/orbs100n.ele", quorvel::testing::twoLineSet("ISS", 25544));  // epoch 2024-12-02 11:13
    for (const char* staleDays : {"29", "30"}) {
        fs::remove(scratch.path() / "station/starts");
        fs::remove(scratch.path() / "station.log");
        EndedRun run = runExpectingEnd(
            (prefix / "bin/quorvel-station").string(), {(scratch.path() / "station").string()},
            {"PATH=" + path, "QUORVEL_START=2024-12-31T23:00:00Z", std::string("QUORVEL_STALE_DAYS=") + staleDays,
             "QUORVEL_STATION_LOG=" + (scratch.path() / "station.log").string()},
            20000);
        ASSERT_TRUE(run.ended) << run.output << run.errors;
        EXPECT_EQ(scratch.read("station/starts"), "3\n");
        std::string log = scratch.read("station.log");
        const std::string stale =
            "element sets are stale: the newest of the station's satellites is 29 days old (qvkeps updates them)";
        std::size_t first = log.find(stale);
        if (std::string(staleDays) == "29") {
            EXPECT_NE(first, std::string::npos) << log;
            EXPECT_EQ(log.find(stale, first + 1), std::string::npos) << log;  // once that day
        } else {
            EXPECT_EQ(log.find("stale"), std::string::npos) << log;
        }
    }
}

}  // namespace
}  // namespace quorvel::e2e
