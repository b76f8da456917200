// The screen saver on a real terminal (a tmux pane): after three key-free
// seconds the line patterns of graphics mode show in braille cells and move
// every second, and a key brings the main screen back as it was; where the
// terminal cannot show braille (TERM=linux) the graphics error box shows
// and the wandering logo takes its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "station/pass_file.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"
#include "support/tmux_session.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kStart = 1733140800;  // 2024-12-02 12:00:00 UTC; the element file is of that week

bool showsBraille(const std::string& screen)
{
    // U+2801 to U+28FF in UTF-8: E2 A0 81 to E2 A3 BF.
    for (std::size_t i = 0; i + 2 < screen.size(); ++i)
        if (static_cast<unsigned char>(screen[i]) == 0xE2 && (static_cast<unsigned char>(screen[i + 1]) & 0xFC) == 0xA0)
            return true;
    return false;
}

// The rows that do not change from one second to the next (the clock, the
// countdown and the satellite window's live values do).
std::string steadyRows(const std::string& screen)
{
    std::istringstream rows(screen);
    std::string out, row;
    for (int n = 1; std::getline(rows, row); ++n)
        if (n >= 3 && n <= 12) out += row.substr(0, 80) + "\n";
    return out;
}

class SaverOnTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
        fs::create_directory(scratch.path() / "station");
        write("quorvel.cfg",
              "swapType=16\r\nscreenSaveSeconds=3\r\nscreenSaveMode=2\r\nbeepMode=0\r\npassesToDisplay=22\r\n");
        write("quorvel.pri", "UO-22 5 3 0 0 0000-2359\r\n");
        fs::copy_file(fs::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt", scratch.path() / "station/orbs339n.ele");
        scheduler::PassRecord pass;
        pass.name = "UO-22";
        pass.aos = kStart + 7200;
        pass.los = pass.aos + 600;
        pass.maxTime = pass.aos + 300;
        pass.maxElevation = 40;
        pass.priority = 5;
        write("pass.txt", "Quorvel Version 1.970 pass file, time is UTC+0\r\n" +
                              std::string(scheduler::kPassFileHeading) + scheduler::formatPassLine(pass));
    }
    void write(const std::string& name, const std::string& text) { scratch.write("station/" + name, text); }

    void start(const std::string& term)
    {
        std::ostringstream lines;
        lines << "cd '" << (scratch.path() / "station").string() << "'\n"
              << "export TZ=UTC QUORVEL_SOUND=none QUORVEL_START=@" << kStart << " TERM=" << term << "\n"
              << "'" << QUORVEL_BIN_DIR << "/quorvel'";
        tmux = testing::runInPane(scratch.path(), lines.str());
        ASSERT_TRUE(tmux);
    }

    testing::ScratchDir scratch;
    std::unique_ptr<testing::TmuxSession> tmux;
};

TEST_F(SaverOnTerminal, PatternsShowAndMoveAndAKeyBringsTheMainScreenBack)
{
    start("screen");
    ASSERT_TRUE(testing::paneShows(*tmux, "UO-22")) << tmux->capture();
    std::string main = tmux->capture();
    std::string first;
    ASSERT_TRUE(testing::eventually([&] { return showsBraille(first = tmux->capture()); })) << first;
    EXPECT_EQ(first.find("UO-22 02DEC24"), std::string::npos) << first;  // the pass window is gone
    std::string later;
    EXPECT_TRUE(testing::eventually([&] {
        later = tmux->capture();
        return showsBraille(later) && later != first;
    })) << later;
    tmux->sendKeys("q");  // would ask to quit if it reached the commands
    std::string back;
    ASSERT_TRUE(testing::eventually([&] { return !showsBraille(back = tmux->capture()); })) << back;
    EXPECT_EQ(steadyRows(back), steadyRows(main)) << back;
    EXPECT_EQ(back.find("Quit"), std::string::npos) << back;
    tmux->sendKeys("x");
    EXPECT_EQ(testing::paneExitStatus(scratch.path(), *tmux), 1);
}

TEST_F(SaverOnTerminal, TheLinuxConsoleGetsTheErrorBoxThenTheWanderingLogo)
{
    start("linux");
    ASSERT_TRUE(testing::paneShows(*tmux, "Graphics error: the Linux console has no braille font")) << tmux->capture();
    // Then the logo box, with the pass and its countdown beside it, moving each second.
    std::string logo;
    ASSERT_TRUE(testing::eventually([&] {
        logo = tmux->capture();
        return logo.find("UO-22 00 01:59:") != std::string::npos && logo.find("Graphics error") == std::string::npos;
    })) << logo;
    EXPECT_FALSE(showsBraille(logo));
    tmux->sendKeys("x");  // dropped: it ends the saver
    ASSERT_TRUE(testing::paneShows(*tmux, "UO-22 02DEC24")) << tmux->capture();
    tmux->sendKeys("x");
    EXPECT_EQ(testing::paneExitStatus(scratch.path(), *tmux), 1);
}

}  // namespace
}  // namespace quorvel
