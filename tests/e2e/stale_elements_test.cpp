// Quorvel in a terminal of 80 x 25 with element sets twenty days old: the
// main screen comes up as it always does, with their age in the bottom
// border of the window and no box in the way.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/missing_tool.h"
#include "support/scratch_dir.h"
#include "support/tmux_session.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;

std::string lastRow(const std::string& screen)
{
    std::string text = screen;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

TEST(StaleElements, TheMainScreenShowsTheirAgeInTheWindowBorder)
{
    QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
    testing::ScratchDir scratch;
    scratch.write("station/quorvel.cfg", "swapType=16\r\nbeepMode=0\r\nkepSearchHours=6\r\n");
    scratch.write("station/quorvel.pri", "ISS 9 3 0 0 0000-2359\r\n");
    fs::copy_file(fs::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt", scratch.path() / "station/orbs339n.ele");
    // The ISS set is of 2024-12-02 (day 337.7): twenty whole days before.
    auto pane = testing::runInPane(scratch.path(), "cd station && TZ=UTC QUORVEL_START=2024-12-23T12:00:00Z " +
                                                       std::string(QUORVEL_BIN_DIR) + "/quorvel");
    ASSERT_TRUE(pane);
    std::string screen;
    ASSERT_TRUE(testing::eventually([&] {
        screen = pane->capture();
        return screen.find("Commands Page") != std::string::npos &&
               lastRow(screen).find("days old") != std::string::npos;
    })) << screen;
    EXPECT_NE(lastRow(screen).find("\u2550\u2561 Element sets 20 days old \u255e\u255d"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << screen;
    pane->sendKeys("x");
    EXPECT_EQ(testing::paneExitStatus(scratch.path(), *pane), 1);
}

}  // namespace
}  // namespace quorvel::e2e
