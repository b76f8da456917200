// Quorvel in a tmux pane with a simulated TrakBox on a pseudo-terminal
// reached as COM2 (QUORVEL_COM2), answering a character at a time at the
// line's 19200 baud: the TrakBox keys h, w, z and Ctrl-L each
// walk their dialogue to the end and give the main screen back; Ctrl-T and
// t open the terminal, whose keys, function-key strings and Ctrl-C reach
// the device and whose received text shows and is logged with F3; a
// hand-over sets the TrakBox clock (tbupdateClockOnExit) and starts TrakBox
// tracking (tbTrackOnExit) before Quorvel ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "station/pass_file.h"
#include "support/missing_tool.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"
#include "support/serial_peer.h"
#include "support/tmux_session.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kAos = 1733140800;  // 2024-12-02 12:00:00 UTC
// The length is given because the string ends in a zero byte: built from the literal alone it
// would stop at q and the carriage return, and the searches below would no longer ask for the zero
// byte.
const std::string kTopMenu{"q\r\0", 3};

// Each test gets its own station folder, simulated device and pane. Members are destroyed in
// reverse order of declaration, so the tmux session goes before the device and the folder that
// Quorvel uses.
class SerialDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
        fs::create_directory(station());
        write("quorvel.pri", "UO-22 5 3 1 0 0000-2359\r\n");
        write("pass.txt", "Quorvel Version 1.970 pass file, time is UTC+0\r\n" +
                              std::string(scheduler::kPassFileHeading) +
                              scheduler::formatPassLine(testing::makePass("UO-22", kAos, 600, 40, 5)));
        // Three lines make one element set: the name and its two data lines. getline drops the
        // newline, so it is put back after each.
        std::ifstream elements(fs::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt", std::ios::binary);
        std::string line, firstSet;
        for (int i = 0; i < 3 && std::getline(elements, line); ++i) firstSet += line + "\n";
        write("orbs339n.ele", firstSet);
        write("freq.dat", "AO-7 145.950\r\n");
        write("station.dat", "W1AW FN31\r\n");
        // The TrakBox answers its keys alike every time.
        peer.always(kTopMenu, "TrakBox main menu\r\n");
        peer.always("5", "Enter date for Real Time clock\r\n");
        peer.always("2", "Upload Station file\r\n");
        peer.always("y", "Replace? y\r\n");
        peer.always("n", "Upload Kepele file\r\n");
        peer.always("\x1a", "Upload freq/mode file\r\n");
        // The list pairs number 22 with UO-22, and the dialogues are expected to answer it with
        // that number and a carriage return, not with the name.
        peer.always("1", "Satellites\r\n 22 UO-22\r\n");
        peer.always("22\r", "*01:00:00 UO-22 tracking\r");
        peer.always("hi", "Hello from the TrakBox\r\n");
        peer.startServing();
    }

    fs::path station() const { return scratch.path() / "station"; }
    void write(const std::string& name, const std::string& text) { scratch.write("station/" + name, text); }
    std::string read(const std::string& name) const { return scratch.read("station/" + name); }

    // Settings common to the dialogues come first and the test's own lines follow them. commPort=2
    // puts the general port on COM2 too, so both terminals talk to the one simulated device.
    void start(const std::string& config, std::int32_t clock)
    {
        write("quorvel.cfg",
              "swapType=16\r\npassMessageStartDelay=100\r\nsortGenThreshold=0\r\nbeepMode=0\r\n"
              "tbbaudRate=19200\r\nbaudRate=19200\r\ncommPort=2\r\ntermFkey4=ATZ^\r\n" +
                  config);
        std::ostringstream lines;
        // The script outlives a Ctrl-C typed in the pane: it reaches Quorvel alone.
        lines << "trap : INT\ncd '" << station().string() << "'\n"
              << "QUORVEL_COM2='" << peer.path() << "' QUORVEL_START=@" << clock << " TZ=UTC '" << QUORVEL_BIN_DIR
              << "/quorvel'";
        tmux = testing::runInPane(scratch.path(), lines.str());
        ASSERT_TRUE(tmux);
    }
    // The device received text since mark; the main screen is back afterwards.
    bool deviceGot(const std::string& text, std::size_t mark)
    {
        // Callers take mark as the byte count before they send a key. Without it the same bytes
        // from an earlier dialogue, such as the top menu sequence, could satisfy the search.
        return testing::eventually([&] { return peer.receivedNow().find(text, mark) != std::string::npos; });
    }
    bool mainScreenBack() { return testing::paneShows(*tmux, "Commands Page"); }
    bool paneLoses(const std::string& text)
    {
        return testing::eventually([&] { return tmux->capture().find(text) == std::string::npos; });
    }

    testing::ScratchDir scratch;
    testing::SerialPeer peer;
    std::unique_ptr<testing::TmuxSession> tmux;
};

