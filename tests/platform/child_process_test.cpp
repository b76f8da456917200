#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host_time.h"
#include "platform/system_clock.h"
#include "support/child_scripts.h"
#include "support/scratch_dir.h"

namespace quorvel::platform {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;

// What a started program finds in QUORVEL_START (and in one other variable,
// which must pass unchanged), as "start|other".
std::string seenByChild(const ScratchDir& dir)
{
    testing::writeScript(dir, "show", "printf '%s|%s' \"${QUORVEL_START-unset}\" \"$OTHER\" > seen\n");
    EXPECT_EQ(runProgram((dir.path() / "show").string(), {}).exitCode, 0);
    return dir.read("seen");
}

// Names are case-blind and keep their spelling; removing most of many names
// leaves the rest in the order they were made, and the size stays the
// block's bytes (each entry with its NUL, and the closing NUL).
TEST(EnvironmentBlock, SetsFindsAndRemovesNamesAndCountsTheBlock)
{
    EnvironmentBlock block;
    EXPECT_EQ(block.size(), 1u);
    block.set("Path", "/bin");
    block.set("PATH", "/usr/bin");
    block.set("tz", "UTC");
    EXPECT_EQ(block.value("path"), "/usr/bin");
    EXPECT_EQ(block.entries(), (std::vector<std::string>{"PATH=/usr/bin", "TZ=UTC"}));
    EXPECT_EQ(block.sizeAfterSetting("Tz", "Europe/London"), block.size() - 3 + 13);
    EXPECT_EQ(block.sizeAfterSetting("tz", ""), block.size() - 7);
    for (int i = 0; i < 1000; ++i) block.set("N" + std::to_string(i), "v");
    for (int i = 0; i < 1000; ++i)
        if (i % 10 != 3) block.set("n" + std::to_string(i), "");
    block.set("PATH", "");
    block.set("N3", "again");
    std::vector<std::string> left = block.entries();
    ASSERT_EQ(left.size(), 101u);
    EXPECT_EQ(left[0], "TZ=UTC");
    EXPECT_EQ(left[1], "N3=again");
    EXPECT_EQ(left[100], "N993=v");
    std::size_t bytes = 1;
    for (const std::string& entry : left) bytes += entry.size() + 1;
    EXPECT_EQ(block.size(), bytes);
    EXPECT_FALSE(block.has("N4"));
    EXPECT_TRUE(block.has("n13"));
}

// A clock started at a chosen instant hands its present time to every child
// (not the instant it was started at: here it has been moved on since); a
// system clock, or no clock registered, leaves the environment as it is.
TEST(ChildrenOnClock, ChildrenStartWhereTheProgramClockIsNow)
{
    ScratchDir dir;
    ScopedEnv other("OTHER", "kept");
    {
        ScopedEnv start("QUORVEL_START", "2024-03-01T18:00:00Z");
        SystemClock clock;
        ChildrenOnClock children(clock);
        std::string seen = seenByChild(dir);
        ASSERT_EQ(seen.rfind("@1709316", 0), 0u) << seen;
        EXPECT_LE(std::stol(seen.substr(1)) - 1709316000, 5) << seen;
        EXPECT_EQ(seen.substr(seen.find('|')), "|kept");

        ASSERT_EQ(clock.setTime(1800000000, nullptr), 0);
        seen = seenByChild(dir);
        EXPECT_LE(std::stol(seen.substr(1)) - 1800000000, 5) << seen;
        EXPECT_GE(std::stol(seen.substr(1)), 1800000000) << seen;
    }
    {
        ScopedEnv start("QUORVEL_START", "@1709316000");
        EXPECT_EQ(seenByChild(dir), "@1709316000|kept");  // no clock registered
    }
    ScopedEnv start("QUORVEL_START", std::nullopt);
    SystemClock systemClock;
    ChildrenOnClock children(systemClock);
    EXPECT_EQ(seenByChild(dir), "unset|kept");
    ScopedEnv malformed("QUORVEL_START", "tomorrow");
    SystemClock stillSystem;
    ChildrenOnClock again(stillSystem);
    EXPECT_EQ(seenByChild(dir), "tomorrow|kept");
}

// A fast clock hands its speed on, with the host time at which it showed
// the second in QUORVEL_START, so the child's clock goes on in step.
TEST(ChildrenOnClock, AFastClockHandsOnItsSpeed)
{
    ScratchDir dir;
    ScopedEnv start("QUORVEL_START", "@1709316000");
    ScopedEnv speed("QUORVEL_SPEED", "60");
    ScopedEnv host("QUORVEL_START_HOST", std::nullopt);
    SystemClock clock;
    ChildrenOnClock children(clock);
    testing::writeScript(dir, "show",
                         "printf '%s|%s|%s' \"$QUORVEL_START\" \"$QUORVEL_SPEED\" \"$QUORVEL_START_HOST\" > seen\n");
    ASSERT_EQ(runProgram((dir.path() / "show").string(), {}).exitCode, 0);
    std::string seen = dir.read("seen");
    std::size_t bar = seen.find('|'), second = seen.rfind('|');
    ASSERT_NE(bar, second) << seen;
    std::optional<std::int64_t> handedStart = parseStartInstant(seen.substr(0, bar));
    ASSERT_TRUE(handedStart) << seen;
    EXPECT_GE(*handedStart, 1709316000);
    EXPECT_LE(*handedStart, clock.now());
    EXPECT_EQ(seen.substr(bar + 1, second - bar - 1), "60");
    std::optional<std::int64_t> handedHost = parseHostInstant(seen.substr(second + 1));
    ASSERT_TRUE(handedHost) << seen;
    EXPECT_NEAR(static_cast<double>(*handedHost / 1000), static_cast<double>(hostMilliseconds()), 5000) << seen;

    // A child's own clock made from what it was handed is the parent's.
    ScopedEnv childStart("QUORVEL_START", seen.substr(0, bar));
    ScopedEnv childHost("QUORVEL_START_HOST", seen.substr(second + 1));
    SystemClock child;
    EXPECT_EQ(child.speed(), 60);
    EXPECT_NEAR(static_cast<double>(child.milliseconds()), static_cast<double>(clock.milliseconds()), 200);
}

}  // namespace
}  // namespace quorvel::platform
