#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
