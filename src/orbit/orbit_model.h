// Where a satellite is, seen from the station: a Keplerian ellipse whose mean
// motion drifts with the set's decay rate and whose node and perigee turn at
// the J2 secular rates, observed from a station on the reference ellipsoid.
// The constants below are the stored values the model was always run with.
#pragma once

#include <array>
#include <cstdint>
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

// What an evaluation needs of one element set and one station, worked out
// once from them (angles in radians, rates per day).
struct OrbitConstants {
    double epochDay = 0;  // t0, day number
    double inclination = 0;
    double raan = 0;
    double argPerigee = 0;
    double meanAnomaly = 0;
    double eccentricity = 0;
    double meanMotion = 0;  // n0, radians per day
    double motionRate = 0;  // ndot, radians per day squared
    std::int32_t beaconHz = 0;
    double latitude = 0;   // station, radians
    double longitude = 0;  // station, radians
    double heightKm = 0;   // station, whole km

    Turn inclinationTurn;          // of the inclination
    double shapeFactor = 1;        // sqrt(1 - e^2): the minor axis over the major
    Turn latitudeTurn;             // of the station's latitude
    double stationEquatorial = 0;  // km: (N + h) cos(latitude), times cos and sin of the local sidereal time
    double stationPolar = 0;       // km: (N (1 - e^2) + h) sin(latitude)

    // The semi-major axis solves the J2-corrected Kepler relation for the
    // mean motion of the instant, which drifts with the decay rate. While the
    // drift stays within seriesReach of n0 the axis, the orbit speed and the
    // node and perigee angles are power series in the days from the epoch,
    // good to the last bits; farther out the relation is solved anew.
    double seriesReach = 0;                 // radians per day; negative: never
    std::array<double, 5> axisSeries{};     // km
    std::array<double, 5> speedSeries{};    // km/s
    std::array<double, 5> raanSeries{};     // radians per day: raan + dt (r0 + dt (r1 + ...))
    std::array<double, 5> perigeeSeries{};  // radians per day, as raanSeries
};

// The motion of the instant: the mean motion drifts with the decay rate, and
// with it the semi-major axis and the J2 turning of node and perigee.
struct OrbitMotion {
    double meanMotion = 0;     // n, radians per day
    double semiMajorAxis = 0;  // km
    double raanRate = 0;       // radians per day
    double perigeeRate = 0;    // radians per day
    double orbitSpeed = 0;     // km/s: sqrt(GM / (a (1 - e^2)))
};

struct SkyPoint;

// One element set's orbit seen from one station: built once from the set
// and the site (its constants worked out here), then evaluated at any
// instant by a const call. The state at an instant depends on nothing asked
// before it; copies and concurrent evaluations are independent.
class SatelliteOrbit {
public:
    SatelliteOrbit(const KepSet& set, const Site& site);

    // The full state at a day number.
    SatState stateAt(double dayNumber) const;
    // What the pass search samples: the state's elevation and azimuth
    // components, bit for bit, without the sub-point, phase and Doppler.
    SkyPoint skyPointAt(double dayNumber) const;

    OrbitMotion motionAt(double dayNumber) const;
    const OrbitConstants& constants() const { return c_; }

private:
    OrbitConstants c_;
};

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

// fmod(angle, kTwoPi) to the last bit, without fmod's cost below 2^24
// turns (the mean anomaly of a set runs to thousands within a year).
double reducedTurn(double angle);

// Azimuth in degrees, 0 to 360, from the topocentric south and east
// components; 0 at the zenith (both 0).
double topocentricAzimuth(double south, double east);

// What the pass search needs of a state at each sample: the elevation, the
// topocentric components the azimuth comes from, and whether the full state
// would be finite, all exactly as stateAt has them (same arithmetic, same
// bits).
struct SkyPoint {
    double elevation = 0;  // degrees, as SatState::elevation
    double south = 0;      // km, topocentric
    double east = 0;       // km, topocentric
    bool finite = false;   // stateFinite of stateAt's state
    double azimuth() const { return topocentricAzimuth(south, east); }
};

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
