#!/usr/bin/env bash
# The CPU time a waiting Quorvel uses. Runs "quorvel B" in an empty folder on
# a real terminal (a detached tmux pane), where it stops at the box about the
# missing configuration file until a key comes, and reports the CPU seconds
# (user + system) it spends there over IDLE_SECONDS (default 10). A wait that
# sleeps in poll() gives a figure close to 0 (target: under 0.05 s).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${IDLE_SECONDS:-10}
build=build-bench
scripts/install-deps
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quorvel >/dev/null

socket="quorvel-bench-$$"
scratch=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
tmux_() { tmux -u -L "$socket" -f /dev/null "$@"; }

# CPU time of a process in nanoseconds: the scheduler's own account where the
# kernel keeps one, else user + system clock ticks.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{print $1}' "/proc/$1/schedstat"
  else
    awk -v tick="$(getconf CLK_TCK)" '{printf "%d\n", ($14 + $15) * 1e9 / tick}' "/proc/$1/stat"
  fi
}

wait_for() {  # condition command..., up to 20 s
  for _ in $(seq 400); do "$@" && return 0; sleep 0.05; done
  echo "timed out waiting for: $*" >&2
  return 1
}
pane_shows() { tmux_ capture-pane -p -t bench | grep -q "$1"; }

# measure PROGRAM ARGUMENT BOX_TEXT SECONDS: prints the CPU seconds spent
# while the box is up.
measure() {
  rm -f "$scratch/pid"
  mkdir -p "$scratch/station"
  tmux_ new-session -d -x 80 -y 25 -s bench sh -c 'echo $$ > "$0"; cd "$1"; exec "$2" $3' \
    "$scratch/pid" "$scratch/station" "$1" "$2"
  wait_for test -s "$scratch/pid"
  local pid
  pid=$(cat "$scratch/pid")
  wait_for pane_shows "$3"
  local before after
  before=$(cpu_ns "$pid")
  sleep "$4"
  after=$(cpu_ns "$pid")
  tmux_ send-keys -t bench Enter
  wait_for sh -c "! kill -0 $pid 2>/dev/null"
  tmux_ kill-server 2>/dev/null || true
  awk -v ns=$((after - before)) 'BEGIN {printf "%.4f\n", ns / 1e9}'
}

seconds_used=$(measure "$PWD/$build/quorvel" B "Hit any key" "$seconds")
echo "quorvel CPU seconds while waiting at a box for $seconds s: $seconds_used"
