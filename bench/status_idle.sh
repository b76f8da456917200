#!/usr/bin/env bash
# The CPU time qvstatus uses while nobody asks (idle), and while a page is
# open in a browser (one GET / every 5 s, as the page's own refresh asks),
# with the demo station. Reports the CPU seconds (user + system) over
# IDLE_SECONDS (default 60) each, and the share of a core.
# Target idle: under 0.05 % of a core (0.03 s per 60 s).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${IDLE_SECONDS:-60}
. bench/lib.sh
cmake --build "$build" -j2 --target qvstatus >/dev/null
cp -r examples/station "$scratch/station"
QUORVEL_START=2026-10-06T13:01:00Z QUORVEL_DRIVERS="$scratch/drivers" \
  "$build/qvstatus" "$scratch/station" --listen 127.0.0.1:0 2>"$scratch/err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
wait_for grep -q "serving http://" "$scratch/err"
url=$(grep -o 'http://[0-9.:]*/' "$scratch/err")
curl -s -o /dev/null "$url"  # the first reading of the station's files is start-up
sleep 1

# qvstatus works on threads of its own: their CPU, added up (its threads
# live as long as it does).
threads_cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }
threads_cpu_over() {
  local before after
  before=$(threads_cpu_ns "$1")
  sleep "$2"
  after=$(threads_cpu_ns "$1")
  echo $((after - before))
}

report() {
  awk -v ns="$2" -v s="$seconds" -v what="$1" \
    'BEGIN {printf "qvstatus CPU seconds over %d s %s: %.4f (%.4f %% of a core)\n", s, what, ns / 1e9, ns / 1e7 / s}'
}
report "idle" "$(threads_cpu_over "$pid" "$seconds")"

before=$(threads_cpu_ns "$pid")
for _ in $(seq $((seconds / 5))); do
  curl -s -o /dev/null "$url"
  sleep 5
done
report "with the page open (GET / every 5 s)" "$(($(threads_cpu_ns "$pid") - before))"
