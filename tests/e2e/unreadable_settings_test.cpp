// A settings file that is there but cannot be read is never taken for a
// missing one: qvpredict, qvkeps and the station loop each stop with one
// line naming it and exit code 1, before any default is used or any file
// changed. A file is unreadable three ways: a folder of its name, a pipe
// (whose reading would wait for a writer for ever) and a file the program's
// user may not read (the program runs as nobody when the test runs as root,
// for whom no permission bit stops reading).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runs.h"
#include "support/element_text.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;

enum class Unreadable { Folder, Pipe, Forbidden };

struct Way {
    Unreadable how;
    const char* reason;
};
const Way kWays[] = {
    {Unreadable::Folder, "Is a directory"},
    {Unreadable::Pipe, "not a regular file"},
    {Unreadable::Forbidden, "Permission denied"},
};

class UnreadableSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.write("station/quorvel.pri", "ISS 5 3 0 0 0000-2359\r\n");
        scratch.write("station/orbs100n.ele", testing::twoLineSet("ISS", 25544));
        scratch.write("station/qvkeps.cfg", "url=http://127.0.0.1:9/elements.txt\r\n");
        // Another user reaches the station folder; only the file is closed to it.
        constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(scratch.path(), kOpen);
        fs::permissions(station(), kOpen);
    }

    fs::path station() const { return scratch.path() / "station"; }

    void makeUnreadable(const std::string& name, Unreadable how)
    {
        fs::path file = station() / name;
        fs::remove(file);
        if (how == Unreadable::Folder) fs::create_directory(file);
        if (how == Unreadable::Pipe) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        }
        if (how == Unreadable::Forbidden) {
            scratch.write("station/" + name, "; a station's settings\r\n");
            fs::permissions(file, root() ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
        }
        forbidden = how == Unreadable::Forbidden;
    }

    void restore(const std::string& name, const std::string& text)
    {
        fs::remove(station() / name);
        scratch.write("station/" + name, text);
    }

    static bool root() { return ::geteuid() == 0; }

    // The program as this test's user, or as nobody for a forbidden file when that is root.
    EndedRun run(const std::string& name, std::vector<std::string> args)
    {
        std::string path = program(name.c_str());
        if (forbidden && root()) {
            args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", path});
            path = "/usr/bin/setpriv";
        }
        return runExpectingEnd(path, args, {"QUORVEL_START=2024-12-03T00:00:00Z"}, 20000);
    }

    testing::ScratchDir scratch;
    bool forbidden = false;
};

TEST_F(UnreadableSettings, TheHostToolsNameTheFileAndStop)
{
    QUORVEL_SKIP_IF_MISSING(root() && !fs::exists("/usr/bin/setpriv"), "setpriv is not installed");
    std::string folder = station().string();
    struct Case {
        const char* file;
        const char* program;
        std::vector<std::string> args;
        std::string line;  // before the reason
    };
    const Case cases[] = {
        {"quorvel.cfg", "qvkeps", {"-C", folder}, "qvkeps: cannot read quorvel.cfg: "},
        {"quorvel.cfg", "qvkeps", {"-C", folder, "--age"}, "qvkeps: cannot read quorvel.cfg: "},
        {"quorvel.pri", "qvkeps", {"-C", folder}, "qvkeps: cannot read quorvel.pri: "},
        {"qvkeps.cfg", "qvkeps", {"-C", folder}, "qvkeps: cannot read qvkeps.cfg: "},
        {"quorvel.cfg", "qvpredict", {"schedule", folder}, "qvpredict: cannot read quorvel.cfg in " + folder + ": "},
    };
    for (const Case& c : cases)
        for (const Way& way : kWays) {
            std::string kept = scratch.read("station/" + std::string(c.file));
            makeUnreadable(c.file, way.how);
            EndedRun ended = run(c.program, c.args);
            ASSERT_TRUE(ended.ended) << c.file << " " << way.reason;
            EXPECT_EQ(ended.exitCode, 1) << c.file << " " << way.reason << ": " << ended.errors;
            EXPECT_EQ(ended.errors, c.line + way.reason + "\n");
            EXPECT_EQ(ended.output, "");
            EXPECT_FALSE(fs::exists(station() / "old-elements")) << c.file;  // nothing installed or moved
            restore(c.file, kept);
            forbidden = false;
        }

    // qvpredict's state and passes read the station from the folder they run in.
    fs::current_path(station());
    for (const Way& way : kWays) {
        makeUnreadable("quorvel.cfg", way.how);
        EndedRun ended = run("qvpredict", {"state", "orbs100n.ele", "ISS", "1733184000"});
        EXPECT_EQ(ended.exitCode, 1) << way.reason;
        EXPECT_EQ(ended.errors, std::string("qvpredict: cannot read quorvel.cfg: ") + way.reason + "\n");
        restore("quorvel.cfg", "");
        forbidden = false;
    }
    EndedRun absent = run("qvpredict", {"state", "orbs100n.ele", "ISS", "1733184000"});
    EXPECT_EQ(absent.exitCode, 0) << absent.errors;  // an empty or absent one gives the built-in station
    fs::remove(station() / "qvkeps.cfg");
    EndedRun noSettings = run("qvkeps", {"-C", folder});
    EXPECT_EQ(noSettings.errors, "qvkeps: no qvkeps.cfg here (url=... names the element file to fetch)\n");
}

// The station loop refuses an unreadable configuration at once instead of
// starting Quorvel (a stand-in that counts its starts) again and again.
TEST_F(UnreadableSettings, TheStationLoopNamesTheFileAndStops)
{
    fs::path prefix = scratch.path() / "usr";
    ASSERT_TRUE(installProject(prefix));
    scratch.write("bin/quorvel", "#!/bin/sh\necho started >> starts\nexit 1\n");
    fs::permissions(scratch.path() / "bin/quorvel", fs::perms::owner_all);
    std::string path = (scratch.path() / "bin").string() + ":" + (prefix / "bin").string() + ":/usr/bin:/bin";
    for (Unreadable how : {Unreadable::Folder, Unreadable::Pipe}) {
        makeUnreadable("QUORVEL.CFG", how);
        EndedRun ended =
            runExpectingEnd((prefix / "bin/quorvel-station").string(), {station().string()},
                            {"PATH=" + path, "QUORVEL_STATION_LOG=" + (scratch.path() / "log").string()}, 20000);
        ASSERT_TRUE(ended.ended);
        EXPECT_EQ(ended.exitCode, 1);
        EXPECT_EQ(ended.errors, "quorvel-station: cannot read QUORVEL.CFG in " + station().string() + "\n");
        EXPECT_FALSE(fs::exists(station() / "starts"));
        fs::remove(station() / "QUORVEL.CFG");
    }
}

}  // namespace
}  // namespace quorvel::e2e
