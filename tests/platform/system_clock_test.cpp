#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/fake_host_time.h"

namespace quorvel::platform {
namespace {

// QUORVEL_START texts: the two documented forms, and what is no instant.
TEST(StartInstant, IsoUtcOrCalendarSecondsAndNothingElse)
{
    struct Case {
        std::string text;
        std::optional<std::int64_t> instant;
    };
    const Case cases[] = {
        {"2024-03-01T18:00:00Z", 1709316000},
        {"2024-03-01T18:00:00", 1709316000},
        {"1970-01-01T00:00:00Z", 0},
        {"2038-01-19T03:14:07Z", 2147483647},
        {"@1709316000", 1709316000},
        {"@-86400", -86400},
        {"@0", 0},
        // not an instant: the program clock then runs on host time
        {"", std::nullopt},
        {"@", std::nullopt},
        {"@12x", std::nullopt},
        {"@2147483648", std::nullopt},
        {"@99999999999999999999999", std::nullopt},
        {"@-99999999999999999999999", std::nullopt},
        {"2038-01-19T03:14:08Z", std::nullopt},
        {"9999-12-31T23:59:59Z", std::nullopt},
        {"2024-13-01T18:00:00Z", std::nullopt},
        {"2024-03-01 18:00:00Z", std::nullopt},
        {"2024-03-01T18:00:00+01", std::nullopt},
        {"2024-3-1T18:00:00Z", std::nullopt},
        {"2024-03-01T18:00", std::nullopt},
        {"tomorrow", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseStartInstant(c.text), c.instant) << ::testing::PrintToString(c.text);
}

TEST(ClockSpeed, AWholeNumberFromOneTo3600)
{
    EXPECT_EQ(parseClockSpeed("1"), 1);
    EXPECT_EQ(parseClockSpeed("60"), 60);
    EXPECT_EQ(parseClockSpeed("3600"), 3600);
    for (const char* text : {"", "0", "3601", "060", "-5", "2.5", "60x", " 60", "99999"})
        EXPECT_EQ(parseClockSpeed(text), std::nullopt) << text;
}

TEST(HostInstant, SecondsWithUpToSixDecimals)
{
    EXPECT_EQ(parseHostInstant("1733140800.123456"), 1733140800123456);
    EXPECT_EQ(parseHostInstant("1733140800.5"), 1733140800500000);
    EXPECT_EQ(parseHostInstant("1733140800"), 1733140800000000);
    for (const char* text : {"", ".5", "1733140800.", "1733140800.1234567", "17331x0800", "-1.0", "1.2.3"})
        EXPECT_EQ(parseHostInstant(text), std::nullopt) << text;
}

constexpr std::int64_t kStart = 1709316000;  // QUORVEL_START of these tests

ClockStart startAt(int speed, std::optional<std::int64_t> seconds = kStart)
{
    ClockStart start;
    start.startSeconds = seconds;
    start.speed = speed;
    return start;
}

// At each speed: the clock starts at QUORVEL_START, a sleep of program time
// lasts 1/speed of it on the host (rounded up, never spun away), and an hour
// of the host is speed hours of the program, to the millisecond.
TEST(ProgramClock, RunsSpeedTimesFasterAndSleepsAccordingly)
{
    struct Case {
        int speed;
        std::int64_t secondSleepUs;  // the host sleep of sleepMs(1000)
    };
    for (Case c : {Case{1, 1000000}, Case{60, 16667}, Case{3600, 278}}) {
        testing::FakeHostTime host;
        SystemClock clock(host, startAt(c.speed));
        EXPECT_EQ(clock.speed(), c.speed);
        EXPECT_TRUE(clock.startedAtChosenInstant());
        EXPECT_EQ(clock.now(), kStart);
        EXPECT_EQ(clock.milliseconds(), kStart * 1000);

        clock.sleepMs(1000);
        ASSERT_EQ(host.sleeps.size(), 1u);
        EXPECT_EQ(host.sleeps[0], c.secondSleepUs) << c.speed;
        EXPECT_EQ(clock.now(), kStart + 1) << c.speed;  // a second of program time has passed, not less
        EXPECT_LT(clock.milliseconds(), kStart * 1000 + 1004) << c.speed;

        clock.sleepMs(1);  // the shortest wait is still a sleep
        EXPECT_GE(host.sleeps.back(), 1);
        clock.sleepMs(0);
        clock.sleepMs(-5);
        EXPECT_EQ(host.sleeps.back(), 0);

        std::int64_t before = clock.milliseconds();
        host.pass(3600LL * 1000000);
        EXPECT_EQ(clock.milliseconds() - before, 3600LL * 1000 * c.speed) << c.speed;
        host.pass(1000);  // a host millisecond
        EXPECT_EQ(clock.milliseconds() - before, 3600LL * 1000 * c.speed + c.speed) << c.speed;
        EXPECT_EQ(hostMicrosecondsFor(1000, c.speed), c.secondSleepUs);
    }
}

// Without QUORVEL_START the clock starts at the host's now. At speed 1 it
// is the system clock and follows the host's calendar when that is set; a
// fast clock is the program's own: it runs on the monotonic clock, a
// calendar step does not move it, and children are handed it.
TEST(ProgramClock, FromNowAtSpeedOneFollowsTheHostAtOtherSpeedsIsItsOwn)
{
    testing::FakeHostTime host(1700000000);
    SystemClock system(host, startAt(1, std::nullopt));
    SystemClock fast(host, startAt(60, std::nullopt));
    EXPECT_FALSE(system.startedAtChosenInstant());
    EXPECT_TRUE(system.handOver().empty());
    EXPECT_TRUE(fast.startedAtChosenInstant());
    EXPECT_EQ(fast.now(), 1700000000);
    host.pass(10 * 1000000);
    EXPECT_EQ(system.now(), 1700000010);
    EXPECT_EQ(fast.now(), 1700000600);
    host.setCalendar(1800000000LL * 1000000);
    EXPECT_EQ(system.now(), 1800000000);
    EXPECT_EQ(fast.now(), 1700000600);

    ASSERT_EQ(fast.setTime(1710000000, nullptr), 0);  // its own clock is moved, not the host's
    host.pass(1000000);
    EXPECT_EQ(fast.now(), 1710000060);
    EXPECT_EQ(host.calendarMicroseconds(), 1800000001LL * 1000000);
}

std::map<std::string, std::string> variables(SystemClock& clock)
{
    std::map<std::string, std::string> handed;
    for (const auto& [name, value] : clock.handOver()) handed[name] = value;
    return handed;
}

ClockStart startOf(const std::map<std::string, std::string>& handed)
{
    ClockStart start;
    start.startSeconds = parseStartInstant(handed.at("QUORVEL_START"));
    start.speed = parseClockSpeed(handed.at("QUORVEL_SPEED")).value_or(0);
    start.startHostUs = parseHostInstant(handed.at("QUORVEL_START_HOST"));
    return start;
}

// A child handed the clock goes on exactly where its parent's clock is,
// however long it took to start (50 ms of host time is three program
// minutes at 3600), and runs on at the same speed.
TEST(ProgramClock, AChildIsHandedTheSpeedAndGoesOnInStep)
{
    for (int speed : {1, 60, 3600}) {
        testing::FakeHostTime host;
        SystemClock parent(host, startAt(speed));
        host.pass(1234567);  // the parent ran a while: mid-second of the program clock
        std::map<std::string, std::string> handed = variables(parent);
        EXPECT_EQ(handed.at("QUORVEL_SPEED"), std::to_string(speed));
        EXPECT_EQ(handed.at("QUORVEL_START"), "@" + std::to_string(parent.now()));
        host.pass(50000);  // the child's start
        SystemClock child(host, startOf(handed));
        EXPECT_EQ(child.speed(), speed);
        // The host instant is handed to the microsecond: 3.6 ms of program time at 3600.
        double within = 1 + speed / 1000;
        EXPECT_NEAR(static_cast<double>(child.milliseconds()), static_cast<double>(parent.milliseconds()), within)
            << speed;
        host.pass(7000000);
        EXPECT_NEAR(static_cast<double>(child.milliseconds()), static_cast<double>(parent.milliseconds()), within)
            << speed;
    }
}

// A host instant more than a minute old (left in an environment by an
// earlier run) or in the future is left aside: the child starts at
// QUORVEL_START itself.
TEST(ProgramClock, AStaleOrFutureHandOverInstantIsLeftAside)
{
    for (std::int64_t offsetUs : {-61LL * 1000000, 5LL * 1000000}) {
        testing::FakeHostTime host;
        ClockStart start = startAt(60);
        start.startHostUs = host.calendarMicroseconds() + offsetUs;
        SystemClock clock(host, start);
        EXPECT_EQ(clock.milliseconds(), kStart * 1000) << offsetUs;
    }
}

}  // namespace
}  // namespace quorvel::platform
