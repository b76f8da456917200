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

// atan2(y, x) through the cheaper atan away from the y axis (the two agree
// to a few units in the last place); on the axis atan2 itself.
double planeAngle(double y, double x)
{
    constexpr double kHalfTurn = 3.141592653589793;  // the true pi, as atan2 uses it
    if (x > 0) return std::atan(y / x);
    if (x < 0) return std::atan(y / x) + (std::signbit(y) ? -kHalfTurn : kHalfTurn);
    return std::atan2(y, x);
}

Turn turnOf(double angle) { return {std::sin(angle), std::cos(angle)}; }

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

// Sine and cosine of an angle delta away from one whose sine and cosine are
// known. A small delta (a late Newton step, the node's drift over one orbit)
// costs a few products of its powers, truncated where the next term is below
// 1e-20; a larger one a new sine and cosine of the angle itself.
constexpr double kSmallTurn = 0.01;

inline __attribute__((always_inline)) Turn turnedBy(const Turn& from, double delta, double angle)
{
    if (!(std::fabs(delta) <= kSmallTurn)) return turnOf(angle);
    double d2 = delta * delta;
    double sinDelta = delta * (1 - d2 * (1.0 / 6) * (1 - d2 * (1.0 / 20) * (1 - d2 * (1.0 / 42))));
    double cosDeltaLessOne = -d2 * 0.5 * (1 - d2 * (1.0 / 12) * (1 - d2 * (1.0 / 30)));
    return {from.sin + (from.sin * cosDeltaLessOne + from.cos * sinDelta),
            from.cos + (from.cos * cosDeltaLessOne - from.sin * sinDelta)};
}

struct Anomaly {
    double angle;
    Turn turn;
};

