// The orbit and observer model; see orbit_model.h.
#include "orbit/orbit_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "orbit/day_number.h"
#include "orbit/whole_number.h"

namespace quorvel::orbit {

namespace {

// Both iterations converge in a handful of steps for any real orbit; the cap
// only stops a garbage set (eccentricity 1 or more, zero mean motion) from
// iterating on NaN for ever.
constexpr int kMaxIterations = 100;

// atan(num / den) in degrees for den >= 0, +-90 when den is 0.
double angleAbove(double num, double den)
{
    if (den == 0) return num < 0 ? -90.0 : 90.0;
    return std::atan(num / den) * kRadiansToDegrees;
}

double square(double x) { return x * x; }

double semiMajorAxis(double n, double inclination, double e)
{
    double s = (1 - 1.5 * square(std::sin(inclination))) / std::pow(1 - e * e, 1.5);
    double a = std::pow(kSqrtGm / n, 2.0 / 3.0);
    for (int i = 0; i < kMaxIterations; ++i) {
        double f = kSqrtGm * (1 + kJ2Term * s / (a * a)) / std::pow(a, 1.5);
        double d = n - f;
        a = a + d / (-1.5 * f / a - kSqrtGmJ2Term * s / std::pow(a, 4.5));
        if (std::fabs(d) <= kConvergence) break;
    }
    return a;
}

double eccentricAnomaly(double m, double e)
{
    double ea = m + e * std::sin(m) * (1 + e * std::cos(m));
    for (int i = 0; i < kMaxIterations; ++i) {
        double d = m - (ea - e * std::sin(ea));
        ea = ea + d / (1 - e * std::cos(ea));
        if (std::fabs(d) <= kConvergence) break;
    }
    return ea;
}

bool sameElements(const KepSet& a, const KepSet& b)
{
    return a.catalogNumber == b.catalogNumber && a.epoch == b.epoch && a.inclination == b.inclination &&
           a.raan == b.raan && a.eccentricity == b.eccentricity && a.argPerigee == b.argPerigee &&
           a.meanAnomaly == b.meanAnomaly && a.meanMotion == b.meanMotion && a.decayRate == b.decayRate &&
           a.beaconMHz == b.beaconMHz;
}

bool sameSite(const Site& a, const Site& b)
{
    return a.siteLatitude == b.siteLatitude && a.siteLongitude == b.siteLongitude &&
           a.siteElevation == b.siteElevation;
}

bool cacheHolds(const OrbitCache& cache, const KepSet& set, int tableIndex, const Site& site, double t)
{
    return cache.valid && cache.tableIndex == tableIndex && sameElements(cache.set, set) &&
           sameSite(cache.site, site) && !(t - cache.computedAt > cache.constants.period);
}

struct Vector {
    double x, y, z;
};

double dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double greenwichSiderealAngle(double t)
{
    double whole = std::floor(t);
    double centuries = (whole - 0.5) / 36525;
    double g = (centuries * (0.00038708 * centuries + 36000.7689) + 99.6909833) / 360;
    return kTwoPi * ((g - std::floor(g)) + (t - whole) * 1.00273790934);
}

}  // namespace

OrbitConstants initOrbit(const KepSet& set, const Site& site, double t)
{
    OrbitConstants c;
    c.epochDay = epochDayNumber(set.epoch);
    c.inclination = set.inclination * kDegreesToRadians;
    c.raan = set.raan * kDegreesToRadians;
    c.argPerigee = set.argPerigee * kDegreesToRadians;
    c.meanAnomaly = set.meanAnomaly * kDegreesToRadians;
    c.eccentricity = set.eccentricity;
    c.beaconHz = truncatedTo<std::int32_t>(set.beaconMHz * 1000000);
    c.latitude = site.siteLatitude * kDegreesToRadians;
    c.longitude = std::fmod(site.siteLongitude * kDegreesToRadians, kTwoPi);
    c.heightKm = site.siteElevation / 1000;  // whole km: 999 m is 0 km
    c.meanMotion = set.meanMotion * 2 * kPi;
    c.period = 1 / set.meanMotion;
    c.motionRate = set.decayRate * 2 * kPi;
    double n = c.motionRate * (t - c.epochDay) + c.meanMotion;
    double e2 = c.eccentricity * c.eccentricity;
    c.semiMajorAxis = semiMajorAxis(n, c.inclination, c.eccentricity);
    double k = kJ2Term * n / (square(c.semiMajorAxis) * square(1 - e2));
    double sin2i = square(std::sin(c.inclination));
    c.raanRate = -k * std::cos(c.inclination);
    c.perigeeRate = k * (2 - 2.5 * sin2i);
    return c;
}

bool stateFinite(const SatState& state)
{
    return std::isfinite(state.elevation) && std::isfinite(state.azimuth) && std::isfinite(state.range) &&
           std::isfinite(state.rangeRate) && std::isfinite(state.subLatitude) && std::isfinite(state.subLongitude) &&
           std::isfinite(state.altitude) && std::isfinite(state.doppler);
}

bool orbitUsable(const KepSet& set)
{
    for (double value : {set.epoch, set.inclination, set.raan, set.eccentricity, set.argPerigee, set.meanAnomaly,
                         set.meanMotion, set.decayRate, set.beaconMHz})
        if (!std::isfinite(value)) return false;
    if (!(set.meanMotion > 0) || !(set.eccentricity >= 0 && set.eccentricity < 1)) return false;
    OrbitCache probe;
    return stateFinite(computeSatState(probe, set, -1, Site {}, epochDayNumber(set.epoch)));
}

SatState computeSatState(OrbitCache& cache, const KepSet& set, int tableIndex, const Site& site, double t)
{
    if (!cacheHolds(cache, set, tableIndex, site, t)) {
        cache.constants = initOrbit(set, site, t);
        cache.set = set;
        cache.site = site;
        cache.tableIndex = tableIndex;
        cache.computedAt = t;
        cache.valid = true;
    }
    const OrbitConstants& c = cache.constants;
    const double e = c.eccentricity;
    SatState state;

    double dt = t - c.epochDay;
    double n = c.motionRate * dt + c.meanMotion;
    double raan = c.raan + c.raanRate * dt;
    double argp = c.argPerigee + c.perigeeRate * dt;
    double m = std::fmod(c.meanAnomaly + n * dt, kTwoPi);
    state.phase = truncatedTo<std::int16_t>(m * kRadiansToDegrees * 256 / 360 + 0.5);

    double ea = eccentricAnomaly(m, e);
    double nu = std::fmod(2 * std::atan(std::sqrt((1 + e) / (1 - e)) * std::tan(ea / 2)), kTwoPi);

    double r = c.semiMajorAxis * (1 - e * std::cos(ea));
    double x = r * std::cos(nu), y = r * std::sin(nu);
    double h = std::sqrt(kGmVelocity / (c.semiMajorAxis * (1 - e * e)));
    double vx = -h * std::sin(nu), vy = h * (std::cos(nu) + e);

    double cO = std::cos(raan), sO = std::sin(raan), cw = std::cos(argp), sw = std::sin(argp);
    double ci = std::cos(c.inclination), si = std::sin(c.inclination);
    Vector p {cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
    Vector q {-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
    Vector pos {x * p.x + y * q.x, x * p.y + y * q.y, x * p.z + y * q.z};
    Vector vel {vx * p.x + vy * q.x, vx * p.y + vy * q.y, vx * p.z + vy * q.z};

    double theta = greenwichSiderealAngle(t);
    double lst = std::fmod(theta + c.longitude, kTwoPi);

    double subLon = -std::fmod(theta - std::atan2(pos.y, pos.x), kTwoPi);
    if (subLon < -kPi) subLon += kTwoPi;
    state.subLongitude = subLon * kRadiansToDegrees;
    state.subLatitude = angleAbove(pos.z, std::sqrt(pos.x * pos.x + pos.y * pos.y));
    state.altitude = std::sqrt(dot(pos, pos)) - kEquatorialRadius;

    double sinLat = std::sin(c.latitude), cosLat = std::cos(c.latitude);
    double sinL = std::sin(lst), cosL = std::cos(lst);
    double radius = kEquatorialRadius / std::sqrt(1 - kEllipsoidE2 * sinLat * sinLat);
    Vector obs {(radius + c.heightKm) * cosLat * cosL, (radius + c.heightKm) * cosLat * sinL,
                (radius * kOneMinusE2 + c.heightKm) * sinLat};
    Vector obsVel {-kEarthRotation * obs.y, kEarthRotation * obs.x, 0};

    Vector rho {pos.x - obs.x, pos.y - obs.y, pos.z - obs.z};
    Vector relVel {vel.x - obsVel.x, vel.y - obsVel.y, vel.z - obsVel.z};
    state.range = std::sqrt(dot(rho, rho));
    state.rangeRate = dot(relVel, rho) / state.range;
    state.doppler = -(c.beaconHz * state.rangeRate) / kSpeedOfLight;
    state.receivedHz = truncatedTo<std::int32_t>(c.beaconHz + state.doppler);

    double south = sinLat * cosL * rho.x + sinLat * sinL * rho.y - cosLat * rho.z;
    double east = -sinL * rho.x + cosL * rho.y;
    double up = cosLat * cosL * rho.x + cosLat * sinL * rho.y + sinLat * rho.z;
    state.elevation = angleAbove(up, std::sqrt(south * south + east * east));
    state.azimuth = topocentricAzimuth(south, east);
    return state;
}

double topocentricAzimuth(double south, double east)
{
    // At the zenith the azimuth is undefined and reads 0; exactly east or
    // west (south 0) the quotient below has no finite value.
    if (south == 0) return east == 0 ? 0.0 : east > 0 ? 90.0 : 270.0;
    double azimuth = -std::atan(east / south) * kRadiansToDegrees;
    if (south > 0) azimuth += 180;
    else if (east < 0) azimuth += 360;
    return azimuth;
}

std::int16_t horizonElevation(int azimuth, const std::array<std::int16_t, 8>& mask)
{
    // A full turn (360 from an azimuth just below north) reads as north.
    int az = ((azimuth % 360) + 360) % 360;
    int k = az / 45;
    auto lower = static_cast<std::size_t>(k);
    std::size_t upper = (lower + 1) % 8;
    double value = mask[lower] + (az - 45 * k) * ((mask[upper] - mask[lower]) / 45.0);
    return truncatedTo<std::int16_t>(value);
}

bool maskIsFlat(const std::array<std::int16_t, 8>& mask)
{
    return std::all_of(mask.begin(), mask.end(), [&](std::int16_t value) { return value == mask[0]; });
}

int maskElevation(const std::array<std::int16_t, 8>& mask, bool flat, double azimuth)
{
    return flat ? mask[0] : horizonElevation(truncatedTo<int>(azimuth), mask);
}

}  // namespace quorvel::orbit
