#include "console/time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/civil_time.h"

namespace quorvel::console {
namespace {

constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";  // daylight saving from March to November
constexpr std::int32_t kMarch3At1405Utc = 983628307;        // 2001-03-03 14:05:07 UTC
constexpr std::int32_t kJuly1At1200Utc = 1719835200;        // 2024-07-01 12:00:00 UTC
constexpr std::int32_t kJanuary15At1200Utc = 1705320000;    // 2024-01-15 12:00:00 UTC

// Runs a test in a given zone and puts UTC back afterwards.
class InZone : public ::testing::Test {
protected:
    void zone(const char* tz)
    {
        ::setenv("TZ", tz, 1);
        platform::reloadTimeZone();
    }
    void TearDown() override { zone("UTC"); }
};

TEST_F(InZone, PassTimeTextsOfALocalInstant)
{
    zone(kEastern);
    std::int32_t t = kMarch3At1405Utc;  // 09:05:07 local (EST)
    EXPECT_EQ(formatPassTime(t, {}).time, "090507");
    EXPECT_EQ(formatPassTime(t, {}).date, "");
    PassTimeText colon = formatPassTime(t, {.colon = true, .withDate = true});
    EXPECT_EQ(colon.time, "09:05:07");
    EXPECT_EQ(colon.date, "03MAR01");
    EXPECT_EQ(formatPassTime(t, {.combined = true}).time, "01/03/03 09:05:07\r");
    EXPECT_EQ(formatPassTime(t, {.utc = true, .withDate = true}).time, "140507");
    EXPECT_EQ(dateText(t), "Sat Mar  3 09:05:07 2001");
}

TEST_F(InZone, ParsingGivesTheSameInstantWhateverTheMonthCase)
{
    for (const char* tz : {kEastern, "UTC"}) {
        zone(tz);
        std::int32_t local = *parsePassTime("03MAR01", "090507", false);
        EXPECT_EQ(parsePassTime("03mar01", "090507", false), local) << tz;
        EXPECT_EQ(parsePassTime("03Mar01", "090507", false), local) << tz;
        EXPECT_EQ(parsePassTime("03MAR01", "140507", true), kMarch3At1405Utc) << tz;
        PassTimeText back = formatPassTime(local, {.withDate = true});
        EXPECT_EQ(back.time + back.date, "09050703MAR01") << tz;
    }
    zone(kEastern);
    EXPECT_EQ(parsePassTime("03MAR01", "090507", false), kMarch3At1405Utc);
}

TEST_F(InZone, UnknownMonthIsRejected)
{
    for (const char* date : {"03XYZ01", "03MA01", "", "03", "03M\xc1R01", "03 MAR01"})
        EXPECT_EQ(parsePassTime(date, "090507", false), std::nullopt) << date;
}

// 01:40 on the night the clocks go back happens twice; 02:30 on the night
// they go forward not at all and is taken as the library moves it.
TEST_F(InZone, LocalTimesWithTwoReadingsOrNone)
{
    zone(kEastern);
    constexpr std::int32_t kClocksGoBack = 1793512800;  // 2026-11-01 06:00 UTC
    auto repeated = parsePassTimeReadings("01NOV26", "014000", false);
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->earlier, kClocksGoBack - 20 * 60);  // 01:40 EDT
    EXPECT_EQ(repeated->later, kClocksGoBack + 40 * 60);    // 01:40 EST
    EXPECT_EQ(parsePassTime("01NOV26", "014000", false), repeated->earlier);
    for (const char* time : {"004000", "024000"}) {
        auto once = parsePassTimeReadings("01NOV26", time, false);
        ASSERT_TRUE(once) << time;
        EXPECT_EQ(once->earlier, once->later) << time;
    }
    auto skipped = parsePassTimeReadings("08MAR26", "023000", false);
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->earlier, skipped->later);
    auto utc = parsePassTimeReadings("01NOV26", "054000", true);
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->earlier, kClocksGoBack - 20 * 60);
    EXPECT_EQ(utc->later, utc->earlier);
}

