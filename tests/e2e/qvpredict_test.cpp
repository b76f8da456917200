// The built qvpredict run in a scratch station folder: the station comes from
// quorvel.cfg when the folder has one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

// Runs the qvpredict binary as a child process in a scratch folder and compares its exit code and
// its output or error text with known values. Each test fills a ScratchDir with element files, and
// with quorvel.cfg or quorvel.pri where their effect is tested, then passes an argument list to
// runProgram, which hands the results back in a ProgramRun. File names are mostly relative, so the
// scratch folder given to runProgram has to be the current folder.
extern char** environ;

namespace {

using quorvel::testing::ScratchDir;

struct ProgramRun {
    // Stays -1 when the child could not be started or did not exit normally, so it matches no
    // expected exit code.
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the program with its arguments as they are (no shell), output to files in dir.
ProgramRun runProgram(const ScratchDir& dir, const std::string& program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    // These pointers lead into the strings of args, which must not change or go away before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The name is resolved in the child's current folder, inherited from the test, and dir.read
    // looks in dir, so the two must be the same. O_TRUNC keeps a second run from showing the tail
    // of a longer first one.
    posix_spawn_file_actions_addopen(&actions, 1, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS means something only after a normal exit, not after death by a signal.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = dir.read("run.out");
    run.err = dir.read("run.err");
    return run;
}

std::string dataText(const char* name)
{
    // Binary, so the line endings reach the scratch copy unchanged.
    std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kQvpredict = std::string(QUORVEL_BIN_DIR) + "/qvpredict";

TEST(Qvpredict, TakesTheStationFromQuorvelCfg)
{
    ScratchDir dir;
    dir.write("orbs337n.ele", dataText("tle-amateur-2024.txt"));
    // No quorvel.cfg: the built-in station (numbers from tests/orbit/reference_orbit.py).
    ProgramRun run = runProgram(dir, kQvpredict, {"state", "orbs???n.ele", "OSCAR 7", "2024-12-02T12:58:00Z"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Only the first 40 characters count: the time (12:58:00Z as 1733144280) and three figures;
    // the rest of the line is not checked.
    EXPECT_EQ(run.out.substr(0, 40), "1733144280 338.092318 47.007098 1839.273");

    dir.write("quorvel.cfg", "; Amsterdam\r\nsiteLatitude=52.37\r\nsiteLongitude=4.89\r\nsiteElevation=1999\r\n");
    run = runProgram(dir, kQvpredict, {"state", "orbs337n.ele", "PHASE 3B", "1733109300"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 41), "1733109300 237.481935 39.496085 36410.450");
}

TEST(Qvpredict, PassesWithTheSatellitesMinimumElevationFromQuorvelPri)
{
    ScratchDir dir;
    dir.write("keps.txt", dataText("tle-amateur-2024.txt"));
    // The span ends at 1733151000, inside the second pass (1733150625 to 1733151510), which is
    // still expected whole, with its real end.
    std::vector<std::string> args{"passes", "keps.txt", "OSCAR 7", "2024-12-02T12:00:00Z", "1733151000"};
    ProgramRun run = runProgram(dir, kQvpredict, args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "1733143751 1733145056 1733144403 58\n1733150625 1733151510 1733151067 10\n");

    // AO-7 only from 20 degrees: the second pass (10 degrees) is no pass.
    dir.write("quorvel.pri", "; satellite priority runs kind minimum window\r\n\"OSCAR 7\" 3 1 0 20 0000-2359\r\n");
    run = runProgram(dir, kQvpredict, args);
    EXPECT_EQ(run.code, 0) << run.err;
    std::istringstream lines(run.out);
    std::int64_t aos = 0, los = 0, maxTime = 0, maxElevation = 0;
    lines >> aos >> los >> maxTime >> maxElevation;
    // Above 20 degrees the pass must start over a minute later and end over a minute sooner, while
    // its peak stays 58.
    EXPECT_GT(aos, 1733143751 + 60);
    EXPECT_LT(los, 1733145056 - 60);
    EXPECT_EQ(maxElevation, 58);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

TEST(Qvpredict, VerboseFormAndErrors)
{
    ScratchDir dir;
    dir.write("kepler.dat", dataText("keps-verbose-1986.txt"));
    // twoLineKeps=0 selects the verbose element form that kepler.dat is in.
    dir.write("quorvel.cfg", "twoLineKeps=0\nsiteLatitude=-33.9\nsiteLongitude=151.2\nsiteElevation=40\n");
    ProgramRun run = runProgram(dir, kQvpredict, {"state", "kepler.dat", "oscar-10", "524620800"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 40), "524620800 324.881122 20.842732 17715.432");

    run = runProgram(dir, kQvpredict, {"state", "kepler.dat", "AO-99", "0"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "qvpredict: satellite AO-99 not in kepler.dat\n");
    run = runProgram(dir, kQvpredict, {"state", "orbs???n.ele", "AO-7", "0"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "qvpredict: no element file orbs???n.ele\n");
}

// FILE as a shell gives it: a host path outside the station folder (which
// the drive rule alone would look for under C:\) is read, while the station
// still comes from quorvel.cfg in the folder qvpredict started in.
TEST(Qvpredict, TakesAHostPathToTheElementFile)
{
    ScratchDir keps;
    ScratchDir station;  // the current folder
    keps.write("ORBS337N.ELE", dataText("tle-amateur-2024.txt"));
    station.write("quorvel.cfg", "siteLatitude=52.37\r\nsiteLongitude=4.89\r\nsiteElevation=1999\r\n");
    const std::string expected = "1733109300 237.481935 39.496085 36410.450";
    // The second form goes through the parent both scratch folders share, and its lower-case
    // pattern must match the upper-case file name.
    const std::string files[] = {(keps.path() / "ORBS337N.ELE").string(),
                                 "../" + keps.path().filename().string() + "/orbs???n.ele"};
    for (const std::string& file : files) {
        ProgramRun run = runProgram(station, kQvpredict, {"state", file, "PHASE 3B", "1733109300"});
        EXPECT_EQ(run.code, 0) << file << ": " << run.err;
        EXPECT_EQ(run.out.substr(0, expected.size()), expected) << file;
    }
    ProgramRun run = runProgram(station, kQvpredict, {"state", "/no/such/orbs.ele", "PHASE 3B", "0"});
    EXPECT_EQ(run.err, "qvpredict: no element file /no/such/orbs.ele\n");
}

}  // namespace
