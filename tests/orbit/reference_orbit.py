#!/usr/bin/env python3
"""Reference numbers for the orbit model, worked out apart from the C++ code.

Reads element sets straight from the two-line and verbose files in tests/data,
converts instants with Python's own calendar (day number = Modified Julian
Date - 15019), and evaluates the station-relative state with the model's
stored constants. Run it once; its output is pasted into orbit_model_test.cpp:

    python3 tests/orbit/reference_orbit.py
"""
import datetime
import math
import os

DATA = os.path.join(os.path.dirname(__file__), "..", "data")

PI = 3.1415926535
TWO_PI = 6.283185307
D2R = 0.017453292519444445
R2D = 57.29577951471995
K = 54548481.1
C = 65915.3446
KC = 3595581929113.087
GM = 398600.0
RE = 6378.16
E2 = 0.006694541854587637
ONE_MINUS_E2 = 0.9933054581454124
OMEGA = 7.29211585501966e-05
LIGHT = 299792.5


def mjd(when):
    return (when - datetime.datetime(1858, 11, 17, tzinfo=datetime.timezone.utc)).total_seconds() / 86400.0


def day_number(when):
    return mjd(when) - 15019.0


def epoch_day(epoch):
    yy = int(epoch // 1000)
    year = 2000 + yy if yy < 50 else 1900 + yy
    jan1 = datetime.datetime(year, 1, 1, tzinfo=datetime.timezone.utc)
    return day_number(jan1) + (epoch - 1000 * yy) - 1.0


def two_line_set(path, name):
    lines = [l.rstrip("\r\n") for l in open(path, encoding="latin-1")]
    for i, l in enumerate(lines):
        if l.strip() == name:
            l1, l2 = lines[i + 1], lines[i + 2]
            return dict(epoch=float(l1[18:32]), decay=float(l1[33:43]), incl=float(l2[8:16]),
                        raan=float(l2[17:25]), ecc=float(l2[26:33]) * 1e-7, argp=float(l2[34:42]),
                        ma=float(l2[43:51]), mm=float(l2[52:63]), beacon=0.0)
    raise KeyError(name)


def verbose_set(path, name):
    keys = {"epoch time:": "epoch", "inclination:": "incl", "ra of node:": "raan", "eccentricity:": "ecc",
            "arg of perigee:": "argp", "mean anomaly:": "ma", "mean motion:": "mm", "decay rate:": "decay",
            "beacon:": "beacon"}
    found, elements = False, {}
    for l in open(path, encoding="latin-1"):
        low = l.strip().lower()
        if low.startswith("satellite:"):
            if found:
                break
            found = low.split()[1] == name
            continue
        for key, field in keys.items():
            if found and low.startswith(key):
                elements[field] = float(low[len(key):].split()[0])
    elements.setdefault("beacon", 0.0)
    return elements


def state(el, site, t):
    lat, lon, height_m = site
    t0 = epoch_day(el["epoch"])
    i, e = el["incl"] * D2R, el["ecc"]
    n0 = el["mm"] * 2 * PI
    ndot = el["decay"] * 2 * PI
    # Semi-major axis at t with the J2 correction, by the stored iteration.
    n_t = ndot * (t - t0) + n0
    s = (1 - 1.5 * math.sin(i) ** 2) / (1 - e * e) ** 1.5
    a = (K / n_t) ** (2.0 / 3.0)
    while True:
        f = K * (1 + C * s / a ** 2) / a ** 1.5
        d = n_t - f
        a += d / (-1.5 * f / a - KC * s / a ** 4.5)
        if abs(d) <= 1e-8:
            break
    k = C * n_t / (a ** 2 * (1 - e * e) ** 2)
    raan_rate, argp_rate = -k * math.cos(i), k * (2 - 2.5 * math.sin(i) ** 2)

    dt = t - t0
    n = ndot * dt + n0
    raan = el["raan"] * D2R + raan_rate * dt
    argp = el["argp"] * D2R + argp_rate * dt
    m = math.fmod(el["ma"] * D2R + n * dt, TWO_PI)
    phase = int(m * R2D * 256 / 360 + 0.5)
    E = m + e * math.sin(m) * (1 + e * math.cos(m))
    while True:
        d = m - (E - e * math.sin(E))
        E += d / (1 - e * math.cos(E))
        if abs(d) <= 1e-8:
            break
    nu = math.fmod(2 * math.atan(math.sqrt((1 + e) / (1 - e)) * math.tan(E / 2)), TWO_PI)
    r = a * (1 - e * math.cos(E))
    h = math.sqrt(GM / (a * (1 - e * e)))
    plane_pos = (r * math.cos(nu), r * math.sin(nu))
    plane_vel = (-h * math.sin(nu), h * (math.cos(nu) + e))
    cO, sO, cw, sw, ci, si = (math.cos(raan), math.sin(raan), math.cos(argp), math.sin(argp),
                              math.cos(i), math.sin(i))
    P = (cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si)
    Q = (-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si)
    R = [plane_pos[0] * P[j] + plane_pos[1] * Q[j] for j in range(3)]
    V = [plane_vel[0] * P[j] + plane_vel[1] * Q[j] for j in range(3)]

    T = (math.floor(t) - 0.5) / 36525
    G = (T * (0.00038708 * T + 36000.7689) + 99.6909833) / 360
    theta = TWO_PI * ((G - math.floor(G)) + (t - math.floor(t)) * 1.00273790934)
    phi = lat * D2R
    L = math.fmod(theta + math.fmod(lon * D2R, TWO_PI), TWO_PI)
    sub_lon = -math.fmod(theta - math.atan2(R[1], R[0]), TWO_PI)
    if sub_lon < -PI:
        sub_lon += TWO_PI
    sub_lat = math.atan(R[2] / math.hypot(R[0], R[1]))
    altitude = math.sqrt(sum(x * x for x in R)) - RE

    hkm = float(height_m // 1000)
    N = RE / math.sqrt(1 - E2 * math.sin(phi) ** 2)
    O = ((N + hkm) * math.cos(phi) * math.cos(L), (N + hkm) * math.cos(phi) * math.sin(L),
         (N * ONE_MINUS_E2 + hkm) * math.sin(phi))
    Ov = (-OMEGA * O[1], OMEGA * O[0], 0.0)
    rho = [R[j] - O[j] for j in range(3)]
    rng = math.sqrt(sum(x * x for x in rho))
    rate = sum((V[j] - Ov[j]) * rho[j] for j in range(3)) / rng
    beacon = int(el["beacon"] * 1000000)
    doppler = -(beacon * rate) / LIGHT
    S = math.sin(phi) * math.cos(L) * rho[0] + math.sin(phi) * math.sin(L) * rho[1] - math.cos(phi) * rho[2]
    Ea = -math.sin(L) * rho[0] + math.cos(L) * rho[1]
    Z = math.cos(phi) * math.cos(L) * rho[0] + math.cos(phi) * math.sin(L) * rho[1] + math.sin(phi) * rho[2]
    elevation = math.atan(Z / math.sqrt(S * S + Ea * Ea)) * R2D
    azimuth = -math.atan(Ea / S) * R2D
    if S > 0:
        azimuth += 180
    elif Ea < 0:
        azimuth += 360
    return (azimuth, elevation, rng, rate, sub_lat * R2D, sub_lon * R2D, altitude, doppler, phase)


CASES = [
    ("tle-amateur-2024.txt", "OSCAR 7 (AO-7)", two_line_set, (33.08, -97.15, 206),
     ["2024-12-02T12:00:00", "2024-12-02T12:58:00", "2024-12-02T18:37:10", "2024-12-03T06:30:00", "2024-12-05T00:00:00"]),
    ("tle-amateur-2024.txt", "PHASE 3B (AO-10)", two_line_set, (52.37, 4.89, 1999),
     ["2024-12-01T20:00:00", "2024-12-02T03:15:00", "2024-12-04T12:00:00"]),
    ("keps-verbose-1986.txt", "oscar-10", verbose_set, (-33.9, 151.2, 40),
     ["1986-08-16T06:00:00", "1986-08-17T00:00:00"]),
]

if __name__ == "__main__":
    for file, name, reader, site, instants in CASES:
        el = reader(os.path.join(DATA, file), name)
        print(f"// {name} from {file}, station {site}")
        for text in instants:
            when = datetime.datetime.fromisoformat(text).replace(tzinfo=datetime.timezone.utc)
            seconds = int(when.timestamp())
            values = state(el, site, day_number(when))
            print("    {%d, {%s}, %d}," % (seconds, ", ".join("%.10f" % v for v in values[:-1]), values[-1]))
