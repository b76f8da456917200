#!/usr/bin/env bash
# The CPU time Quorvel uses while it waits for the next pass and steers the
# rotor itself: the demo station (without its satellite window, so that the
# figure is the loop's own), a qvdrv with a simulated rotor, and key a
# giving Quorvel a satellite to steer to. Every second the loop then sends
# the rotor a target and reads and draws the rotor box. Reports the CPU
# seconds (user + system) of Quorvel and of qvdrv over IDLE_SECONDS
# (default 60). Target: Quorvel under 0.06 s per 60 s (0.1 % of a core).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${IDLE_SECONDS:-60}
. bench/lib.sh
cmake --build "$build" -j2 --target qvdrv >/dev/null
cp -r examples/station "$scratch/station"
printf 'passesToDisplay=22\n' >> "$scratch/station/quorvel.cfg"
export QUORVEL_DRIVERS="$scratch/drivers"
mkdir -m 700 "$QUORVEL_DRIVERS"
"$PWD/$build/qvdrv" --chain rotor+orbit --rotor sim 2> "$scratch/qvdrv.log" &
drivers=$!
trap 'kill "$drivers" 2>/dev/null || true; tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
wait_for grep -q "serving vector" "$scratch/qvdrv.log"

start_pane "$scratch/station" env QUORVEL_DRIVERS="$QUORVEL_DRIVERS" QUORVEL_START=2026-10-06T00:00:00Z \
  "$PWD/$build/quorvel"
wait_for pane_shows "Next:"
satellite=$(tr -d '\r' < "$scratch/station/quorvel.pri" | awk '$1 !~ /^;/ && NF { print $1; exit }')
tmux_ send-keys -t bench a
wait_for pane_shows "RotorDRV"
tmux_ send-keys -t bench "$satellite" Enter
wait_for pane_shows "D│"  # flag D: Quorvel steers the rotor
sleep 2
before=$(cpu_ns "$drivers")
ns=$(cpu_over "$pid" "$seconds")
after=$(cpu_ns "$drivers")
tmux_ send-keys -t bench x
awk -v ns="$ns" -v d="$((after - before))" -v s="$seconds" 'BEGIN {
  printf "quorvel CPU seconds over %d s steering the rotor with the rotor box: %.4f (%.3f %% of a core)\n", s, ns / 1e9, ns / 1e7 / s
  printf "qvdrv CPU seconds over the same %d s: %.4f\n", s, d / 1e9 }'
