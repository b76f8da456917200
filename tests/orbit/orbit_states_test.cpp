// The model's whole state, recorded to full precision for real sets of every
// kind of orbit (low, highly eccentric, geostationary, fast decaying, with a
// beacon) at instants around and well after their epochs, must come out again:
// a faster model has to give the same numbers, not merely close ones.
//
// tests/data/orbit-states.txt was written by this test with
// QUORVEL_WRITE_ORBIT_STATES=<path> set; write it again only when the model's
// results are meant to change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orbit/day_number.h"
#include "orbit/orbit_model.h"
#include "station/element_files.h"

#include "support/test_data.h"

namespace quorvel::orbit {
namespace {

struct RecordedSet {
    const char* file;
    const char* name;
    Site site;
};

const RecordedSet kRecordedSets[] = {
    {"tle-amateur-2024.txt", "OSCAR 7", {33.08, -97.15, 206}},        // low, near circular
    {"tle-amateur-2024.txt", "PHASE 3B", {52.37, 4.89, 1999}},        // e 0.6
    {"tle-amateur-2024.txt", "ES'HAIL 2", {25.3, 51.5, 10}},          // geostationary
    {"tle-amateur-2024.txt", "XW-2C", {-33.9, 151.2, 40}},            // low, decaying
    {"tle-amateur-2001.txt", "AO-40", {64.8, -147.7, 136}},           // e 0.81
    {"tle-amateur-2001.txt", "ISS", {0.0, 0.0, 0}},                   // low, decaying, station on the equator
    {"tle-amsat-bulletin-2026.txt", "ISAT", {-77.85, 166.67, 3000}},  // decay rate 0.11 rev/day^2
    {"tle-amsat-bulletin-2026.txt", "QO-100", {40.4, -3.7, 667}},     // geostationary, e 0.0001
    {"tle-amateur-1994.txt", "AO-13", {89.9, 179.9, 5}},              // e 0.72, station near the pole
    {"keps-verbose-1986.txt", "oscar-10", {-33.9, 151.2, 40}},        // beacon 145.809 MHz
    {"keps-verbose-1986.txt", "mir", {55.75, 37.62, 150}},            // beacon, low
};

// Days from the epoch: before it, at it, within a period of an instant
// already asked for, and weeks after it. Each state is the model's at that
// instant alone, whatever was asked before.
const double kDaysFromEpoch[] = {0, -3, -3 + 1.0 / 1440, 0.01, 0.25, 0.5, 1, 1 + 15.0 / 86400, 7, 14.3, 35.7};

struct Recorded {
    std::string file, name;
    Site site;
    double day = 0;
    SatState state;
};

bool loadSet(KepTable& table, const std::string& file, const std::string& name, KepSet& set, int& index)
{
    std::string dosName = testing::testDataDosName(file.c_str());
    if (file.find("verbose") != std::string::npos)
        readVerboseFile(table, dosName, 0);
    else
        readTwoLineFile(table, dosName, 0);
    index = findKepSet(table, name);
    if (index < 0) return false;
    set = table.sets[static_cast<std::size_t>(index)];
    return true;
}

std::string stateLine(const Recorded& r)
{
    const SatState& s = r.state;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "%s\t%s\t%.17g\t%.17g\t%d\t%.17g\t%d\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%d",
                  r.file.c_str(), r.name.c_str(), r.site.siteLatitude, r.site.siteLongitude, r.site.siteElevation,
                  r.day, s.phase, s.elevation, s.azimuth, s.range, s.rangeRate, s.subLatitude, s.subLongitude,
                  s.altitude, s.doppler, s.receivedHz);
    return text;
}

bool parseLine(const std::string& line, Recorded& r)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (fields.size() != 16) return false;
    auto number = [&](int i) { return std::strtod(fields[static_cast<std::size_t>(i)].c_str(), nullptr); };
    r.file = fields[0];
    r.name = fields[1];
    r.site = {number(2), number(3), std::atoi(fields[4].c_str())};
    r.day = number(5);
    SatState& s = r.state;
    s.phase = static_cast<std::int16_t>(std::atoi(fields[6].c_str()));
    s.elevation = number(7);
    s.azimuth = number(8);
    s.range = number(9);
    s.rangeRate = number(10);
    s.subLatitude = number(11);
    s.subLongitude = number(12);
    s.altitude = number(13);
    s.doppler = number(14);
    s.receivedHz = std::atoi(fields[15].c_str());
    return true;
}

std::vector<Recorded> computeAll()
{
    std::vector<Recorded> all;
    for (const RecordedSet& rs : kRecordedSets) {
        KepTable table;
        KepSet set;
        int index = -1;
        EXPECT_TRUE(loadSet(table, rs.file, rs.name, set, index)) << rs.name;
        if (index < 0) continue;
        SatelliteOrbit orbit(set, rs.site);
        for (double days : kDaysFromEpoch) {
            Recorded r{rs.file, rs.name, rs.site, epochDayNumber(set.epoch) + days, {}};
            r.state = orbit.stateAt(r.day);
            all.push_back(r);
        }
    }
    return all;
}

// Within 1e-9 of the recorded value, relative (absolute near 0); angles
// that wrap are compared modulo 360 degrees.
void expectSame(double actual, double expected, bool wraps, const char* what, const std::string& where)
{
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " " << where;
        return;
    }
    double difference = std::fabs(actual - expected);
    if (wraps) difference = std::min(difference, std::fabs(difference - 360));
    EXPECT_LE(difference, std::max(std::fabs(expected) * 1e-9, 1e-9))
        << what << " " << where << ": " << actual << " recorded " << expected;
}

