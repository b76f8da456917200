// The age of the station's element sets: only the priority file's satellites
// count, the newest of them decides, and odd epochs give sane ages.
#include <gtest/gtest.h>

#include "orbit/day_number.h"
#include "station/element_age.h"
#include "support/sample_kep_set.h"

namespace quorvel::scheduler {
namespace {

orbit::KepTable tableOf(std::initializer_list<std::pair<const char*, double>> sets)
{
    orbit::KepTable table;
    for (const auto& [name, epoch] : sets) {
        orbit::KepSet set = testing::sampleKepSet(name);
        set.epoch = epoch;
        table.sets[static_cast<std::size_t>(table.count++)] = set;
    }
    return table;
}

PriorityTable prioritiesOf(std::initializer_list<const char*> names)
{
    PriorityTable table;
    for (const char* name : names) {
        SatellitePriority entry;
        entry.satName = name;
        table.entries.push_back(entry);
    }
    return table;
}

// 2024 December 20 at 12h UT.
const double kNow = orbit::dayNumber(2024, 12, 20) + 0.5;

TEST(StationElementAge, TheNewestSetOfTheStationsSatellitesDecides)
{
    // ISS's set is newest of all but the station does not work it.
    orbit::KepTable table = tableOf({{"AO-7", 24340.0}, {"ISS", 24354.9}, {"FO-29", 24350.25}});
    EXPECT_EQ(stationElementAge(table, prioritiesOf({"AO-7", "FO-29"}), kNow), 5);  // day 355.5 - day 350.25
    EXPECT_EQ(stationElementAge(table, prioritiesOf({"ao-7"}), kNow), 15);          // found case-blind
}

TEST(StationElementAge, NothingWithoutASetForAnyOfTheStationsSatellites)
{
    orbit::KepTable table = tableOf({{"ISS", 24350.0}});
    EXPECT_FALSE(stationElementAge(table, prioritiesOf({"AO-7"}), kNow));
    EXPECT_FALSE(stationElementAge(table, prioritiesOf({}), kNow));
    EXPECT_FALSE(stationElementAge(orbit::KepTable{}, prioritiesOf({"AO-7"}), kNow));
}

TEST(StationElementAge, OddEpochsGiveSaneAges)
{
    PriorityTable station = prioritiesOf({"AO-7"});
    EXPECT_EQ(stationElementAge(tableOf({{"AO-7", 24360.0}}), station, kNow), 0);    // ahead of now
    EXPECT_EQ(stationElementAge(tableOf({{"AO-7", 24355.5}}), station, kNow), 0);    // just now
    EXPECT_EQ(stationElementAge(tableOf({{"AO-7", 23355.5}}), station, kNow), 365);  // 2023 Dec 21 12h
    auto garbage = stationElementAge(tableOf({{"AO-7", -1e300}}), station, kNow);
    ASSERT_TRUE(garbage);
    EXPECT_GE(*garbage, 0);
}

}  // namespace
}  // namespace quorvel::scheduler
