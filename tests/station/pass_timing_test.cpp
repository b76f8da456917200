/*
 * Checks when a pass is due to start and which pass of a list is chosen next. The due cases move
 * the clock, the abort time or the elevation of one sample pass around each limit. The selection
 * test runs one list with and without a satellite's own minimum elevation.
 */
#include "station/pass_timing.h"

#include <gtest/gtest.h>

namespace quorvel::scheduler {
namespace {

constexpr std::int32_t kAos = 1000000;

PassRecord pass(std::int32_t abortTime = -1, int maxElevation = 30)
{
    PassRecord p;
    p.aos = kAos;
    p.los = kAos + 600;
    p.maxTime = kAos + 300;
    p.abortTime = abortTime;
    p.maxElevation = static_cast<std::int16_t>(maxElevation);
    p.name = "AO-16";
    p.priority = 1;
    return p;
}

TEST(PassTiming, DueWindow)
{
    struct Case {
        const char* what;
        std::int32_t now;
        PassRecord p;
        bool due;
    };
    // Both ends of the window are excluded: with a lead of 30 it runs from AOS - 29 to LOS - 31.
    // An abort must lie more than 90 seconds ahead at AOS. An abort time of 0 is a real, past
    // time; only -1 means none.
    const Case cases[] = {
        {"exactly at the lead", kAos - 30, pass(), false},
        {"one second after the lead", kAos - 29, pass(), true},
        {"last second before LOS - beforeLOS", kAos + 569, pass(), true},
        {"at LOS - beforeLOS", kAos + 570, pass(), false},
        {"abort time exactly 0", kAos, pass(0), false},
        {"abort far enough ahead", kAos, pass(kAos + 91), true},
        {"abort less than abortMin after AOS", kAos - 29, pass(kAos + 59), false},
        {"abort limit reached", kAos, pass(kAos + 90), false},
        {"below startElevationMin", kAos, pass(-1, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isPassDue(c.now, c.p, 30, DueSettings{}), c.due) << c.what;
}

TEST(PassTiming, NextRunnablePassSkipsDeadLowAndBelowOwnMinimum)
{
    PriorityTable table;
    SatellitePriority high;
    high.satName = "ao-16";
    high.minElevation = 20;
    table.entries.push_back(high);
    PassList list;
    PassRecord dead = pass(), low = pass(-1, 10), good = pass(-1, 25);
    dead.priority = 0;
    list.passes = {dead, low, good, low};
    // Priority 0 rules out the first pass and elevation 10 misses the satellite's minimum of 20,
    // so the 25 at index 2 wins. Once the entry is cleared, the general minimum of 1 applies and
    // index 1 qualifies.
    EXPECT_EQ(nextRunnablePass(list, table, 0, 1), 2);
    EXPECT_EQ(nextRunnablePass(list, table, 3, 1), 3);  // nothing qualifies: the last pass
    table.entries.clear();
    EXPECT_EQ(nextRunnablePass(list, table, 0, 1), 1);
}

}  // namespace
}  // namespace quorvel::scheduler
