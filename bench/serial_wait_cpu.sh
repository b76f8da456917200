#!/usr/bin/env bash
# The CPU time Quorvel uses while a TrakBox dialogue waits on the serial line
# (key h, the clock upkeep), with a simulated TrakBox on a pseudo-terminal as
# COM2 (bench/trakbox_line.py):
#   - silent, at 110 baud: the first reply read waits out its 1566 ticks
#     (86 s), asleep in poll;
#   - talking without end at 1200 baud: a character every 8.3 ms, each one
#     waking the read of its line, every line echoed on the screen, until the
#     bound of reading until silent (30 s) ends the step.
# Reports the CPU seconds (user + system) of quorvel over SERIAL_SECONDS
# (default 10) of each. Targets: silent under 0.05 s (asleep); talking, with
# its 120 characters a second and the echo of every line, under 1 % of a
# core (0.1 s per 10 s).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SERIAL_SECONDS:-10}
. bench/lib.sh
python=/usr/bin/python3
[ -x "$python" ] || python=python3
device=""
trap 'kill $device 2>/dev/null || true; tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT

# measure MODE BAUD: quorvel's CPU seconds over $seconds while key h talks
# to a TrakBox of that mode at that rate.
measure() {
  rm -rf "$scratch/station" "$scratch/device"
  cp -r examples/station "$scratch/station"
  printf 'tbcommPort=2\r\ntbbaudRate=%s\r\n' "$2" >> "$scratch/station/quorvel.cfg"
  "$python" bench/trakbox_line.py "$scratch/device" "$1" &
  device=$!
  wait_for test -s "$scratch/device"
  start_pane "$scratch/station" env QUORVEL_COM2="$(cat "$scratch/device")" QUORVEL_START=2026-10-06T00:00:00Z \
    "$PWD/$build/quorvel"
  wait_for pane_shows "Next:"
  tmux_ send-keys -t bench h
  wait_for pane_shows "Updating TrakBox Time"
  sleep 4  # the notice and its key wait: the dialogue is on the line now
  local ns
  ns=$(cpu_over "$pid" "$seconds")
  tmux_ kill-server 2>/dev/null || true
  kill "$device" 2>/dev/null || true
  wait "$device" 2>/dev/null || true
  device=""
  awk -v ns="$ns" 'BEGIN {printf "%.4f\n", ns / 1e9}'
}

silent=$(measure silent 110)
talking=$(measure talkative 1200)
echo "quorvel CPU seconds over $seconds s of a TrakBox read, silent at 110 baud: $silent"
echo "quorvel CPU seconds over $seconds s of a TrakBox talking at 1200 baud: $talking"
