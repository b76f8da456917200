#!/bin/sh
# The orbit figures, medians of several runs on one core:
#   - the model's evaluations per second of CPU (orbit_bench), full states
#     and the sky points the pass search samples;
#   - the CPU time of the 48-hour pass search of 15 satellites (search_bench),
#     and of the whole generation around it (generation_bench: searches,
#     progress lines, sort, abort times and the pass file);
#   - skyfield's find_events over the same sets, station and 48 hours, and its
#     CPU time as a multiple of ours (skipped when skyfield is not installed).
# Run from the project's top folder: bench/orbit_figures.sh [build folder]
# (default build-bench, a Release build with QUORVEL_BENCH=ON).
set -eu
build=${1:-build-bench}
runs=${RUNS:-7}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target orbit_bench search_bench generation_bench >/dev/null

# median_column BENCH FILTER COLUMN: a column of the median row of the CSV report
# (4 cpu_time, 7 items_per_second).
median_column() {
  "$build/bench/$1" --benchmark_filter="$2" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, -v column="$3" '$1 ~ /_median"?$/ {print $column}'
}

evaluations=$(median_column orbit_bench computeSatStateSuccessive 7)
sky_points=$(median_column orbit_bench computeSkyPointSuccessive 7)
search_ms=$(median_column search_bench search48HoursFor15Satellites 4)
generation_ms=$(median_column generation_bench generate48HoursFor15Satellites 4)
awk -v e="$evaluations" 'BEGIN {printf "orbit model: %.2f M evaluations per CPU second\n", e / 1e6}'
awk -v e="$sky_points" 'BEGIN {printf "orbit model, sky points as the pass search samples: %.2f M per CPU second\n", e / 1e6}'
awk -v ms="$search_ms" 'BEGIN {printf "48-hour search of 15 satellites: %.2f ms CPU\n", ms}'
awk -v ms="$generation_ms" 'BEGIN {printf "48-hour generation for 15 satellites (search, sort, pass file): %.2f ms CPU\n", ms}'

# Debian's python3-skyfield is installed for Debian's own Python.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
skyfield=$("$python" bench/skyfield_events.py "$runs")
echo "$skyfield"
case $skyfield in
  *"ms CPU"*)
    skyfield_ms=$(echo "$skyfield" | awk '{print $3}')
    awk -v a="$skyfield_ms" -v b="$search_ms" 'BEGIN {printf "skyfield / quorvel CPU time: %.1f\n", a / b}' ;;
esac
