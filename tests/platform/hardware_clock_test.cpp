/*
 * Checks how the hardware clock's settings text is read and what an absent device yields, with
 * literal text and paths that do not exist, so the machine's own clock plays no part.
 */
#include "platform/hardware_clock.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace quorvel::platform {
namespace {

TEST(HardwareClock, AdjtimeThirdLineSaysWhetherTheRtcKeepsLocalTime)
{
    EXPECT_TRUE(adjtimeSaysLocal("0.000000 1700000000 0.000000\n1700000000\nLOCAL\n"));
    EXPECT_FALSE(adjtimeSaysLocal("0.000000 1700000000 0.000000\n1700000000\nUTC\n"));
    // Only two lines here: a missing third line counts as not local, just as UTC does.
    EXPECT_FALSE(adjtimeSaysLocal("0.0 0 0.0\n0\n"));
    EXPECT_FALSE(adjtimeSaysLocal(""));
}

TEST(HardwareClock, MissingDeviceCannotBeRead)
{
    testing::FakeClock clock;
    RtcHardwareClock rtc(clock, "/nonexistent/rtc0", "/nonexistent/adjtime");
    EXPECT_EQ(rtc.read(), std::nullopt);
}

}  // namespace
}  // namespace quorvel::platform
