// The built qvpredict run in a scratch station folder: the station comes from
// quorvel.cfg when the folder has one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

extern char** environ;

namespace {

using quorvel::testing::ScratchDir;

struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the program with its arguments as they are (no shell), output to files in dir.
ProgramRun runProgram(const ScratchDir& dir, const std::string& program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = dir.read("run.out");
    run.err = dir.read("run.err");
    return run;
}

std::string dataText(const char* name)
{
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
    EXPECT_EQ(run.out.substr(0, 40), "1733144280 338.092318 47.007098 1839.273");

    dir.write("quorvel.cfg", "; Amsterdam\r\nsiteLatitude=52.37\r\nsiteLongitude=4.89\r\nsiteElevation=1999\r\n");
    run = runProgram(dir, kQvpredict, {"state", "orbs337n.ele", "PHASE 3B", "1733109300"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 41), "1733109300 237.481935 39.496085 36410.450");
}

TEST(Qvpredict, VerboseFormAndErrors)
{
    ScratchDir dir;
    dir.write("kepler.dat", dataText("keps-verbose-1986.txt"));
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

}  // namespace