TEST_F(SerialDevices, TrakBoxKeysAndTheTerminalWalkTheirDialogues)
{
    // An hour before AOS is 11:00:00, far enough from the pass that no hand-over cuts into the
    // dialogues.
    start("", kAos - 3600);
    ASSERT_TRUE(mainScreenBack()) << tmux->capture();

    std::size_t mark = peer.receivedNow().size();
    tmux->sendKeys("h");
    // The clock runs on while the test does, so the expected time stops after the hour, 11.
    ASSERT_TRUE(deviceGot(kTopMenu + "5\r24/12/02 11:", mark)) << peer.receivedNow();
    ASSERT_TRUE(mainScreenBack()) << tmux->capture();

    mark = peer.receivedNow().size();
    tmux->sendKeys("w");
    // The line of station.dat ends in CR LF but arrives with the carriage return alone. An empty
    // line, two Ctrl-Z and the q of the top menu follow it.
    ASSERT_TRUE(deviceGot("W1AW FN31\r\r\x1a\x1aq", mark)) << peer.receivedNow();
    ASSERT_TRUE(mainScreenBack()) << tmux->capture();

    mark = peer.receivedNow().size();
    tmux->sendKeys("z");
    ASSERT_TRUE(deviceGot("AO-7 145.950\r\r\x1aq", mark)) << peer.receivedNow();
    // No waiting is needed here: the end of the dialogue has already arrived, so the element
    // upload is looked for in what the device holds.
    EXPECT_NE(peer.receivedNow().find(kTopMenu + "33yn" + "OSCAR 7 (AO-7)", mark), std::string::npos);
    ASSERT_TRUE(mainScreenBack()) << tmux->capture();

    mark = peer.receivedNow().size();
    tmux->sendKeys("C-l");
    ASSERT_TRUE(testing::paneShows(*tmux, "Enter desired satellite name to track with TrakBox?")) << tmux->capture();
    tmux->sendKeys("UO-22");
    tmux->sendKeys("Enter");
    ASSERT_TRUE(deviceGot(kTopMenu + "1" + "22\r" + "i", mark)) << peer.receivedNow();
    ASSERT_TRUE(mainScreenBack()) << tmux->capture();

    mark = peer.receivedNow().size();
    tmux->sendKeys("C-t");
    ASSERT_TRUE(testing::paneShows(*tmux, "F1 Exit To Quorvel")) << tmux->capture();
    EXPECT_TRUE(testing::paneShows(*tmux, "Com2")) << tmux->capture();
    tmux->sendKeys("F3");
    ASSERT_TRUE(testing::paneShows(*tmux, "Enter download file path?")) << tmux->capture();
    // Enter alone accepts the path on offer, which is quorvel.log in the station folder, as the
    // read further down shows.
    tmux->sendKeys("Enter");
    tmux->sendKeys("h");
    tmux->sendKeys("i");
    // The reply must be on the screen before F3 is pressed again, or the log could be closed
    // without it.
    ASSERT_TRUE(testing::paneShows(*tmux, "Hello from the TrakBox")) << tmux->capture();
    tmux->sendKeys("F4");
    tmux->sendKeys("Up");
    tmux->sendKeys("C-c");
    // The ^ in termFkey4=ATZ^ goes out as a carriage return, Up as the single byte C8, and Ctrl-C
    // as byte 03 instead of ending Quorvel.
    ASSERT_TRUE(deviceGot("hiATZ\r\xc8\x03", mark)) << peer.receivedNow();
    tmux->sendKeys("F3");
    tmux->sendKeys("F1");
    ASSERT_TRUE(mainScreenBack()) << tmux->capture();
    // The comparison is exact: the log holds what the device sent, with its line ending, and
    // nothing of what was typed.
    EXPECT_EQ(read("quorvel.log"), "Hello from the TrakBox\r\n");

    mark = peer.receivedNow().size();
    tmux->sendKeys("t");  // the general port, here the same device
    ASSERT_TRUE(testing::paneShows(*tmux, "F1 Exit To Quorvel")) << tmux->capture();
    tmux->sendKeys("h");
    tmux->sendKeys("i");
    ASSERT_TRUE(deviceGot("hi", mark)) << peer.receivedNow();
    tmux->sendKeys("F1");
    ASSERT_TRUE(mainScreenBack()) << tmux->capture();

    tmux->sendKeys("x");
    // Leaving by the x key gives exit status 1, while a hand-over gives 0.
    EXPECT_EQ(testing::paneExitStatus(scratch.path(), *tmux), 1);
}

