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

// kTwoPi as a part of 24 significant bits and the rest (28 bits at most):
// a whole number of turns below 2^24 times either part is exact.
constexpr double kTwoPiHigh = static_cast<double>(static_cast<float>(kTwoPi));
constexpr double kTwoPiLow = kTwoPi - kTwoPiHigh;
constexpr double kMostWholeTurns = 16777216.0;  // 2^24

// The remainder of size (4 turns or more) by kTwoPi, exact: size less k
// times the high part is exact (the two lie within a factor of two of each
// other), less k times the low part leaves the remainder itself, which is a
// double; a k one off is mended by one exact turn.
double remainderOfTurns(double size)
{
    double k = std::floor(size * (1 / kTwoPi));
    double rest = (size - k * kTwoPiHigh) - k * kTwoPiLow;
    if (rest < 0) return rest + kTwoPi;
    if (rest >= kTwoPi) return rest - kTwoPi;
    return rest;
}

inline __attribute__((always_inline)) double turnRemainder(double angle)
{
    double size = std::fabs(angle);
    if (!(size < 4 * kTwoPi)) {
        if (!(size < kMostWholeTurns * kTwoPi)) return std::fmod(angle, kTwoPi);
        return std::copysign(remainderOfTurns(size), angle);
    }
    // Each subtraction is exact (the operands lie within a factor of two of
    // each other), as fmod's result is.
    if (size >= 2 * kTwoPi) size -= 2 * kTwoPi;
    if (size >= kTwoPi) size -= kTwoPi;
    return std::copysign(size, angle);
}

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

struct Vector {
    double x, y, z;
};

double dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Greenwich sidereal time in radians, not reduced: the classical polynomial
// for 0h of the day plus the turn of the day so far.
double greenwichSiderealAngle(double t)
{
    double whole = std::floor(t);
    double centuries = (whole - 0.5) / 36525;
    double g = (centuries * (0.00038708 * centuries + 36000.7689) + 99.6909833) / 360;
    return kTwoPi * ((g - std::floor(g)) + (t - whole) * 1.00273790934);
}

// Polynomials of degree 4 (coefficients from the constant term up), the
// terms beyond dropped.
using Series = std::array<double, 5>;

Series product(const Series& p, const Series& q)
{
    Series r{};
    for (std::size_t i = 0; i < r.size(); ++i)
        for (std::size_t j = 0; i + j < r.size(); ++j) r[i + j] += p[i] * q[j];
    return r;
}

// (1 + h)^power for a series h without a constant term.
Series powerOfOnePlus(const Series& h, double power)
{
    Series result{1, 0, 0, 0, 0};
    Series term{1, 0, 0, 0, 0};
    double coefficient = 1;
    for (int k = 1; k < 5; ++k) {
        coefficient *= (power - (k - 1)) / k;
        term = product(term, h);
        for (std::size_t i = 0; i < result.size(); ++i) result[i] += coefficient * term[i];
    }
    return result;
}

// The relative change h of the semi-major axis as a power series in the
// change of the mean motion y = n - n0, reverted from the relation's own
// series about a0 (the axis for n0): with a = a0 (1 + h),
// n - n0 = A ((1 + h)^-1.5 - 1) + B ((1 + h)^-3.5 - 1), A = K a0^-1.5 and
// B = K C s a0^-3.5. Four terms leave an error below 1e-16 of the axis
// while |h| stays below 1e-3.
Series axisChange(double a0, double s)
{
    double a = kSqrtGm / std::pow(a0, 1.5);
    double b = kSqrtGm * kJ2Term * s / std::pow(a0, 3.5);
    // Binomial coefficients of (1 + h)^-1.5 and (1 + h)^-3.5, orders 1 to 4.
    double g1 = -1.5 * a - 3.5 * b;
    double g2 = 1.875 * a + 7.875 * b;
    double g3 = -2.1875 * a - 14.4375 * b;
    double g4 = 2.4609375 * a + 23.4609375 * b;
    double g1_2 = g1 * g1, g1_3 = g1_2 * g1;
    return {0, 1 / g1, -g2 / g1_3, (2 * g2 * g2 - g1 * g3) / (g1_3 * g1_2),
            (5 * g1 * g2 * g3 - g1_2 * g4 - 5 * g2 * g2 * g2) / (g1_3 * g1_3 * g1)};
}

