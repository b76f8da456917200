#!/usr/bin/env bash
# The CPU time a waiting Quorvel uses. Runs "quorvel B" in an empty folder on
# a real terminal (a detached tmux pane), where it stops at the box about the
# missing configuration file until a key comes, and reports the CPU seconds
# (user + system) it spends there over IDLE_SECONDS (default 10). A wait that
# sleeps in poll() gives a figure close to 0 (target: under 0.05 s).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${IDLE_SECONDS:-10}
. bench/lib.sh
# measure PROGRAM ARGUMENT BOX_TEXT SECONDS: prints the CPU seconds spent
# while the box is up.
measure() {
  mkdir -p "$scratch/station"
  start_pane "$scratch/station" "$1" "$2"
  wait_for pane_shows "$3"
  local ns
  ns=$(cpu_over "$pid" "$4")
  tmux_ send-keys -t bench Enter
  wait_for sh -c "! kill -0 $pid 2>/dev/null"
  tmux_ kill-server 2>/dev/null || true
  awk -v ns="$ns" 'BEGIN {printf "%.4f\n", ns / 1e9}'
}

seconds_used=$(measure "$PWD/$build/quorvel" B "Hit any key" "$seconds")
echo "quorvel CPU seconds while waiting at a box for $seconds s: $seconds_used"
