// Day numbers and the orbit model, checked against numbers worked out apart
// from this code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/local_zone.h"
#include "orbit/day_number.h"
#include "orbit/orbit_model.h"
#include "platform/civil_time.h"
#include "station/element_files.h"

#include "support/test_data.h"

namespace quorvel::orbit {
namespace {

std::string dataFile(const char* name) { return testing::testDataDosName(name); }

TEST(DayNumber, CalendarRules)
{
    // Day 1 is 1900-01-01: 1900 had 365 days, which puts the first day of 1901 at 366. Years 0 to
    // 49 mean 2000 to 2049 and 50 to 99 mean 1950 to 1999, as the last two checks show on both
    // sides of the border.
    EXPECT_EQ(dayNumber(1901, 1, 1), 366);
    EXPECT_EQ(dayNumber(0, 3, 1), 36585);
    EXPECT_EQ(dayNumber(2000, 3, 1), 36585);
    EXPECT_EQ(dayNumber(92, 3, 1) - dayNumber(92, 2, 28), 2);  // 1992 February 29
    EXPECT_EQ(dayNumber(93, 3, 1) - dayNumber(93, 2, 28), 1);
    EXPECT_EQ(dayNumber(1970, 1, 1), 25568);
    EXPECT_EQ(dayNumber(2024, 1, 1) + 15019, 60310);  // Modified Julian Date of 2024-01-01
    EXPECT_EQ(dayNumber(49, 12, 31), dayNumber(2049, 12, 31));
    EXPECT_EQ(dayNumber(50, 1, 1), dayNumber(1950, 1, 1));
}

TEST(DayNumber, EpochDayNumber)
{
    // An epoch is two digits of year, three of the day in the year, then the fraction of the day:
    // 95001.5 is noon on 1 January 1995. In the leap year 2024 day 337 is 2 December.
    EXPECT_DOUBLE_EQ(epochDayNumber(95001.5), dayNumber(1995, 1, 1) + 0.5);
    EXPECT_DOUBLE_EQ(epochDayNumber(95001.5), 34699.5);
    EXPECT_NEAR(epochDayNumber(24337.46733355), dayNumber(2024, 12, 2) + 0.46733355, 1e-9);
}

// The day number of an instant is its true UTC day number, also on both
// sides of a daylight-saving change.
TEST(DayNumber, InstantsGiveTheirUtcDayNumberInAnyZone)
{
    // The zone belongs to the whole process, so it is put back at the end. The text is copied
    // because a later setenv may invalidate the pointer that getenv returned.
    const char* previous = std::getenv("TZ");
    std::string saved = previous ? previous : "";
    for (const char* zone :
         {"UTC", "CST6CDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
        ::setenv("TZ", zone, 1);
        // The new zone has to be loaded before any conversion, or the instants would be worked out
        // with the previous one.
        platform::reloadTimeZone();
        // 2024-03-10 06:00 UTC to 2024-03-10 10:00 UTC crosses the US change; others around theirs.
        for (std::int32_t t : {1710050400, 1710054000, 1710057600, 1710061200, 1711846800, 1711850400, 1730613600,
                               1730617200, 1712412000, 1712415600}) {
            // 25568 is the day number of 1970-01-01, and t / 86400.0 adds the days since then:
            // 1710050400 is 19792.25 days, so 45360.25.
            EXPECT_NEAR(console::dayNumberAt(t), 25568 + t / 86400.0, 1e-9) << zone << " " << t;
        }
    }
    ::setenv("TZ", saved.c_str(), 1);
    platform::reloadTimeZone();
}

// The expected state at one instant. The order of values has to match the array of actual values
// in the test below, as they are compared by index.
struct Reference {
    std::int32_t time;
    double values[8];  // azimuth, elevation, range, rangeRate, subLatitude, subLongitude, altitude, doppler
    int phase;
};

// One satellite seen from one station. The flag chooses between the two-line and the verbose
// reader, and the name picks the set out of the file.
struct ReferenceCase {
    const char* file;
    bool twoLine;
    const char* name;
    Site site;
    std::vector<Reference> states;
};

// Made by tests/orbit/reference_orbit.py, a separate Python evaluation that
// reads the element lines itself and converts instants with Python's own
// calendar.
const ReferenceCase kReferenceCases[] = {
    {"tle-amateur-2024.txt",
     true,
     "OSCAR 7",
     {33.08, -97.15, 206},
     {
         {1733140800,
          {216.8922368655, -82.8732223351, 14113.2752413711, 0.6858272670, -43.1269632472, 93.4432744838,
           1456.0699502441, -0.0000000000},
          137},
         {1733144280,
          {338.0923180674, 47.0070979500, 1839.2734271351, -2.9200407104, 41.4219997215, -101.7299667804,
           1437.3216942428, 0.0000000000},
          11},
         {1733164630,
          {321.7493251698, -18.2159024744, 6956.3577828887, 3.3682706616, 57.9295923013, -177.5038394916,
           1436.9965602028, -0.0000000000},
          255},
         {1733207400,
          {106.8594466081, -37.9723405023, 9909.0066530369, 1.4444845917, -13.0378043392, -18.3307105513,
           1443.7143020339, -0.0000000000},
          51},
         {1733356800,
          {342.3864244827, -6.2003044563, 5291.2074892416, 5.8000248465, 70.0885252895, -133.8648691359,
           1439.6657818255, -0.0000000000},
          225},
     }},
    {"tle-amateur-2024.txt",
     true,
     "PHASE 3B",
     {52.37, 4.89, 1999},
     {
         {1733083200,
          {68.5378528690, -25.8597862868, 33922.3396637233, -1.6193420740, 0.2356070864, 121.0855455257,
           25282.7282097015, 0.0000000000},
          200},
         {1733109300,
          {237.4819352813, 39.4960852183, 36410.4509167096, 0.6762221458, 20.3074556905, -33.4052209277,
           34385.8585900277, -0.0000000000},
          104},
         {1733313600,
          {9.2125568650, -21.9534269049, 37294.5276922896, 1.4634995471, 24.7805522970, 174.9656641880,
           29012.2481909527, -0.0000000000},
          70},
     }},
    {"keps-verbose-1986.txt",
     false,
     "oscar-10",
     {-33.9, 151.2, 40},
     {
         {524556000,
          {159.2157399077, -37.2833761154, 42640.1156334996, 0.9148797097, -23.2908473193, -48.3885753372,
           32716.2611001572, -444.9667539986},
          90},
         {524620800,
          {324.8811220478, 20.8427320959, 17715.4325185433, -2.5524676509, 11.5780860920, 123.4259571459,
           14485.4744300704, 1241.4345112218},
          229},
     }},
};

void expectRelative(double actual, double expected, const char* what, std::int32_t time)
{
    // A millionth of the expected value, so a range of 14113 may be off by about 0.014. The lower
    // bound is needed where the expected value is zero, as with the Doppler of the two-line sets,
    // which carry no beacon.
    double tolerance = std::max(std::fabs(expected) * 1e-6, 1e-9);
    EXPECT_NEAR(actual, expected, tolerance) << what << " at " << time;
}

TEST(OrbitModel, MatchesIndependentlyWorkedNumbersForRealSatellites)
{
    for (const ReferenceCase& c : kReferenceCases) {
        KepTable table;
        if (c.twoLine)
            readTwoLineFile(table, dataFile(c.file), 0);
        else
            readVerboseFile(table, dataFile(c.file), 0);
        int index = findKepSet(table, c.name);
        // Has to stop the test here, because a negative index would be used on the table in the
        // next step.
        ASSERT_GE(index, 0) << c.name;
        SatelliteOrbit orbit(table.sets[static_cast<std::size_t>(index)], c.site);
        for (const Reference& r : c.states) {
            SatState s = orbit.stateAt(console::dayNumberAt(r.time));
            const double actual[8] = {s.azimuth,     s.elevation,    s.range,    s.rangeRate,
                                      s.subLatitude, s.subLongitude, s.altitude, s.doppler};
            const char* names[8] = {"azimuth",     "elevation",    "range",    "rangeRate",
                                    "subLatitude", "subLongitude", "altitude", "doppler"};
            for (int i = 0; i < 8; ++i) expectRelative(actual[i], r.values[i], names[i], r.time);
            // The phase is a whole number, so it is compared exactly and not within a tolerance.
            EXPECT_EQ(s.phase, r.phase) << r.time;
        }
    }
}

TEST(OrbitModel, BeaconGivesDopplerAndReceivedFrequencyAndNoBeaconGivesZero)
{
    KepTable table;
    ASSERT_EQ(readVerboseFile(table, dataFile("keps-verbose-1986.txt"), 0), 12);
    Site sydney{-33.9, 151.2, 40};
    SatelliteOrbit orbit(table.sets[1], sydney);
    // The same instant and station as the second oscar-10 state above, with the satellite coming
    // closer. A falling range raises the frequency: 145809000 * 2.55247 / 299792.5 is about 1241
    // Hz.
    SatState withBeacon = orbit.stateAt(console::dayNumberAt(524620800));
    std::int32_t beaconHz = orbit.constants().beaconHz;
    EXPECT_NEAR(beaconHz, 145809000, 1);
    // The sum is cut to whole hertz, not rounded, so the test has to cast in the same way.
    EXPECT_EQ(withBeacon.receivedHz, static_cast<std::int32_t>(beaconHz + withBeacon.doppler));
    EXPECT_NEAR(withBeacon.doppler, -beaconHz * withBeacon.rangeRate / 299792.5, 1e-6);

    // Without a beacon both frequencies have to be zero, while the range rate is still worked out.
    table.sets[1].beaconMHz = 0;
    SatState without = SatelliteOrbit(table.sets[1], sydney).stateAt(console::dayNumberAt(524620800));
    EXPECT_EQ(without.doppler, 0.0);
    EXPECT_EQ(without.receivedHz, 0);
    EXPECT_NE(without.rangeRate, 0.0);
}

// The common starting set, from which tests change single elements. Its eccentricity is left at
// the default, which the circular orbit test needs to be zero, and its epoch is noon on 2 December
// 2024.
KepSet circularSet()
{
    KepSet set;
    set.name = "circle";
    set.catalogNumber = "99999";
    set.epoch = 24337.5;
    set.inclination = 51.6;
    set.raan = 10;
    set.argPerigee = 30;
    set.meanAnomaly = 0;
    set.meanMotion = 15.5;
    return set;
}

TEST(OrbitModel, CircularOrbitKeepsItsRadiusAndPhaseFollowsTheMeanAnomaly)
{
    KepSet set = circularSet();
    Site site;
    double t0 = epochDayNumber(set.epoch);
    SatelliteOrbit orbit(set, site);
    for (double minutes : {0.0, 12.0, 24.5, 47.0, 80.0}) {
        SatState s = orbit.stateAt(t0 + minutes / 1440);
        // On a circle the height above the equatorial radius is the same at each instant, so one
        // axis taken at the epoch serves for all of them.
        EXPECT_NEAR(s.altitude, orbit.motionAt(t0).semiMajorAxis - kEquatorialRadius, 1e-6) << minutes;
        // The mean anomaly is 0 at the epoch, so the phase is the fraction of a revolution since
        // then in 256ths, rounded. After 12 minutes that is 15.5 * 12 / 1440 = 0.129 revolutions,
        // or 33.07, which gives phase 33.
        double revolutions = 15.5 * minutes / 1440;
        EXPECT_EQ(s.phase, static_cast<int>(std::floor((revolutions - std::floor(revolutions)) * 256 + 0.5)))
            << minutes;
    }
}

TEST(OrbitModel, SemiMajorAxisAndRatesOfARealSet)
{
    KepSet set = circularSet();
    set.meanMotion = 12.53683294;  // AO-7
    set.eccentricity = 0.0012355;
    set.inclination = 101.9895;
    OrbitMotion m = SatelliteOrbit(set, Site{}).motionAt(epochDayNumber(set.epoch));
    EXPECT_NEAR(m.semiMajorAxis, 7830.0, 15.0);  // about 1450 km up
    EXPECT_GT(m.raanRate, 0.0);                  // retrograde orbit: the node moves east
    // The set counts revolutions per day and the model radians per day, hence the factor of 2 pi.
    // Exact equality holds only while both sides multiply in the same order.
    EXPECT_EQ(m.meanMotion, 12.53683294 * 2 * kPi);
}

TEST(OrbitModel, StationHeightCountsInWholeKilometres)
{
    KepSet set = circularSet();
    double t = epochDayNumber(set.epoch) + 0.1;
    // Builds a new orbit for each height at one fixed instant, so that nothing but the height can
    // change the range.
    auto rangeAt = [&](std::int32_t metres) {
        return SatelliteOrbit(set, Site{33.08, -97.15, metres}).stateAt(t).range;
    };
    EXPECT_EQ(SatelliteOrbit(set, Site{33.08, -97.15, 999}).constants().heightKm, 0.0);
    EXPECT_EQ(SatelliteOrbit(set, Site{33.08, -97.15, 1999}).constants().heightKm, 1.0);
    // Metres are divided down to whole kilometres, so 999 m counts as sea level and the first
    // difference comes at 1000 m.
    EXPECT_EQ(rangeAt(999), rangeAt(0));
    EXPECT_NE(rangeAt(1000), rangeAt(999));
}

TEST(OrbitModel, AzimuthFromSouthAndEastComponents)
{
    // Azimuth runs clockwise from north, and the first component points south, so north is
    // negative there: south 1 and east 1 give 135. Straight overhead has no direction and is given
    // as 0.
    struct Case {
        const char* label;
        double south, east, azimuth;
    } cases[] = {
        {"due south", 5, 0, 180}, {"due north", -5, 0, 0},    {"south-east", 1, 1, 135},    {"north-west", -1, -1, 315},
        {"zenith", 0, 0, 0},      {"exactly east", 0, 3, 90}, {"exactly west", 0, -3, 270},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(topocentricAzimuth(c.south, c.east), c.azimuth, 1e-8) << c.label;  // the stored pi is short
    // The angle lies only about 0.00006 degrees west of north. It has to come out just below 360,
    // neither negative nor rounded up to 360 itself.
    double justWestOfNorth = topocentricAzimuth(-1000, -1e-3);
    EXPECT_LT(justWestOfNorth, 360.0);
    EXPECT_GT(justWestOfNorth, 359.99);
}

// Bit for bit, or both without a position.
void expectSameState(const SatState& a, const SatState& b, const std::string& where)
{
    // A failed ASSERT leaves only this helper, so the calling loop goes on to its next instant.
    ASSERT_EQ(stateFinite(a), stateFinite(b)) << where;
    // Two states without a position count as equal. Comparing their numbers would fail, since NaN
    // is not equal even to itself.
    if (!stateFinite(a)) return;
    EXPECT_EQ(a.range, b.range) << where;
    EXPECT_EQ(a.rangeRate, b.rangeRate) << where;
    EXPECT_EQ(a.elevation, b.elevation) << where;
    EXPECT_EQ(a.azimuth, b.azimuth) << where;
    EXPECT_EQ(a.subLongitude, b.subLongitude) << where;
    EXPECT_EQ(a.phase, b.phase) << where;
}

// A state is the model's at its instant, whatever was asked before: sets
// asked in turn (two sharing a catalogue number), instants forward and
// backward, and a set whose period is ten million days and whose mean motion
// drifts by many times its own value, where constants kept from another
// instant put the satellite anywhere.
TEST(OrbitModel, StateIsTheSameInWhateverOrderInstantsAreAsked)
{
    KepSet low = circularSet();
    KepSet high = circularSet();
    high.meanMotion = 2.06;
    high.eccentricity = 0.6;
    // Sharing the catalogue number would expose any results kept under that number alone.
    high.catalogNumber = low.catalogNumber;
    KepSet odd = circularSet();
    odd.meanMotion = 1e-7;
    odd.decayRate = 1e-7;
    Site site;
    double t0 = epochDayNumber(low.epoch);
    std::vector<double> instants;
    // The steps run from half an hour to 30 days, and the last instant lies 3 days before the
    // epoch, so the order is not simply rising.
    for (double hours : {0.0, 0.5, 12.0, 13.0, 14.0, 48.0, 24.0 * 30, -24.0 * 3}) instants.push_back(t0 + hours / 24);
    for (const KepSet* set : {&low, &high, &odd}) {
        SatelliteOrbit shared(*set, site);
        std::vector<SatState> forward, backward;
        for (double t : instants) forward.push_back(shared.stateAt(t));
        // Asks the same object again from the last instant to the first. With 8 instants,
        // backward[0] therefore belongs to instants[7], which is why the comparison counts its
        // index down.
        for (auto t = instants.rbegin(); t != instants.rend(); ++t) backward.push_back(shared.stateAt(*t));
        for (std::size_t i = 0; i < instants.size(); ++i) {
            std::string where = set->name + " " + std::to_string(set->meanMotion) + " at hour " +
                                std::to_string((instants[i] - t0) * 24);
            expectSameState(forward[i], backward[instants.size() - 1 - i], where);
            // An orbit built for this one instant has no earlier requests behind it, so it shows
            // what the state should be on its own.
            expectSameState(forward[i], SatelliteOrbit(*set, site).stateAt(instants[i]), where);
        }
    }
    // Neither set's state leaks into the other's.
    SatelliteOrbit a(low, site), b(high, site);
    EXPECT_NE(a.stateAt(t0).range, b.stateAt(t0).range);
}

// Sets no orbit has (eccentricity 1 or more, no or a negative mean motion,
// a missing element), some with an absurd beacon: the model returns (its
// iterations are capped), calls none of them usable and gives no position.
TEST(OrbitModel, GarbageSetsAreUnusableAndGiveNoPosition)
{
    // Each pair is eccentricity and mean motion. The first two cover an open orbit and the border
    // case of exactly 1, and NAN stands for the missing element.
    const double garbage[][2] = {{1.5, 14.0}, {1.0, 14.0}, {0.1, 0.0}, {0.1, -3.0}, {NAN, 14.0}};
    for (const auto& elements : garbage) {
        KepSet set = circularSet();
        set.eccentricity = elements[0];
        set.meanMotion = elements[1];
        // 1e12 MHz is 1e18 Hz, far more than a 32-bit count of hertz can hold, and building the
        // orbit has to get past it.
        set.beaconMHz = 1e12;
        std::string what = "e " + std::to_string(elements[0]) + ", n " + std::to_string(elements[1]);
        EXPECT_FALSE(orbitUsable(set)) << what;
        SatelliteOrbit orbit(set, Site{});
        // Time since the epoch enters the sums as a factor that is zero at the epoch itself, so a
        // day later is tried as well.
        for (double days : {0.0, 1.0}) {
            double t = epochDayNumber(set.epoch) + days;
            EXPECT_FALSE(stateFinite(orbit.stateAt(t))) << what << " after " << days << " days";
            // The sky point is asked for separately and has to agree with the full state that
            // there is no position.
            EXPECT_FALSE(orbit.skyPointAt(t).finite) << what << " after " << days << " days";
        }
    }
}

TEST(HorizonElevation, InterpolatesBetweenTheEightDirections)
{
    // The eight entries stand 45 degrees apart, starting at north and going clockwise, and the
    // last one joins up with the first again.
    const std::array<std::int16_t, 8> mask{0, 10, 20, 30, 40, 30, 20, 10};
    const std::array<std::int16_t, 8> falling{10, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const std::array<std::int16_t, 8>& mask;
        int azimuth, expected;
    } cases[] = {
        {mask, 0, 0},    {mask, 45, 10}, {mask, 22, 4},   {mask, 180, 40},  {mask, 359, 0},   {mask, 360, 0},
        {mask, 315, 10}, {mask, 337, 5}, {falling, 1, 9}, {falling, 44, 0}, {falling, 45, 0}, {falling, 359, 9},
    };
    // The interpolated height is cut to whole degrees. At 22 the first mask gives 10 * 22 / 45 =
    // 4.9, so 4; at 1 the falling mask gives 10 - 10 / 45 = 9.8, so 9. Cutting only the slope's
    // share would give 10 there. An azimuth of 360 counts as 0.
    for (const Case& c : cases) EXPECT_EQ(horizonElevation(c.azimuth, c.mask), c.expected) << c.azimuth;
}

}  // namespace
}  // namespace quorvel::orbit
