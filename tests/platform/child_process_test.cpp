#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quorvel::platform