// A series in y = rate dt as a series in dt.
Series inDays(Series series, double rate)
{
    double power = 1;
    for (double& coefficient : series) {
        coefficient *= power;
        power *= rate;
    }
    return series;
}

Series scaled(Series series, double factor)
{
    for (double& coefficient : series) coefficient *= factor;
    return series;
}

inline double valueAt(const Series& s, double x) { return s[0] + x * (s[1] + x * (s[2] + x * (s[3] + x * s[4]))); }

// Where the series stays within a relative change of 1e-3 of the mean motion.
constexpr double kSeriesReach = 1e-3;

// The axis shape term s of the relation.
double axisShape(double inclination, double e)
{
    return (1 - 1.5 * square(std::sin(inclination))) / std::pow(1 - e * e, 1.5);
}

// Sines and cosines of k / 64 radians for k = 0 to 402 (one turn): an angle
// is turned from the nearest by at most 1/128 radian, which turnedBy's
// short series covers.
constexpr double kTableStep = 1.0 / 64;
constexpr int kTableSize = 403;
constexpr double kTrueTwoPi = 6.283185307179586;

const std::array<Turn, kTableSize>& turnTable()
{
    static const std::array<Turn, kTableSize> table = [] {
        std::array<Turn, kTableSize> made{};
        for (int k = 0; k < kTableSize; ++k) made[static_cast<std::size_t>(k)] = turnOf(k * kTableStep);
        return made;
    }();
    return table;
}

// Sine and cosine of any angle (the slowly turning node and perigee),
// from the table and a short series.
inline __attribute__((always_inline)) Turn turnFromTable(const std::array<Turn, kTableSize>& table, double angle)
{
    // Beyond 2^40 radians the reduction below loses the angle (or overflows):
    // the library's own sine and cosine take it.
    if (!(std::fabs(angle) < 0x1p40)) return turnOf(angle);
    double reduced = angle - kTrueTwoPi * std::floor(angle * (1 / kTrueTwoPi));
    int k = static_cast<int>(reduced * (1 / kTableStep) + 0.5);
    k = std::clamp(k, 0, kTableSize - 1);
    return turnedBy(table[static_cast<std::size_t>(k)], reduced - k * kTableStep, angle);
}

}  // namespace

namespace {

// J2 rates of node and perigee for k = C n / (a^2 (1 - e^2)^2).
double raanRateFor(const OrbitConstants& c, double k) { return -k * c.inclinationTurn.cos; }
double perigeeRateFor(const OrbitConstants& c, double k) { return k * (2 - 2.5 * square(c.inclinationTurn.sin)); }

// The series of OrbitConstants in the days from the epoch, from the
// axis a0 = a0 (1 + h), the rates' k = C n0 (1 + y / n0) (1 + h)^-2 / (a0^2
// (1 - e^2)^2) and the speed v0 (1 + h)^-0.5.
void setDriftSeries(OrbitConstants& c)
{
    double e2 = c.eccentricity * c.eccentricity;
    double a0 = semiMajorAxis(c.meanMotion, c.inclination, c.eccentricity);
    Series h = axisChange(a0, axisShape(c.inclination, c.eccentricity));
    Series k =
        scaled(product({c.meanMotion, 1, 0, 0, 0}, powerOfOnePlus(h, -2)), kJ2Term / (square(a0) * square(1 - e2)));
    Series axis = scaled(powerOfOnePlus(h, 1), a0);
    Series speed = scaled(powerOfOnePlus(h, -0.5), std::sqrt(kGmVelocity / (a0 * (1 - e2))));
    c.axisSeries = inDays(axis, c.motionRate);
    c.speedSeries = inDays(speed, c.motionRate);
    c.raanSeries = inDays(scaled(k, -c.inclinationTurn.cos), c.motionRate);
    c.perigeeSeries = inDays(scaled(k, 2 - 2.5 * square(c.inclinationTurn.sin)), c.motionRate);
    c.seriesReach = kSeriesReach * c.meanMotion;
    for (const Series* s : {&c.axisSeries, &c.speedSeries, &c.raanSeries, &c.perigeeSeries})
        for (double coefficient : *s)
            if (!std::isfinite(coefficient)) c.seriesReach = -1;
}

}  // namespace