// Kepler's equation by Newton's method from the mean anomaly m (with its sine
// and cosine); the sine and cosine of each new estimate follow from the last.
Anomaly eccentricAnomaly(double m, const Turn& mTurn, double e)
{
    double ea = m + e * mTurn.sin * (1 + e * mTurn.cos);
    Turn turn = turnedBy(mTurn, ea - m, ea);
    for (int i = 0; i < kMaxIterations; ++i) {
        double d = m - (ea - e * turn.sin);
        double next = ea + d / (1 - e * turn.cos);
        turn = turnedBy(turn, next - ea, next);
        ea = next;
        if (std::fabs(d) <= kConvergence) break;
    }
    return {ea, turn};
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
    return a.siteLatitude == b.siteLatitude && a.siteLongitude == b.siteLongitude && a.siteElevation == b.siteElevation;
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

// Greenwich sidereal time in radians, not reduced: the classical polynomial
// for 0h of the day (kept for the whole day) plus the turn of the day so far.
double greenwichSiderealAngle(OrbitCache& cache, double t)
{
    double whole = std::floor(t);
    if (!(whole == cache.siderealDay)) {
        double centuries = (whole - 0.5) / 36525;
        double g = (centuries * (0.00038708 * centuries + 36000.7689) + 99.6909833) / 360;
        cache.siderealTurnsAtDayStart = g - std::floor(g);
        cache.siderealDay = whole;
    }
    return kTwoPi * (cache.siderealTurnsAtDayStart + (t - whole) * 1.00273790934);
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
    std::int32_t wholeKm = site.siteElevation / 1000;  // 999 m is 0 km
    c.heightKm = wholeKm;
    c.meanMotion = set.meanMotion * 2 * kPi;
    c.period = 1 / set.meanMotion;
    c.motionRate = set.decayRate * 2 * kPi;
    double n = c.motionRate * (t - c.epochDay) + c.meanMotion;
    double e2 = c.eccentricity * c.eccentricity;
    c.semiMajorAxis = semiMajorAxis(n, c.inclination, c.eccentricity);
    double k = kJ2Term * n / (square(c.semiMajorAxis) * square(1 - e2));
    c.inclinationTurn = turnOf(c.inclination);
    double sin2i = square(c.inclinationTurn.sin);
    c.raanRate = -k * c.inclinationTurn.cos;
    c.perigeeRate = k * (2 - 2.5 * sin2i);
    c.shapeFactor = std::sqrt(1 - e2);
    c.orbitSpeed = std::sqrt(kGmVelocity / (c.semiMajorAxis * (1 - e2)));
    c.latitudeTurn = turnOf(c.latitude);
    double sinLat = c.latitudeTurn.sin;
    double radius = kEquatorialRadius / std::sqrt(1 - kEllipsoidE2 * sinLat * sinLat);
    c.stationEquatorial = (radius + c.heightKm) * c.latitudeTurn.cos;
    c.stationPolar = (radius * kOneMinusE2 + c.heightKm) * sinLat;
    double dt = t - c.epochDay;
    c.raanAtStart = c.raan + c.raanRate * dt;
    c.raanTurnAtStart = turnOf(c.raanAtStart);
    c.argPerigeeAtStart = c.argPerigee + c.perigeeRate * dt;
    c.argPerigeeTurnAtStart = turnOf(c.argPerigeeAtStart);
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
    return stateFinite(computeSatState(probe, set, -1, Site{}, epochDayNumber(set.epoch)));
}

namespace {

// One evaluation up to the station's view, shared by the full state and the
// sky point so that both come from the very same arithmetic.
struct Evaluation {
    double meanAnomaly;  // radians, reduced to one turn
    double sidereal;     // Greenwich sidereal angle, radians, not reduced
    Vector pos;          // km, inertial
    Vector rho;          // km, station to satellite
    Vector relVel;       // km/s, relative to the station
    Turn local;          // of the local sidereal angle
};

inline __attribute__((always_inline)) Evaluation evaluate(OrbitCache& cache, const KepSet& set, int tableIndex,
                                                          const Site& site, double t)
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
    Evaluation v;

    double dt = t - c.epochDay;
    double n = c.motionRate * dt + c.meanMotion;
    double raan = c.raan + c.raanRate * dt;
    double argp = c.argPerigee + c.perigeeRate * dt;
    double m = reducedTurn(c.meanAnomaly + n * dt);
    v.meanAnomaly = m;

    // The true anomaly nu = 2 atan(sqrt((1 + e) / (1 - e)) tan(E / 2)) lies
    // within half a turn, so it needs no reduction; its cosine and sine come
    // from the eccentric anomaly E directly:
    // cos nu = (cos E - e) / (1 - e cos E), sin nu = sqrt(1 - e^2) sin E / (1 - e cos E).
    Anomaly ea = eccentricAnomaly(m, turnOf(m), e);
    double oneLess = 1 - e * ea.turn.cos;
    double perOneLess = 1 / oneLess;
    double cosNu = (ea.turn.cos - e) * perOneLess, sinNu = c.shapeFactor * ea.turn.sin * perOneLess;

    double r = c.semiMajorAxis * oneLess;
    double x = r * cosNu, y = r * sinNu;
    double h = c.orbitSpeed;
    double vx = -h * sinNu, vy = h * (cosNu + e);

    Turn node = turnedBy(c.raanTurnAtStart, raan - c.raanAtStart, raan);
    Turn perigee = turnedBy(c.argPerigeeTurnAtStart, argp - c.argPerigeeAtStart, argp);
    double cO = node.cos, sO = node.sin, cw = perigee.cos, sw = perigee.sin;
    double ci = c.inclinationTurn.cos, si = c.inclinationTurn.sin;
    Vector p{cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
    Vector q{-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
    Vector pos{x * p.x + y * q.x, x * p.y + y * q.y, x * p.z + y * q.z};
    Vector vel{vx * p.x + vy * q.x, vx * p.y + vy * q.y, vx * p.z + vy * q.z};
    v.pos = pos;

    v.sidereal = greenwichSiderealAngle(cache, t);
    v.local = turnOf(reducedTurn(v.sidereal + c.longitude));
    double sinL = v.local.sin, cosL = v.local.cos;
    Vector obs{c.stationEquatorial * cosL, c.stationEquatorial * sinL, c.stationPolar};
    Vector obsVel{-kEarthRotation * obs.y, kEarthRotation * obs.x, 0};

    v.rho = {pos.x - obs.x, pos.y - obs.y, pos.z - obs.z};
    v.relVel = {vel.x - obsVel.x, vel.y - obsVel.y, vel.z - obsVel.z};
    return v;
}

struct Horizontal {
    double south, east, up;  // km
};

Horizontal horizontalOf(const OrbitConstants& c, const Evaluation& v)
{
    double sinLat = c.latitudeTurn.sin, cosLat = c.latitudeTurn.cos;
    double sinL = v.local.sin, cosL = v.local.cos;
    const Vector& rho = v.rho;
    return {sinLat * cosL * rho.x + sinLat * sinL * rho.y - cosLat * rho.z, -sinL * rho.x + cosL * rho.y,
            cosLat * cosL * rho.x + cosLat * sinL * rho.y + sinLat * rho.z};
}

double elevationOf(const Horizontal& h) { return angleAbove(h.up, std::sqrt(h.south * h.south + h.east * h.east)); }
double rangeOf(const Evaluation& v) { return std::sqrt(dot(v.rho, v.rho)); }
double rangeRateOf(const Evaluation& v, double range) { return dot(v.relVel, v.rho) / range; }
double altitudeOf(const Evaluation& v) { return std::sqrt(dot(v.pos, v.pos)) - kEquatorialRadius; }

}  // namespace

SatState computeSatState(OrbitCache& cache, const KepSet& set, int tableIndex, const Site& site, double t)
{
    Evaluation v = evaluate(cache, set, tableIndex, site, t);
    const OrbitConstants& c = cache.constants;
    SatState state;
    state.phase = truncatedTo<std::int16_t>(v.meanAnomaly * kRadiansToDegrees * 256 / 360 + 0.5);

    const Vector& pos = v.pos;
    double subLon = -reducedTurn(v.sidereal - planeAngle(pos.y, pos.x));
    if (subLon < -kPi) subLon += kTwoPi;
    state.subLongitude = subLon * kRadiansToDegrees;
    state.subLatitude = angleAbove(pos.z, std::sqrt(pos.x * pos.x + pos.y * pos.y));
    state.altitude = altitudeOf(v);

    state.range = rangeOf(v);
    state.rangeRate = rangeRateOf(v, state.range);
    state.doppler = dopplerShift(c.beaconHz, state.rangeRate);
    state.receivedHz = truncatedTo<std::int32_t>(c.beaconHz + state.doppler);

    Horizontal h = horizontalOf(c, v);
    state.elevation = elevationOf(h);
    state.azimuth = topocentricAzimuth(h.south, h.east);
    return state;
}

SkyPoint computeSkyPoint(OrbitCache& cache, const KepSet& set, int tableIndex, const Site& site, double t)
{
    Evaluation v = evaluate(cache, set, tableIndex, site, t);
    Horizontal h = horizontalOf(cache.constants, v);
    SkyPoint point;
    point.elevation = elevationOf(h);
    point.south = h.south;
    point.east = h.east;
    // A finite range and altitude bound every component of the satellite's
    // place and of its place seen from the station, so sub-point, elevation,
    // azimuth and Doppler are finite with them; only the range rate (a
    // quotient by the range, with the velocity) needs its own look.
    double range = rangeOf(v);
    point.finite = std::isfinite(range) && std::isfinite(altitudeOf(v)) && std::isfinite(rangeRateOf(v, range));
    return point;
}

double reducedTurn(double angle)
{
    double size = std::fabs(angle);
    if (!(size < 4 * kTwoPi)) return std::fmod(angle, kTwoPi);
    // Each subtraction is exact (the operands lie within a factor of two of
    // each other), as fmod's result is.
    if (size >= 2 * kTwoPi) size -= 2 * kTwoPi;
    if (size >= kTwoPi) size -= kTwoPi;
    return std::copysign(size, angle);
}

double topocentricAzimuth(double south, double east)
{
    // At the zenith the azimuth is undefined and reads 0; exactly east or
    // west (south 0) the quotient below has no finite value.
    if (south == 0) return east == 0 ? 0.0 : east > 0 ? 90.0 : 270.0;
    double azimuth = -std::atan(east / south) * kRadiansToDegrees;
    if (south > 0)
        azimuth += 180;
    else if (east < 0)
        azimuth += 360;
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
