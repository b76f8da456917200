// The installed station loop, unattended in a tmux pane, on a station folder
// that is a small file system of its own (a tmpfs of 1 MB) which fills up or
// is remounted read-only: at start-up, and just before a hand-over. In each
// case the last hand-over's track.bat, still on the disk, never runs again,
// the loop logs why Quorvel ended, and once the disk is whole again the next
// pass is handed over without anybody at the keyboard. Where mounting is
// refused (not root) the test says so and stands a file-size limit in for
// the full disk (every write Quorvel makes fails) and the folder's write
// permission for the read-only remount.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "program_runs.h"
#include "station/pass_file.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"
#include "support/tmux_session.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;
using scheduler::PassRecord;

constexpr std::int32_t kStart = 1733140800;  // 2024-12-02 12:00:00 UTC; the element file is of that week
constexpr const char* kLastHandOver = "call OLD.bat L 11:50:00 1733140200 80 5 1 0 2000\r\n";

PassRecord pass(const char* name, std::int32_t aos, std::int32_t seconds)
{
    PassRecord p;
    p.aos = aos;
    p.los = aos + seconds;
    p.maxTime = aos + seconds / 2;
    p.maxElevation = 40;
    p.name = name;
    p.priority = 5;
    return p;
}

class StationDiskFaults : public ::testing::Test {
protected:
    // One installation for the whole suite.
    static void SetUpTestSuite()
    {
        prefix_ = new testing::ScratchDir;
        installed_ = installProject(prefix_->path() / "usr");
    }
    static void TearDownTestSuite()
    {
        delete prefix_;
        prefix_ = nullptr;
    }

