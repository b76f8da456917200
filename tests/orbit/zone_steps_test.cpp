// Day numbers of a search with the zone looked up once per stretch of
// constant offset, against the per-instant conversion through the C
// library, across daylight-saving changes; and passes found across one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/local_zone.h"
#include "orbit/day_number.h"
#include "orbit/pass_search.h"
#include "platform/civil_time.h"
#include "recording_search.h"
#include "station/element_files.h"
#include "support/test_data.h"

namespace quorvel::orbit {
namespace {

// TZ for the length of a test.
class ZoneSetting {
public:
    explicit ZoneSetting(const char* zone)
    {
        const char* previous = std::getenv("TZ");
        saved_ = previous ? previous : "";
        ::setenv("TZ", zone, 1);
        platform::reloadTimeZone();
    }
    ~ZoneSetting()
    {
        ::setenv("TZ", saved_.c_str(), 1);
        platform::reloadTimeZone();
    }

private:
    std::string saved_;
};

// A zone that counts how often it is asked.
class CountedZone : public TimeZoneRule {
public:
    std::int32_t offsetWestAt(std::int32_t t) const override
    {
        ++asked;
        return local.offsetWestAt(t);
    }
    console::LocalZone local;
    mutable long asked = 0;
};

constexpr std::int32_t kLondonSpring2025 = 1743296400;  // 2025-03-30 01:00 UTC, clocks go forward
constexpr std::int32_t kLondonAutumn2026 = 1792890000;  // 2026-10-25 01:00 UTC, clocks go back

// Bit for bit the per-instant day number, forwards, backwards and in
// jumps, on both sides of the changes (whole and half hours, both hemispheres).
TEST(SearchDayNumbers, EqualThePerInstantConversionAcrossDaylightSavingChanges)
{
    struct Case {
        const char* zone;
        std::int32_t change;
    };
    for (const Case& c : {Case{"Europe/London", kLondonSpring2025}, Case{"Europe/London", kLondonAutumn2026},
                          Case{"Australia/Adelaide", 1743870600},  // 2025-04-06 03:00 local, back to +9:30
                          Case{"CST6CDT,M3.2.0,M11.1.0", 1710057600}, Case{"UTC", kLondonSpring2025}}) {
        ZoneSetting zone(c.zone);
        CountedZone counted;
        SearchDayNumbers days(counted);
        std::vector<std::int32_t> instants;
        for (std::int32_t t = c.change - 86400; t <= c.change + 86400; t += 7) instants.push_back(t);
        for (std::int32_t t = c.change + 3 * 86400; t >= c.change - 2 * 86400; t -= 613) instants.push_back(t);
        for (std::int32_t t : {c.change - 1, c.change, c.change + 1, c.change - 3600, c.change + 3600})
            instants.push_back(t);
        for (std::int32_t t : instants) {
            ASSERT_EQ(days.at(t), console::dayNumberAt(t)) << c.zone << " " << t;
        }
        EXPECT_LT(counted.asked, 2000) << c.zone << ": the zone is not asked per instant";
    }
}

// The 48 hours around London's autumn change: the passes, and so their
// local times on the generation screen, are the ones the per-sample
// conversion found (its results, recorded before the change of method).
TEST(SearchDayNumbers, PassesAcrossTheLondonAutumnChangeAreUnchanged)
{
    ZoneSetting zone("Europe/London");
    KepTable table;
    ASSERT_GT(readTwoLineFile(table, testing::testDataDosName("tle-amsat-bulletin-2026.txt"), 0), 0);
    PassSearchSettings settings;  // the default station
    console::LocalZone london;
    CollectedPasses list;
    RecordingSearch observer;
    std::int32_t start = kLondonAutumn2026 - 86400;
    ASSERT_EQ(searchPasses({table, settings, london}, {"ISS", 0}, start, start + 2 * 86400, list, observer),
              PassSearchResult::Done);
    std::vector<FoundPass> expected = {
        {1792823948, 1792824536, 1792824242, 16}, {1792829718, 1792830366, 1792830042, 36},
        {1792835659, 1792836124, 1792835891, 7},  {1792841654, 1792841954, 1792841804, 2},
        {1792847487, 1792847952, 1792847719, 6},  {1792853255, 1792853903, 1792853579, 33},
        {1792859083, 1792859677, 1792859380, 18}, {1792907563, 1792908058, 1792907810, 8},
        {1792913258, 1792913928, 1792913593, 66}, {1792919161, 1792919701, 1792919431, 10},
        {1792925181, 1792925496, 1792925338, 2},  {1792931045, 1792931450, 1792931247, 4},
        {1792936825, 1792937433, 1792937129, 20}, {1792942622, 1792943259, 1792942940, 34},
    };
    ASSERT_EQ(list.passes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.passes[i].aos, expected[i].aos) << i;
        EXPECT_EQ(list.passes[i].los, expected[i].los) << i;
        EXPECT_EQ(list.passes[i].maxTime, expected[i].maxTime) << i;
        EXPECT_EQ(list.passes[i].maxElevation, expected[i].maxElevation) << i;
    }
    EXPECT_EQ(observer.listedNumbers.size(), expected.size());
}

}  // namespace
}  // namespace quorvel::orbit
