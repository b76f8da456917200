#!/usr/bin/env python3
"""CPU time of skyfield's find_events over the same 48 hours and 15 satellites
as generation_bench: the comparison figure for Quorvel's pass search.

Usage: skyfield_events.py [runs]   (from the project's top folder)
Prints "skyfield not installed" and exits 0 when skyfield is missing, else
one line: "skyfield find_events: <median CPU ms> ms CPU, <events> events".
Nothing is downloaded: the timescale is skyfield's built-in one and the
observer a WGS84 position, so no ephemeris is needed.
"""
import os
import statistics
import sys
import time

try:
    from skyfield.api import EarthSatellite, load, wgs84
except ImportError:
    print("skyfield not installed")
    sys.exit(0)

HERE = os.path.dirname(os.path.abspath(__file__))
ELEMENTS = os.path.join(HERE, "..", "tests", "data", "tle-amsat-bulletin-2026.txt")
# The same names (first set whose name begins with one, case-blind), station and
# window as bench/generation_bench.cpp.
NAMES = ["AO-07", "UO-11", "LO-19", "AO-27", "FO-29", "GO-32", "ISS", "NO-44", "SO-50", "CO-55",
         "RS-22", "CO-65", "CO-66", "RS-30", "AO-73"]
STATION = (52.21, 0.09, 20.0)  # degrees, degrees, metres
START = 1791288000             # 2026-10-06 12:00 UTC
HOURS = 48


def element_sets(path):
    """(name, line 1, line 2) for every name line followed by two data lines."""
    with open(path, encoding="ascii", errors="replace") as f:
        lines = [line.rstrip("\r\n") for line in f]
    sets = []
    for i in range(len(lines) - 2):
        if lines[i + 1].startswith("1 ") and lines[i + 2].startswith("2 "):
            sets.append((lines[i].strip(), lines[i + 1], lines[i + 2]))
    return sets


def satellites(ts):
    sets = element_sets(ELEMENTS)
    chosen = []
    for wanted in NAMES:
        match = next((s for s in sets if s[0].upper().startswith(wanted.upper())), None)
        if match is None:
            sys.exit("no element set for " + wanted)
        chosen.append(EarthSatellite(match[1], match[2], match[0], ts))
    return chosen


def search_once(ts, sats, station):
    t0 = ts.utc(1970, 1, 1, 0, 0, START)
    t1 = ts.utc(1970, 1, 1, 0, 0, START + HOURS * 3600)
    events = 0
    for sat in sats:
        times, kinds = sat.find_events(station, t0, t1, altitude_degrees=0.0)
        events += len(times)
    return events


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    ts = load.timescale(builtin=True)
    sats = satellites(ts)
    station = wgs84.latlon(STATION[0], STATION[1], elevation_m=STATION[2])
    times = []
    events = 0
    for _ in range(runs):
        before = time.process_time()
        events = search_once(ts, sats, station)
        times.append((time.process_time() - before) * 1000)
    print("skyfield find_events: %.1f ms CPU, %d events" % (statistics.median(times), events))


if __name__ == "__main__":
    main()