    void SetUp() override
    {
        QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
        ASSERT_TRUE(installed_);
        fs::create_directory(station());
        if (::mount("tmpfs", station().c_str(), "tmpfs", 0, "size=1m,mode=0755") == 0) {
            mounted_ = true;
        } else {
            std::cout << "[   NOTE   ] no tmpfs (" << std::strerror(errno)
                      << "): a file-size limit stands in for the full disk, the folder's permission for the "
                         "read-only one\n";
        }
        write("quorvel.cfg",
              "exitToTrack=1\r\nswapType=16\r\npassMessageStartDelay=100\r\nsortGenThreshold=0\r\nbeepMode=0\r\n"
              "numberBeepCycles=1\r\nbeforeAOS=1\r\nbeforeLOS=1\r\n");
        write("quorvel.pri", "UO-22 5 3 0 0 0000-2359\r\nAO-16 5 3 0 0 0000-2359\r\n");
        write("qvclean.bat", "@echo qvclean %1>> calls.log\r\n");
        write("OLD.bat", "@echo OLD>> calls.log\r\n");
        for (const char* name : {"UO-22", "AO-16"})
            write(std::string(name) + ".bat", std::string("@echo ") + name + ">> calls.log\r\n");
        write("orbs339n.ele", readFile(fs::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt"));
        write("track.bat", kLastHandOver);
    }
    void TearDown() override
    {
        tmux.reset();  // the loop ends with its session
        if (mounted_) ::umount2(station().c_str(), MNT_DETACH);
        fs::permissions(station(), fs::perms::owner_all, fs::perm_options::add);
    }

    fs::path station() const { return scratch.path() / "station"; }
    void write(const std::string& name, const std::string& text) { scratch.write("station/" + name, text); }
    std::string log() const { return scratch.read("station.log"); }
    static std::string readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void writePasses(const std::vector<PassRecord>& passes, bool header = true)
    {
        std::string text = header ? "Quorvel Version 1.970 pass file, time is UTC+0\r\n" : "";
        text += scheduler::kPassFileHeading;
        for (const PassRecord& p : passes) text += scheduler::formatPassLine(p);
        write("pass.txt", text);
    }

    // quorvel-station in the pane, its log outside the station's disk; a
    // box goes on after 1 s and a fault is followed by 1 s, 2 s ... of pause.
    void startLoop()
    {
        fs::path bin = prefix_->path() / "usr/bin";
        if (!mounted_) {  // the stand-in for a full disk: a size limit while the flag file is there
            scratch.write("bin/quorvel", "#!/bin/sh\n[ -e '" + flag().string() + "' ] && ulimit -f 0\nexec '" +
                                             (bin / "quorvel").string() + "' \"$@\"\n");
            fs::permissions(scratch.path() / "bin/quorvel", fs::perms::owner_all);
            fs::copy_file(bin / "quorvel-station", scratch.path() / "bin/quorvel-station");
            bin = scratch.path() / "bin";
        }
        std::ostringstream lines;
        lines << "cd '" << station().string() << "'\ntrap '' XFSZ\n"
              << "export PATH=/usr/bin:/bin TZ=UTC QUORVEL_UNATTENDED=1 QUORVEL_RESTART_PAUSE=1 QUORVEL_STATION_LOG='"
              << (scratch.path() / "station.log").string() << "' QUORVEL_START=@" << kStart << "\n'"
              << (bin / "quorvel-station").string() << "'";
        tmux = testing::runInPane(scratch.path(), lines.str());
        ASSERT_TRUE(tmux);
    }
    fs::path flag() const { return scratch.path() / "full"; }

    void fill()
    {
        if (!mounted_) {
            scratch.write("full", "");
            return;
        }
        // Page by page, to the last one.
        int fd = ::open((station() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string page(4096, '\0');
        while (::write(fd, page.data(), page.size()) > 0) {
        }
        ::close(fd);
    }
    void makeRoom()
    {
        if (mounted_)
            fs::remove(station() / "filler");
        else
            fs::remove(flag());
    }
    void readOnly(bool on)
    {
        if (mounted_) {
            ASSERT_EQ(::mount("tmpfs", station().c_str(), "tmpfs", MS_REMOUNT | (on ? MS_RDONLY : 0), "size=1m"), 0)
                << std::strerror(errno);
        } else {
            fs::permissions(station(), fs::perms::owner_write, on ? fs::perm_options::remove : fs::perm_options::add);
        }
    }

    bool logShows(const std::string& text)
    {
        return testing::eventually([&] { return log().find(text) != std::string::npos; });
    }

    // Nothing of the last hand-over ran, the loop said why Quorvel ended,
    // and the pass the test waits for was handed over and worked.
    void expectRecovered(const std::string& reason, const std::string& passName)
    {
        EXPECT_TRUE(logShows("pass: " + passName + ".bat L ")) << log() << tmux->capture();
        EXPECT_TRUE(testing::eventually(
            [&] { return scratch.read("station/calls.log").find("qvclean " + passName) != std::string::npos; }));
        EXPECT_EQ(scratch.read("station/calls.log").find("OLD"), std::string::npos) << "the last hand-over ran again";
        EXPECT_NE(log().find(reason), std::string::npos) << log();
    }

    testing::ScratchDir scratch;
    std::unique_ptr<testing::TmuxSession> tmux;
    bool mounted_ = false;
    static testing::ScratchDir* prefix_;
    static bool installed_;
};

testing::ScratchDir* StationDiskFaults::prefix_ = nullptr;
bool StationDiskFaults::installed_ = false;

const char* const kNoNewTrackBat = "Quorvel ended with exit code 1 and left no new track.bat (fatal end: ";

// A pass file without its header line is saved again at start-up, which the
// full disk refuses: Quorvel ends, taking the old track.bat with it; once
// there is room the next start saves it and hands the pass over.
TEST_F(StationDiskFaults, FullAtStartUp)
{
    writePasses({pass("UO-22", kStart + 9, 4)}, false);
    fill();
    startLoop();
    ASSERT_TRUE(logShows(kNoNewTrackBat)) << log() << tmux->capture();
    if (mounted_) {
        EXPECT_FALSE(fs::exists(station() / "track.bat"));  // taken away: a removal needs no room
        EXPECT_NE(log().find("low disk space: 0 KB free"), std::string::npos) << log();
    }
    EXPECT_NE(log().find("a box went on by itself after 1 s without a key: Error, could not open pass.tmp"),
              std::string::npos)
        << log();
    makeRoom();
    expectRecovered("pass.tmp file could not be opened for write.", "UO-22");
}

// The disk fills while Quorvel waits for its pass: the window border says so,
// the hand-over cannot write track.bat, and the next pass comes once there
// is room again.
TEST_F(StationDiskFaults, FullAtAHandOver)
{
    writePasses({pass("UO-22", kStart + 6, 3), pass("AO-16", kStart + 12, 3)});
    startLoop();
    ASSERT_TRUE(testing::paneShows(*tmux, "Next:")) << tmux->capture();
    fill();
    if (mounted_) {
        EXPECT_TRUE(testing::paneShows(*tmux, " KB free")) << tmux->capture();
    }
    ASSERT_TRUE(logShows(kNoNewTrackBat)) << log() << tmux->capture();
    makeRoom();
    expectRecovered(mounted_ ? "No space left on device" : "File too large", "AO-16");
}

// Remounted read-only while Quorvel waits: the old track.bat cannot even be
// taken away, and the loop goes by its age; writable again, the next pass.
TEST_F(StationDiskFaults, ReadOnlyRemount)
{
    writePasses({pass("UO-22", kStart + 6, 3), pass("AO-16", kStart + 12, 3)});
    startLoop();
    ASSERT_TRUE(testing::paneShows(*tmux, "Next:")) << tmux->capture();
    readOnly(true);
    ASSERT_TRUE(logShows(kNoNewTrackBat)) << log() << tmux->capture();
    EXPECT_EQ(scratch.read("station/track.bat"), kLastHandOver);
    readOnly(false);
    expectRecovered(mounted_ ? "Read-only file system" : "Permission denied", "AO-16");
}

}  // namespace
}  // namespace quorvel::e2e