SatelliteOrbit::SatelliteOrbit(const KepSet& set, const Site& site)
{
    OrbitConstants& c = c_;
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
    c.motionRate = set.decayRate * 2 * kPi;
    c.inclinationTurn = turnOf(c.inclination);
    c.shapeFactor = std::sqrt(1 - c.eccentricity * c.eccentricity);
    c.latitudeTurn = turnOf(c.latitude);
    double sinLat = c.latitudeTurn.sin;
    double radius = kEquatorialRadius / std::sqrt(1 - kEllipsoidE2 * sinLat * sinLat);
    c.stationEquatorial = (radius + c.heightKm) * c.latitudeTurn.cos;
    c.stationPolar = (radius * kOneMinusE2 + c.heightKm) * sinLat;
    setDriftSeries(c);
    turnTable();
}

namespace {

// The motion solved anew, far from the epoch's mean motion.
OrbitMotion motionSolved(const OrbitConstants& c, double n)
{
    OrbitMotion m;
    m.meanMotion = n;
    m.semiMajorAxis = semiMajorAxis(n, c.inclination, c.eccentricity);
    double e2 = c.eccentricity * c.eccentricity;
    double k = kJ2Term * n / (square(m.semiMajorAxis) * square(1 - e2));
    m.raanRate = raanRateFor(c, k);
    m.perigeeRate = perigeeRateFor(c, k);
    m.orbitSpeed = std::sqrt(kGmVelocity / (m.semiMajorAxis * (1 - e2)));
    return m;
}

// The motion dt days after the epoch, with node and perigee turned by it.
struct Drift {
    OrbitMotion motion;
    double raan = 0;
    double argPerigee = 0;
};

inline __attribute__((always_inline)) Drift driftAfter(const OrbitConstants& c, double dt)
{
    Drift d;
    d.motion.meanMotion = c.motionRate * dt + c.meanMotion;
    if (!(std::fabs(c.motionRate * dt) <= c.seriesReach)) {
        d.motion = motionSolved(c, d.motion.meanMotion);
        d.raan = c.raan + d.motion.raanRate * dt;
        d.argPerigee = c.argPerigee + d.motion.perigeeRate * dt;
        return d;
    }
    d.motion.semiMajorAxis = valueAt(c.axisSeries, dt);
    d.motion.orbitSpeed = valueAt(c.speedSeries, dt);
    d.motion.raanRate = valueAt(c.raanSeries, dt);
    d.motion.perigeeRate = valueAt(c.perigeeSeries, dt);
    d.raan = c.raan + d.motion.raanRate * dt;
    d.argPerigee = c.argPerigee + d.motion.perigeeRate * dt;
    return d;
}

}  // namespace

OrbitMotion SatelliteOrbit::motionAt(double dayNumber) const { return driftAfter(c_, dayNumber - c_.epochDay).motion; }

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
    return stateFinite(SatelliteOrbit(set, Site{}).stateAt(epochDayNumber(set.epoch)));
}

