// cmake --install into a scratch prefix: every installed program answers
// --version, the man pages, the operator's guide and the example station are
// in place, systemd accepts the units (as instances for the user running the
// test), and the .deb's maintainer scripts disable the station's units.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_runs.h"
#include "support/element_text.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"
#include "support/tmux_session.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kInstalled[] = {"quorvel",   "dravelon", "nebult",          "vantorel", "qvbat",
                                  "qvpredict", "qvdrv",    "quorvel-station", "qvkeps",   "qvstatus"};

TEST(Install, PutsTheProgramsPagesAndExampleStationUnderThePrefix)
{
    testing::ScratchDir scratch;
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    for (const char* name : kInstalled) {
        EndedRun version = runExpectingEnd((prefix / "bin" / name).string(), {"--version"}, {}, 10000);
        EXPECT_EQ(version.exitCode, 0) << name;
        EXPECT_EQ(version.output, std::string(name) + " (Quorvel) " QUORVEL_VERSION "\n");
        EXPECT_TRUE(fs::exists(prefix / "share/man/man1" / (std::string(name) + ".1.gz"))) << name;
    }
    for (const char* file :
         {"share/quorvel/example-station/quorvel.cfg", "share/quorvel/example-station/quorvel.pri",
          "share/doc/quorvel/README.md", "share/doc/quorvel/copyright", "share/doc/quorvel/changelog.gz"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    // The guide the man pages and the README point to is the one in the source tree.
    std::ifstream guide(prefix / "share/doc/quorvel/guide.md"), source(fs::path(QUORVEL_SOURCE_DIR) / "docs/guide.md");
    std::stringstream installed, original;
    installed << guide.rdbuf();
    original << source.rdbuf();
    EXPECT_GT(installed.str().size(), 1000u);
    EXPECT_EQ(installed.str(), original.str());
    Outcome page = runWithoutTerminal("/usr/bin/env", {"zcat", (prefix / "share/man/man1/qvkeps.1.gz").string()}, {});
    EXPECT_NE(page.output.find("/usr/share/doc/quorvel/guide.md"), std::string::npos) << page.output;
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
    for (const char* unit : {"quorvel-station@.service", "qvkeps@.service", "qvkeps@.timer", "qvstatus@.service"}) {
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
// folder and then runs body, beside a copy of the installed station loop,
// which takes its programs from its own folder first; gives the PATH that
// finds the rest of the programs installed under prefix.
std::string standInQuorvel(const testing::ScratchDir& scratch, const fs::path& prefix, const std::string& body)
{
    scratch.write("bin/quorvel",
                  "#!/bin/sh\nn=$(( $(cat starts 2>/dev/null || echo 0) + 1 )); echo $n > starts\n" + body);
    fs::permissions(scratch.path() / "bin/quorvel", fs::perms::owner_all);
    fs::copy_file(prefix / "bin/quorvel-station", scratch.path() / "bin/quorvel-station");
    return (prefix / "bin").string() + ":/usr/bin:/bin";
}

std::string stationLoop(const testing::ScratchDir& scratch)
{
    return (scratch.path() / "bin/quorvel-station").string();
}

// The loop's program clock ten times fast: its pauses after a fault (1 s,
// 2 s ... of program time) go by in a tenth of the time; what the tests
// check is their order and what the log says of them.
const char* const kFastLoop = "QUORVEL_SPEED=10";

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
    EndedRun run = runExpectingEnd(stationLoop(scratch), {(scratch.path() / "station").string()},
                                   {"PATH=" + path, "QUORVEL_RESTART_PAUSE=1", kFastLoop,
                                    "QUORVEL_STATION_LOG=" + (scratch.path() / "station.log").string()},
                                   kEndLimitMs);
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
            stationLoop(scratch), {(scratch.path() / "station").string()},
            {"PATH=" + path, "QUORVEL_START=2024-12-31T23:00:00Z", std::string("QUORVEL_STALE_DAYS=") + staleDays,
             "QUORVEL_STATION_LOG=" + (scratch.path() / "station.log").string()},
            kEndLimitMs);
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

// A program the loop cannot run is a fault, not an end: Quorvel that cannot
// start (exit 127, twice) and a missing qvbat (neither beside the loop nor
// on PATH) are each logged once with the name and followed by a growing
// pause; once qvbat is installed again the loop goes on by itself.
TEST(StationScript, AProgramThatCannotBeRunIsLoggedOnceWithItsNameAndStartedAgainAfterAPause)
{
    testing::ScratchDir scratch;
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    standInQuorvel(scratch, prefix,
                   "case $n in\n"
                   "1|2) echo 'quorvel: error while loading shared libraries: libncursesw.so.6' >&2; exit 127 ;;\n"
                   "3) printf 'rem pass\\r\\n' > track.bat; exit 0 ;;\n"
                   "esac\n"
                   "ln -s '" +
                       (prefix / "bin/qvbat").string() + "' '" + (scratch.path() / "bin/qvbat").string() +
                       "'\n"
                       "printf '@PAUSE\\r\\n' > track.bat\nexit 1\n");
    fs::create_directory(scratch.path() / "station");
    // The operator's alert: each argument on a line, the shell text in its words left as it is.
    scratch.write("alert", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> alerts\n");
    fs::permissions(scratch.path() / "alert", fs::perms::owner_all);
    EndedRun run = runExpectingEnd(stationLoop(scratch), {(scratch.path() / "station").string()},
                                   {"PATH=/usr/bin:/bin", "QUORVEL_RESTART_PAUSE=1", kFastLoop,
                                    "QUORVEL_STATION_LOG=" + (scratch.path() / "log").string(),
                                    "QUORVEL_ALERT=" + (scratch.path() / "alert").string() + " $(touch${IFS}pwned)"},
                                   kEndLimitMs);
    ASSERT_TRUE(run.ended) << run.output << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.read("station/starts"), "4\n");
    std::string log = scratch.read("log");
    const std::string cannotRun =
        "quorvel could not be run (exit 127: quorvel: error while loading shared libraries: "
        "libncursesw.so.6); Quorvel starts again in 1 s";
    const std::string noQvbat =
        "program qvbat not found (in " + (scratch.path() / "bin").string() + " or PATH); Quorvel starts again in 1 s";
    for (const std::string& fault : {cannotRun, noQvbat}) {
        std::size_t at = log.find(fault);
        EXPECT_NE(at, std::string::npos) << fault << " in\n" << log;
        EXPECT_EQ(log.find(fault, at + 1), std::string::npos) << "logged twice: " << fault;
    }
    EXPECT_NE(log.find("station loop ended at the pause (Ctrl-C)"), std::string::npos) << log;
    // Both faults are restarts: one alert within the hour.
    std::string alerts = scratch.read("station/alerts");
    EXPECT_EQ(alerts.rfind("$(touch${IFS}pwned)\nquorvel-station ", 0), 0u) << alerts;
    EXPECT_NE(alerts.find(": " + cannotRun + "\n"), std::string::npos) << alerts;
    EXPECT_EQ(std::count(alerts.begin(), alerts.end(), '\n'), 2) << alerts;
    EXPECT_FALSE(scratch.exists("station/pwned"));
}

// A run in the station's terminal (a tmux pane): the stand-in Quorvel's
// body, the installed programs next on PATH.
std::unique_ptr<testing::TmuxSession> loopInPane(const testing::ScratchDir& scratch, const fs::path& prefix,
                                                 const std::string& body)
{
    std::string path = standInQuorvel(scratch, prefix, body);
    fs::create_directories(scratch.path() / "station");
    return testing::runInPane(scratch.path(), "cd '" + (scratch.path() / "station").string() + "'\nexport PATH='" +
                                                  path + "' QUORVEL_RESTART_PAUSE=1 " + kFastLoop +
                                                  " QUORVEL_STATION_LOG='" + (scratch.path() / "log").string() + "'\n" +
                                                  stationLoop(scratch));
}

// Quorvel killed by a signal while it had the terminal raw and silent: the
// loop gives the terminal back sane before anything else uses it.
TEST(StationScript, AfterQuorvelDiedOfASignalTheTerminalIsSaneAgain)
{
    QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
    testing::ScratchDir scratch;
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    auto pane = loopInPane(scratch, prefix,
                           "if [ $n -eq 1 ]; then stty raw -echo; stty -a > raw.txt; kill -SEGV $$; fi\n"
                           "stty -a > sane.txt\n"
                           "printf 'cls\\r\\n@Echo Hit ^C to abort\\r\\n@PAUSE\\r\\n' > track.bat\nexit 1\n");
    ASSERT_TRUE(pane);
    ASSERT_TRUE(testing::paneShows(*pane, "Hit ^C to abort")) << pane->capture();
    pane->sendKeys("C-c");
    EXPECT_EQ(testing::paneExitStatus(scratch.path(), *pane), 0);
    EXPECT_NE(scratch.read("station/raw.txt").find("-icanon"), std::string::npos);  // the stand-in did spoil it
    std::istringstream words(scratch.read("station/sane.txt"));
    std::set<std::string> sane{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    for (const char* setting : {"icanon", "echo", "icrnl", "opost", "isig"})
        EXPECT_EQ(sane.count(setting), 1u) << setting << " in\n" << scratch.read("station/sane.txt");
    EXPECT_NE(scratch.read("log").find("Quorvel ended by signal 11"), std::string::npos);
}

// A process that is gone, or a zombie waiting only for its parent's wait.
bool processGone(const std::string& pidText)
{
    if (pidText.empty()) return false;
    std::ifstream file("/proc/" + std::to_string(std::stoi(pidText)) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

// The station's terminal closed (tmux's session ended, an ssh drop) in the
// middle of a pass: the pass programs, one of which ignores the hangup and
// another started in the background, end with the loop; none is left behind.
TEST(StationScript, ClosingTheTerminalDuringAPassLeavesNoPassProgramBehind)
{
    QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
    testing::ScratchDir scratch;
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    scratch.write("station/passprog",
                  "#!/bin/sh\ntrap '' HUP\nsleep 300 &\necho $! > sleep.pid\necho $$ > pass.pid\nwait\n");
    fs::permissions(scratch.path() / "station/passprog", fs::perms::owner_all);
    auto pane = loopInPane(scratch, prefix, "printf 'passprog\\r\\n' > track.bat\nexit 0\n");
    ASSERT_TRUE(pane);
    ASSERT_TRUE(testing::eventually([&] {
        return scratch.exists("station/sleep.pid") && scratch.exists("station/pass.pid");
    })) << pane->capture();
    ASSERT_TRUE(testing::eventually([&] { return !scratch.read("station/pass.pid").empty(); }));
    pane.reset();  // ends the tmux server and its session
    EXPECT_TRUE(testing::eventually(
        [&] { return processGone(scratch.read("station/pass.pid")) && processGone(scratch.read("station/sleep.pid")); },
        std::chrono::seconds(15)))
        << "a pass program was left running";
    EXPECT_TRUE(testing::eventually([&] {
        return scratch.read("log").find("station loop ended by SIG") != std::string::npos;
    })) << scratch.read("log");
}

// The .deb's maintainer scripts, on a scratch root (dpkg's DPKG_ROOT): on
// removal every enabled instance of the station's units is disabled, the
// templates and other units left alone; an upgrade changes nothing.
TEST(MaintainerScripts, RemovalDisablesEveryInstanceOfTheStationsUnits)
{
    testing::ScratchDir scratch;
    fs::path root = scratch.path() / "root";
    fs::path wants = root / "etc/systemd/system/multi-user.target.wants";
    fs::path timers = root / "etc/systemd/system/timers.target.wants";
    fs::create_directories(wants);
    fs::create_directories(timers);
    const char* const stations[] = {"quorvel-station@alice.service", "quorvel-station@bob.service"};
    for (const char* unit : stations) fs::create_symlink("/lib/systemd/system/quorvel-station@.service", wants / unit);
    fs::create_symlink("/lib/systemd/system/qvkeps@.timer", timers / "qvkeps@alice.timer");
    fs::create_symlink("/lib/systemd/system/ssh.service", wants / "ssh.service");
    fs::path debian = fs::path(QUORVEL_SOURCE_DIR) / "packaging/debian";
    auto script = [&](const char* name, const char* action) {
        return runWithoutTerminal("/bin/sh", {(debian / name).string(), action}, {"DPKG_ROOT=" + root.string()});
    };
    EXPECT_EQ(script("prerm", "upgrade").exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(wants / stations[0]));

    Outcome removed = script("prerm", "remove");
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    for (const char* unit : stations) EXPECT_FALSE(fs::is_symlink(wants / unit)) << unit;
    EXPECT_FALSE(fs::is_symlink(timers / "qvkeps@alice.timer"));
    EXPECT_TRUE(fs::is_symlink(wants / "ssh.service"));  // not ours

    fs::create_symlink("/lib/systemd/system/qvkeps@.service", wants / "qvkeps@carol.service");
    EXPECT_EQ(script("postrm", "purge").exitCode, 0);
    EXPECT_FALSE(fs::is_symlink(wants / "qvkeps@carol.service"));
    EXPECT_TRUE(fs::is_symlink(wants / "ssh.service"));
}

}  // namespace
}  // namespace quorvel::e2e
