#!/usr/bin/env bash
# The CPU time Quorvel uses while the screen saver shows its line patterns
# (screenSaveMode=2, the defaults' 500 lines a frame, a frame a second) on a
# real terminal (a detached tmux pane, UTF-8), with the demo station waiting
# for its next pass. Reports the CPU seconds (user + system) over
# SAVER_SECONDS (default 60) once the saver shows.
# Target: well under 0.6 s per 60 s (under 1 % of a core).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SAVER_SECONDS:-60}
. bench/lib.sh
cp -r examples/station "$scratch/station"
printf 'screenSaveSeconds=2\r\nscreenSaveMode=2\r\n' >> "$scratch/station/quorvel.cfg"

start_pane "$scratch/station" env QUORVEL_SOUND=none QUORVEL_START=2026-10-06T00:00:00Z "$PWD/$build/quorvel"
wait_for pane_shows "Next:"
wait_for sh -c "! tmux -u -L '$socket' -f /dev/null capture-pane -p -t bench | grep -q 'Next:'"
sleep 2
ns=$(cpu_over "$pid" "$seconds")
tmux_ send-keys -t bench x
awk -v ns="$ns" -v s="$seconds" \
  'BEGIN {printf "quorvel CPU seconds over %d s of the saver'"'"'s line patterns: %.4f (%.2f %% of a core)\n", s, ns / 1e9, ns / 1e7 / s}'
