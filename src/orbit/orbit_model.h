// Where a satellite is, seen from the station: a Keplerian ellipse whose mean
// motion drifts with the set's decay rate and whose node and perigee turn at
// the J2 secular rates, observed from a station on the reference ellipsoid.
// The constants below are the stored values the model was always run with.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "orbit/kep_set.h"

namespace quorvel::orbit {

inline constexpr double kPi = 3.1415926535;
inline constexpr double kTwoPi = 6.283185307;
inline constexpr double kDegreesToRadians = 0.017453292519444445;
inline constexpr double kRadiansToDegrees = 57.29577951471995;
inline constexpr double kSqrtGm = 54548481.1;               // K, km^1.5 per day
inline constexpr double kJ2Term = 65915.3446;               // C = 1.5 J2 R^2, km^2
inline constexpr double kSqrtGmJ2Term = 3595581929113.087;  // K C as stored
inline constexpr double kGmVelocity = 398600.0;             // km^3/s^2, for velocities
inline constexpr double kEquatorialRadius = 6378.16;        // km
inline constexpr double kEllipsoidE2 = 0.006694541854587637;
inline constexpr double kOneMinusE2 = 0.9933054581454124;
inline constexpr double kEarthRotation = 7.29211585501966e-05;  // radians per second
inline constexpr double kSpeedOfLight = 299792.5;               // km/s
inline constexpr double kConvergence = 1e-8;

// The Doppler shift, in Hz, of frequencyHz received from a satellite whose
// range changes at rangeRate km/s (negative: coming closer, shifted up).
inline double dopplerShift(double frequencyHz, double rangeRate) { return -(frequencyHz * rangeRate) / kSpeedOfLight; }

struct Site {
    double siteLatitude = 33.08;       // geodetic, degrees, north positive
    double siteLongitude = -97.15;     // degrees, east positive
    std::int32_t siteElevation = 206;  // metres above the ellipsoid
};

struct SatState {
    std::int16_t phase = 0;       // mean anomaly in 256ths of a revolution, rounded
    double elevation = 0;         // degrees, negative below the horizon
    double azimuth = 0;           // degrees from true north through east, 0 to 360 (0 at the zenith)
    double range = 0;             // km
    double rangeRate = 0;         // km/s, positive when the range grows
    double subLatitude = 0;       // geocentric, degrees
    double subLongitude = 0;      // degrees east
    double altitude = 0;          // km above a sphere of the equatorial radius
    double doppler = 0;           // Hz, shift of the beacon frequency; 0 without a beacon
    std::int32_t receivedHz = 0;  // beacon plus shift, truncated; 0 without a beacon
};

// Sine and cosine of one angle.
struct Turn {
    double sin = 0;
    double cos = 1;
};

// The derived constants of one element set at one instant (angles in
// radians, rates per day).
struct OrbitConstants {
    double epochDay = 0;  // t0, day number
    double inclination = 0;
    double raan = 0;
    double argPerigee = 0;
    double meanAnomaly = 0;
    double eccentricity = 0;
    double meanMotion = 0;     // n0, radians per day
    double motionRate = 0;     // ndot, radians per day squared
    double period = 0;         // days
    double semiMajorAxis = 0;  // km
    double raanRate = 0;       // radians per day
    double perigeeRate = 0;    // radians per day
    std::int32_t beaconHz = 0;
    double latitude = 0;   // station, radians
    double longitude = 0;  // station, radians
    double heightKm = 0;   // station, whole km

    // Worked out once here so that an evaluation does not repeat them; each
    // is the very expression an evaluation used to compute, so results stay.
    Turn inclinationTurn;          // of the inclination
    double shapeFactor = 1;        // sqrt(1 - e^2): the minor axis over the major
    double orbitSpeed = 0;         // km/s: sqrt(GM / (a (1 - e^2)))
    Turn latitudeTurn;             // of the station's latitude
    double stationEquatorial = 0;  // km: (N + h) cos(latitude), times cos and sin of the local sidereal time
    double stationPolar = 0;       // km: (N (1 - e^2) + h) sin(latitude)
    // Node and perigee at the instant the constants were computed, with their
    // sines and cosines: an evaluation near it turns these by the small
    // difference instead of taking new sines and cosines.
    double raanAtStart = 0;
    Turn raanTurnAtStart;
    double argPerigeeAtStart = 0;
    Turn argPerigeeTurnAtStart;
};

// The constants last computed, for the satellite evaluated last. The pass
// search evaluates one satellite many times in a row, so the
// semi-major-axis iteration runs at most once per period.
struct OrbitCache {
    bool valid = false;   // false until the first evaluation
    int tableIndex = -1;  // the set's KepTable index (-1 for a set outside a table)
    KepSet set;           // copy of the set the constants belong to
    Site site;
    double computedAt = 0;  // day number the constants were computed for
    OrbitConstants constants;
    // The sidereal angle at 0h of the whole day number siderealDay, in
    // turns (the part that changes only once a day); NaN: none yet.
    double siderealDay = std::numeric_limits<double>::quiet_NaN();
    double siderealTurnsAtDayStart = 0;
};

OrbitConstants initOrbit(const KepSet& set, const Site& site, double dayNumber);

// True when the model can follow the set: every element finite, a mean
// motion above 0, an eccentricity from 0 to below 1, and a finite state at
// its epoch. Any other set (checksums may well be valid) is kept out of
// every pass search, shows no position, and never steers a rotor or goes
// to a driver: every such use asks this first.
bool orbitUsable(const KepSet& set);

// True when every value of the state is finite. A usable set can still
// leave the model's range later (a decay rate that stops the satellite):
// such a sample counts as no position.
bool stateFinite(const SatState& state);

// Re-initialises the cache when another set (table index, catalogue number or
// elements), another station, or an instant more than one period after the
// last initialisation comes in.
SatState computeSatState(OrbitCache& cache, const KepSet& set, int tableIndex, const Site& site, double dayNumber);

// fmod(angle, kTwoPi) to the last bit, without fmod's cost for the few
// turns a sidereal angle spans.
double reducedTurn(double angle);

// Azimuth in degrees, 0 to 360, from the topocentric south and east
// components; 0 at the zenith (both 0).
double topocentricAzimuth(double south, double east);

// What the pass search needs of a state at each sample: the elevation, the
// topocentric components the azimuth comes from, and whether the full state
// would be finite, all exactly as computeSatState has them (same arithmetic,
// same bits) without the sub-point, phase and Doppler.
struct SkyPoint {
    double elevation = 0;  // degrees, as SatState::elevation
    double south = 0;      // km, topocentric
    double east = 0;       // km, topocentric
    bool finite = false;   // stateFinite of computeSatState's state
    double azimuth() const { return topocentricAzimuth(south, east); }
};

// The sky point of computeSatState's state (the same cache rules).
SkyPoint computeSkyPoint(OrbitCache& cache, const KepSet& set, int tableIndex, const Site& site, double dayNumber);

// Minimum elevation, whole degrees, at an azimuth (whole degrees) from the
// 8-value mask for 0, 45, ... 315 degrees, interpolated linearly.
std::int16_t horizonElevation(int azimuth, const std::array<std::int16_t, 8>& mask);

// True when all 8 mask values are equal.
bool maskIsFlat(const std::array<std::int16_t, 8>& mask);
// The mask's elevation at an azimuth in degrees (truncated to whole
// degrees): mask[0] when flat is set (from maskIsFlat, worked out once per
// search or drawing), else horizonElevation.
int maskElevation(const std::array<std::int16_t, 8>& mask, bool flat, double azimuth);

}  // namespace quorvel::orbit