TEST_F(SerialDevices, AHandOverStartsTrakBoxTrackingBeforeQuorvelEnds)
{
    // The program clock starts at 11:59:29 and no key is sent. The hand-over has to come before
    // noon for the expected 11:59 to match.
    start("exitToTrack=1\r\ntbTrackOnExit=1\r\ntbupdateClockOnExit=1\r\n", kAos - 31);
    // Waiting for the exit first means the device's bytes and track.bat can be read once, without
    // polling.
    ASSERT_EQ(testing::paneExitStatus(scratch.path(), *tmux), 0) << tmux->capture();
    std::string got = peer.receivedNow();
    std::size_t clock = got.find(kTopMenu + "5\r24/12/02 11:59:");
    EXPECT_NE(clock, std::string::npos) << got;
    // The search starts at the clock dialogue, so tracking must come after it. Were the clock
    // missing, this would fail as well.
    EXPECT_NE(got.find(kTopMenu + "1" + "22\r" + "i", clock), std::string::npos) << got;
    EXPECT_NE(read("track.bat").find("UO-22"), std::string::npos);
}

TEST_F(SerialDevices, AMissingPortIsReportedAndQuorvelGoesOn)
{
    peer.stopServing();
    // This replaces start() and its settings: the TrakBox is put on COM7, which the environment
    // points at a device that does not exist.
    write("quorvel.cfg", "swapType=16\r\nsortGenThreshold=0\r\nbeepMode=0\r\ntbcommPort=7\r\n");
    std::ostringstream lines;
    lines << "cd '" << station().string() << "'\n"
          << "QUORVEL_COM7=/nonexistent/ttyUSB7 QUORVEL_START=@" << kAos - 3600 << " TZ=UTC '" << QUORVEL_BIN_DIR
          << "/quorvel'";
    tmux = testing::runInPane(scratch.path(), lines.str());
    ASSERT_TRUE(tmux);
    ASSERT_TRUE(mainScreenBack()) << tmux->capture();
    tmux->sendKeys("h");
    EXPECT_TRUE(testing::paneShows(*tmux, "Error #2, could not open com port")) << tmux->capture();
    // The message goes away with no key pressed, and x is sent only after that, so it is the main
    // screen that takes it.
    ASSERT_TRUE(paneLoses("could not open")) << tmux->capture();
    tmux->sendKeys("x");
    EXPECT_EQ(testing::paneExitStatus(scratch.path(), *tmux), 1);
}

}  // namespace
}  // namespace quorvel