TEST(OrbitModel, ReproducesRecordedStatesOfRealSets)
{
    std::string fixture = std::string(QUORVEL_TEST_DATA) + "/orbit-states.txt";
    if (const char* path = std::getenv("QUORVEL_WRITE_ORBIT_STATES")) {
        std::ofstream out(path);
        out << "# file\tname\tlatitude\tlongitude\televation\tday number\tphase\televation\tazimuth\trange"
               "\trange rate\tsub-latitude\tsub-longitude\taltitude\tdoppler\treceived Hz\n";
        for (const Recorded& r : computeAll()) out << stateLine(r) << '\n';
        return;
    }
    std::ifstream in(fixture);
    ASSERT_TRUE(in) << fixture;
    std::vector<Recorded> recorded;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        Recorded r;
        ASSERT_TRUE(parseLine(line, r)) << line;
        recorded.push_back(r);
    }
    std::vector<Recorded> now = computeAll();
    ASSERT_EQ(now.size(), recorded.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Recorded& want = recorded[i];
        const Recorded& got = now[i];
        ASSERT_EQ(got.name, want.name);
        ASSERT_EQ(got.day, want.day) << want.name;
        std::string where = want.name + " at day " + std::to_string(want.day);
        const SatState& a = got.state;
        const SatState& e = want.state;
        EXPECT_EQ(a.phase, e.phase) << where;
        EXPECT_EQ(a.receivedHz, e.receivedHz) << where;
        expectSame(a.elevation, e.elevation, false, "elevation", where);
        expectSame(a.azimuth, e.azimuth, true, "azimuth", where);
        expectSame(a.range, e.range, false, "range", where);
        expectSame(a.rangeRate, e.rangeRate, false, "rangeRate", where);
        expectSame(a.subLatitude, e.subLatitude, false, "subLatitude", where);
        expectSame(a.subLongitude, e.subLongitude, true, "subLongitude", where);
        expectSame(a.altitude, e.altitude, false, "altitude", where);
        expectSame(a.doppler, e.doppler, false, "doppler", where);
    }
}

// The pass search samples sky points: their elevation and azimuth must be
// the full state's to the last bit and their finite flag stateFinite's, so
// that every crossing is found where the full state would find it. Each
// real set is sampled densely over a month, and a set whose decay stops it
// leaves the model's range.
TEST(OrbitModel, SkyPointIsTheFullStatesElevationAndAzimuthBitForBit)
{
    std::vector<std::pair<KepSet, Site>> sets;
    for (const RecordedSet& rs : kRecordedSets) {
        KepTable table;
        KepSet set;
        int index = -1;
        ASSERT_TRUE(loadSet(table, rs.file, rs.name, set, index)) << rs.name;
        sets.push_back({set, rs.site});
    }
    KepSet stopping = sets[0].first;
    stopping.decayRate = -1;  // revolutions per day squared: the mean motion reaches 0 after about 12 days
    sets.push_back({stopping, sets[0].second});
    int notFinite = 0;
    for (const auto& [set, site] : sets) {
        SatelliteOrbit orbit(set, site);
        double epoch = epochDayNumber(set.epoch);
        for (double day = epoch - 1; day < epoch + 30; day += 0.0043) {
            SatState state = orbit.stateAt(day);
            SkyPoint point = orbit.skyPointAt(day);
            ASSERT_EQ(point.finite, stateFinite(state)) << set.name << " at day " << day;
            notFinite += point.finite ? 0 : 1;
            if (!point.finite) continue;
            ASSERT_EQ(point.elevation, state.elevation) << std::hexfloat << set.name << " at day " << day;
            ASSERT_EQ(point.azimuth(), state.azimuth) << std::hexfloat << set.name << " at day " << day;
        }
    }
    EXPECT_GT(notFinite, 0);
}

// The model's reduction of an angle to one turn gives fmod's result to the
// last bit (sign of zero included) on both sides of every turn boundary it
// handles itself, and beyond them, where fmod does the work.
TEST(OrbitModel, ReducedTurnIsFmodToTheLastBit)
{
    std::vector<double> angles = {0.0,
                                  1e-300,
                                  3.0,
                                  100.0,
                                  1e6,
                                  5e15,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (double turns : {1.0, 2.0, 3.0, 4.0}) {
        double boundary = turns * kTwoPi;
        for (double near : {boundary, std::nextafter(boundary, 0.0), std::nextafter(boundary, 100.0)})
            angles.push_back(near);
    }
    for (int i = 0; i < 4000; ++i) angles.push_back(i * 0.0063 + i * 1e-13);  // 0 to 25.2, off every grid
    // Thousands to millions of turns (a mean anomaly weeks to centuries
    // after its epoch), on and beside whole turns, up to where fmod takes over.
    for (double turns : {5.0, 1234.0, 98765.0, 4194303.0, 16777215.0, 16777216.0, 16777217.0}) {
        double boundary = turns * kTwoPi;
        for (double near : {boundary, std::nextafter(boundary, 0.0), std::nextafter(boundary, 1e300), boundary + 0.5,
                            boundary - 1e-9})
            angles.push_back(near);
    }
    for (int i = 1; i < 4000; ++i) angles.push_back(i * 2718.2818284 + i * 1e-7);
    for (double angle : angles) {
        for (double value : {angle, -angle}) {
            double want = std::fmod(value, kTwoPi);
            double got = reducedTurn(value);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << value;
                continue;
            }
            EXPECT_EQ(got, want) << std::hexfloat << value;
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << value;
        }
    }
}

}  // namespace
}  // namespace quorvel::orbit