// The readings a file is read with come from the zone's offsets found once,
// and are the library's to the second: in zones given by rule and by the
// zone database, with a change of an hour, of half an hour and one whose
// daylight saving is in winter, every five minutes from a day before to a
// day after each change of 2026 (the skipped and repeated times included)
// and once every seven hours through the year, read forward and backward.
TEST_F(InZone, ZoneTransitionsGiveTheLibrarysReadings)
{
    for (const char* tz : {kEastern, "America/Chicago", "Europe/Dublin", "Australia/Lord_Howe",
                           "NZST-12NZDT,M9.5.0,M4.1.0/3", "Asia/Kolkata"}) {
        zone(tz);
        constexpr std::int32_t kYear2026 = 1767225600;
        std::vector<std::int32_t> instants;
        for (std::int32_t t = kYear2026; t < kYear2026 + 365 * 86400; t += 3600) {
            if (platform::zoneOffsetAt(t) != platform::zoneOffsetAt(t + 3600))
                for (std::int32_t near = t - 86400; near < t + 86400; near += 300) instants.push_back(near);
            if ((t - kYear2026) % (7 * 3600) == 0) instants.push_back(t + 17 * 60 + 3);
        }
        for (bool backward : {false, true}) {
            platform::ZoneTransitions transitions;
            for (std::size_t i = 0; i < instants.size(); ++i) {
                std::int32_t t = instants[backward ? instants.size() - 1 - i : i];
                // The wall clock shown at t and an hour later on the wall,
                // which the clocks may skip.
                std::tm shown = platform::localBreakdown(t);
                std::tm hourOn = shown;
                if (hourOn.tm_hour < 23) ++hourOn.tm_hour;
                for (const std::tm& wall : {shown, hourOn}) {
                    platform::LocalReadings library = platform::localReadings(wall);
                    platform::LocalReadings kept = transitions.readings(wall);
                    ASSERT_EQ(kept.earlier, library.earlier) << tz << " at " << t;
                    ASSERT_EQ(kept.later, library.later) << tz << " at " << t;
                }
            }
        }
    }
}

TEST_F(InZone, TwoDigitYears)
{
    EXPECT_EQ(parsePassTime("01JAN31", "000000", true), -1230768000);  // 1931
    EXPECT_EQ(parsePassTime("31DEC30", "000000", true), 1924905600);   // 2030
    EXPECT_EQ(formatPassTime(1924905600, {.withDate = true}).date, "31DEC30");
    EXPECT_EQ(localTimeOf(1924905600).tm_year, 30);
    EXPECT_EQ(localTimeOf(-1230768000).tm_year, 31);
}

// Conversions take the offset in force at the instant converted, so a
// program started in winter still converts summer times right.
TEST_F(InZone, OffsetFollowsDaylightSaving)
{
    zone(kEastern);
    EXPECT_EQ(tzOffsetAt(kJanuary15At1200Utc), 5 * 3600);
    EXPECT_EQ(tzOffsetAt(kJuly1At1200Utc), 4 * 3600);
    EXPECT_DOUBLE_EQ(utcOffsetDays(kJuly1At1200Utc), 4.0 / 24);
    ZoneOffset atStart = computeTzOffset(kJanuary15At1200Utc);
    EXPECT_EQ(atStart.tzOffset, 5 * 3600);
    EXPECT_DOUBLE_EQ(atStart.utcOffsetDays, 5.0 / 24);

    EXPECT_EQ(formatPassTime(kJuly1At1200Utc, {.colon = true}).time, "08:00:00");
    EXPECT_EQ(formatPassTime(kJuly1At1200Utc, {.colon = true, .utc = true}).time, "12:00:00");
    EXPECT_EQ(formatPassTime(kJanuary15At1200Utc, {.colon = true, .utc = true}).time, "12:00:00");
    EXPECT_EQ(parsePassTime("01JUL24", "120000", true), kJuly1At1200Utc);
    EXPECT_EQ(parsePassTime("01JUL24", "080000", false), kJuly1At1200Utc);
    EXPECT_EQ(parsePassTime("15JAN24", "070000", false), kJanuary15At1200Utc);
    std::tm utc = platform::utcBreakdown(kJuly1At1200Utc);
    EXPECT_EQ(toCalendarSeconds(utc, true), kJuly1At1200Utc);
}

TEST_F(InZone, UtcZoneHasNoOffset)
{
    zone("UTC");
    EXPECT_EQ(computeTzOffset(kJuly1At1200Utc).tzOffset, 0);
    EXPECT_EQ(formatPassTime(kJuly1At1200Utc, {}).time, formatPassTime(kJuly1At1200Utc, {.utc = true}).time);
    EXPECT_EQ(formatPassTime(kMarch3At1405Utc, {.combined = true}).time, "01/03/03 14:05:07\r");
}

TEST(Countdown, DaysHoursMinutesSeconds)
{
    struct Case {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {90061, "01 01:01:01"},  {3723, "00 01:02:03"},  {0, "00 00:00:00"}, {-1, ""},
        {864000, "10 00:00:00"}, {86399, "00 23:59:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatCountdown(1000000, 1000000 + c.seconds), c.text) << c.seconds;
    EXPECT_EQ(formatCountdown(2147483647, -2147483647 - 1), "");
}

TEST(HourMinute, MinutesAfterMidnight)
{
    EXPECT_EQ(parseHourMinute("0000"), 0);
    EXPECT_EQ(parseHourMinute("0230"), 150);
    EXPECT_EQ(parseHourMinute("2359"), 1439);
    EXPECT_EQ(parseHourMinute("1200 extra"), 720);
    EXPECT_EQ(parseHourMinute("7"), 420);
    EXPECT_EQ(parseHourMinute(""), 0);
}

TEST(ZeroFill, BlanksBecomeZeros)
{
    std::string text = " 9: 5 ";
    zeroFill(text);
    EXPECT_EQ(text, "09:050");
}

}  // namespace
}  // namespace quorvel::console
