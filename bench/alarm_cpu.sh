#!/usr/bin/env bash
# The CPU time Quorvel uses while the AOS alarm plays: the siren (beepMode 0,
# beepSpeed 1, so 100 ms a step) or with ALARM_MODE=1 the pass's name in Morse,
# long enough to outlast the measurement (numberBeepCycles 200), through the
# sound back end QUORVEL_SOUND names (default wav:FILE in the scratch folder:
# every sample computed and written, as the sound card's player computes them).
# The demo station starts at the demo's instant with beepBefore 32000 s, so
# its next pass is already inside the alarm window. Reports the CPU seconds
# over ALARM_SECONDS (default 60) once the alarm is sounding.
# Target: well under 0.6 s per 60 s (under 1 % of a core).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${ALARM_SECONDS:-60}
mode=${ALARM_MODE:-0}
. bench/lib.sh
cp -r examples/station "$scratch/station"
printf 'beepBefore=32000\r\nbeepMode=%s\r\nbeepSpeed=1\r\nnumberBeepCycles=200\r\nscreenSaveSeconds=0\r\n' "$mode" \
  >> "$scratch/station/quorvel.cfg"
sound=${QUORVEL_SOUND:-wav:$scratch/alarm.wav}

start_pane "$scratch/station" env QUORVEL_SOUND="$sound" QUORVEL_START=2026-10-06T12:00:00Z "$PWD/$build/quorvel"
case "$sound" in
  wav:*) wait_for test -s "${sound#wav:}" ;;  # the first tone is being written
  *) wait_for pane_shows "Next:" ;;
esac
sleep 2
ns=$(cpu_over "$pid" "$seconds")
tmux_ kill-server
awk -v ns="$ns" -v s="$seconds" -v m="$mode" \
  'BEGIN {printf "quorvel CPU seconds over %d s of the AOS alarm (beepMode %d): %.4f (%.2f %% of a core)\n", s, m, ns / 1e9, ns / 1e7 / s}'
