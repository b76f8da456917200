// The notices of the pass file reach the terminal before the work they
// announce: the screen is presented with the box on it while the list is
// still unread and while pass.txt still holds the old schedule.
#include <gtest/gtest.h>

#include "station/pass_file.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

constexpr std::int32_t kNow = 1733140800;  // 2024-12-02 12:00:00 UTC

struct PassFileNotices : ::testing::Test {
    testing::ScratchDir dir;
    testing::FakeHost fake{kNow};
    platform::Host host = fake.host();
    console::ConsoleStyle style;

    // The screen text of the first present() that showed text, or empty.
    std::string firstPresentShowing(const std::string& text) const
    {
        for (const std::string& frame : fake.screen.presented)
            if (frame.find(text) != std::string::npos) return frame;
        return {};
    }
};

TEST_F(PassFileNotices, SavingIsShownWhilePassTxtIsStillTheOldOne)
{
    PassList list;
    list.passes = {testing::makePass("AO-16", kNow + 600, 600), testing::makePass("UO-22", kNow + 3600, 600)};
    dir.write("pass.txt", "old\r\n");
    std::vector<std::string> passTxtAtPresent;
    fake.screen.onPresent = [&] { passTxtAtPresent.push_back(dir.read("pass.txt")); };

    MaybeFatal fatal = savePassFile(host, style, list, kNow, 0);
    ASSERT_FALSE(fatal) << fatal->message;

    ASSERT_FALSE(fake.screen.presented.empty());
    EXPECT_NE(fake.screen.presented.front().find("Saving up to 2 passes in pass file."), std::string::npos)
        << fake.screen.presented.front();
    EXPECT_EQ(passTxtAtPresent.front(), "old\r\n");
    EXPECT_NE(dir.read("pass.txt"), "old\r\n");  // and the save went on
}

TEST_F(PassFileNotices, LoadingIsShownBeforeAnyPassIsRead)
{
    PassList saved;
    saved.passes = {testing::makePass("AO-16", kNow + 600, 600)};
    MaybeFatal fatal = savePassFile(host, style, saved, kNow, 0);
    ASSERT_FALSE(fatal) << fatal->message;
    fake.screen.presented.clear();

    PassList list;
    std::vector<int> countAtPresent;
    fake.screen.onPresent = [&] { countAtPresent.push_back(list.count()); };
    ASSERT_EQ(loadPassFile(host, style, list, kNow, kMaxPasses, 0), 1);

    ASSERT_EQ(fake.screen.presented.size(), 1u);
    EXPECT_NE(fake.screen.presented[0].find("Loading pass file"), std::string::npos) << fake.screen.presented[0];
    EXPECT_EQ(countAtPresent[0], 0);
    EXPECT_EQ(fake.screen.rowText(12), std::string(80, ' '));  // the box is gone again once loaded
}

}  // namespace
}  // namespace quorvel::scheduler
