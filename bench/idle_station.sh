#!/usr/bin/env bash
# The CPU time Quorvel uses while it waits for the next pass with the demo
# station: the main loop with the clock, the countdown and the satellite
# window redrawn every second. Runs quorvel in a scratch copy of
# examples/station on a real terminal (a detached tmux pane), with the clock
# started well before the next pass, and reports the CPU seconds (user +
# system) spent over IDLE_SECONDS (default 60) once start-up is over.
# Target: under 0.3 s per 60 s (under 0.5 % of a core).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${IDLE_SECONDS:-60}
build=build-bench
scripts/install-deps
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quorvel >/dev/null

socket="quorvel-bench-$$"
scratch=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
tmux_() { tmux -u -L "$socket" -f /dev/null "$@"; }
cp -r examples/station "$scratch/station"

cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{print $1}' "/proc/$1/schedstat"
  else
    awk -v tick="$(getconf CLK_TCK)" '{printf "%d\n", ($14 + $15) * 1e9 / tick}' "/proc/$1/stat"
  fi
}
wait_for() {
  for _ in $(seq 1200); do "$@" && return 0; sleep 0.05; done
  echo "timed out waiting for: $*" >&2
  return 1
}
pane_shows() { tmux_ capture-pane -p -t bench | grep -q "$1"; }

# Midnight after the element sets' epoch: the demo's satellites are a few
# minutes or more away, and the loop only waits.
tmux_ new-session -d -x 80 -y 25 -s bench sh -c 'echo $$ > "$0"; cd "$1"; QUORVEL_START=2026-10-06T00:00:00Z exec "$2"' \
  "$scratch/pid" "$scratch/station" "$PWD/$build/quorvel"
wait_for test -s "$scratch/pid"
pid=$(cat "$scratch/pid")
wait_for pane_shows "Next:"
sleep 2
before=$(cpu_ns "$pid")
sleep "$seconds"
after=$(cpu_ns "$pid")
tmux_ send-keys -t bench x
awk -v ns=$((after - before)) -v s="$seconds" 'BEGIN {printf "quorvel CPU seconds over %d s of waiting with the demo station: %.4f\n", s, ns / 1e9}'