namespace {

// One evaluation up to the station's view, shared by the full state and the
// sky point so that both come from the very same arithmetic. Its vectors
// are inertial but turned about the pole by the local sidereal angle, so
// that the station lies in the x-z plane: the satellite's node then counts
// from the station's meridian, and one sine and cosine place both.
struct Evaluation {
    double meanAnomaly;  // radians, reduced to one turn
    double sidereal;     // Greenwich sidereal angle, radians, not reduced
    double local;        // local sidereal angle, radians, reduced to one turn
    Vector pos;          // km, from the earth's centre
    Vector rho;          // km, station to satellite
    Vector relVel;       // km/s, relative to the station
};

inline __attribute__((always_inline)) Evaluation evaluate(const OrbitConstants& c, double t)
{
    const double e = c.eccentricity;
    Evaluation v;

    double dt = t - c.epochDay;
    Drift drift = driftAfter(c, dt);
    const OrbitMotion& motion = drift.motion;
    double n = motion.meanMotion;
    double raan = drift.raan;
    double argp = drift.argPerigee;
    double m = turnRemainder(c.meanAnomaly + n * dt);
    v.meanAnomaly = m;

    // The true anomaly nu = 2 atan(sqrt((1 + e) / (1 - e)) tan(E / 2)) lies
    // within half a turn, so it needs no reduction; its cosine and sine come
    // from the eccentric anomaly E directly:
    // cos nu = (cos E - e) / (1 - e cos E), sin nu = sqrt(1 - e^2) sin E / (1 - e cos E).
    Anomaly ea = eccentricAnomaly(m, turnOf(m), e);
    double oneLess = 1 - e * ea.turn.cos;
    double perOneLess = 1 / oneLess;
    double cosNu = (ea.turn.cos - e) * perOneLess, sinNu = c.shapeFactor * ea.turn.sin * perOneLess;

    double r = motion.semiMajorAxis * oneLess;
    double x = r * cosNu, y = r * sinNu;
    double h = motion.orbitSpeed;
    double vx = -h * sinNu, vy = h * (cosNu + e);

    v.sidereal = greenwichSiderealAngle(t);
    v.local = turnRemainder(v.sidereal + c.longitude);
    Turn node = turnOf(raan - v.local);
    Turn perigee = turnFromTable(turnTable(), argp);
    double cO = node.cos, sO = node.sin, cw = perigee.cos, sw = perigee.sin;
    double ci = c.inclinationTurn.cos, si = c.inclinationTurn.sin;
    Vector p{cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
    Vector q{-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
    Vector pos{x * p.x + y * q.x, x * p.y + y * q.y, x * p.z + y * q.z};
    Vector vel{vx * p.x + vy * q.x, vx * p.y + vy * q.y, vx * p.z + vy * q.z};
    v.pos = pos;

    // The station at (E, 0, P), moving east with the earth's turn.
    v.rho = {pos.x - c.stationEquatorial, pos.y, pos.z - c.stationPolar};
    v.relVel = {vel.x, vel.y - kEarthRotation * c.stationEquatorial, vel.z};
    return v;
}

struct Horizontal {
    double south, east, up;  // km
};

Horizontal horizontalOf(const OrbitConstants& c, const Evaluation& v)
{
    double sinLat = c.latitudeTurn.sin, cosLat = c.latitudeTurn.cos;
    const Vector& rho = v.rho;
    return {sinLat * rho.x - cosLat * rho.z, rho.y, cosLat * rho.x + sinLat * rho.z};
}

// The right ascension of a place given in the turned frame, within
// (-pi, pi] as atan2 gives it.
double rightAscension(const Evaluation& v)
{
    constexpr double kHalfTurn = 3.141592653589793;
    double angle = planeAngle(v.pos.y, v.pos.x) + v.local;
    while (angle > kHalfTurn) angle -= 2 * kHalfTurn;
    while (angle <= -kHalfTurn) angle += 2 * kHalfTurn;
    return angle;
}

double elevationOf(const Horizontal& h) { return angleAbove(h.up, std::sqrt(h.south * h.south + h.east * h.east)); }
double rangeOf(const Evaluation& v) { return std::sqrt(dot(v.rho, v.rho)); }
double rangeRateOf(const Evaluation& v, double range) { return dot(v.relVel, v.rho) / range; }
double altitudeOf(const Evaluation& v) { return std::sqrt(dot(v.pos, v.pos)) - kEquatorialRadius; }

}  // namespace

SatState SatelliteOrbit::stateAt(double t) const
{
    Evaluation v = evaluate(c_, t);
    const OrbitConstants& c = c_;
    SatState state;
    state.phase = truncatedTo<std::int16_t>(v.meanAnomaly * kRadiansToDegrees * 256 / 360 + 0.5);

    const Vector& pos = v.pos;
    double subLon = -turnRemainder(v.sidereal - rightAscension(v));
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

SkyPoint SatelliteOrbit::skyPointAt(double t) const
{
    Evaluation v = evaluate(c_, t);
    Horizontal h = horizontalOf(c_, v);
    SkyPoint point;
    point.elevation = elevationOf(h);
    point.south = h.south;
    point.east = h.east;
    // A finite range and altitude bound every component of the satellite's
    // place and of its place seen from the station, so sub-point, elevation,
    // azimuth and Doppler are finite with them; only the range rate (a
    // quotient by the range, with the velocity) needs its own look. Each is
    // judged on what it is made from: a square root is finite exactly when
    // the sum of squares under it is, and the range rate, at most the
    // relative speed, when its dividend is and the range is above 0.
    double rangeSquared = dot(v.rho, v.rho);
    point.finite = std::isfinite(rangeSquared) && rangeSquared > 0 && std::isfinite(dot(v.pos, v.pos)) &&
                   std::isfinite(dot(v.relVel, v.rho));
    return point;
}

double reducedTurn(double angle) { return turnRemainder(angle); }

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
