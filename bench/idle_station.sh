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
. bench/lib.sh
cp -r examples/station "$scratch/station"

# Midnight after the element sets' epoch: the demo's satellites are a few
# minutes or more away, and the loop only waits.
start_pane "$scratch/station" env QUORVEL_START=2026-10-06T00:00:00Z "$PWD/$build/quorvel"
wait_for pane_shows "Next:"
sleep 2
ns=$(cpu_over "$pid" "$seconds")
tmux_ send-keys -t bench x
awk -v ns="$ns" -v s="$seconds" 'BEGIN {printf "quorvel CPU seconds over %d s of waiting with the demo station: %.4f\n", s, ns / 1e9}'
