# Shared pieces of the whole-process measurements: the release build of
# quorvel, a private tmux server, a process's CPU time and waiting for a
# condition. Sourced by the scripts beside it, from the project's top folder.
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

wait_for() {  # condition command..., up to 60 s
  for _ in $(seq 1200); do "$@" && return 0; sleep 0.05; done
  echo "timed out waiting for: $*" >&2
  return 1
}
pane_shows() { tmux_ capture-pane -p -t bench | grep -q "$1"; }

# start_pane FOLDER COMMAND...: runs the command in FOLDER in an 80 x 25 pane
# named bench and sets pid to its process id.
start_pane() {
  local folder=$1
  shift
  rm -f "$scratch/pid"
  tmux_ new-session -d -x 80 -y 25 -s bench sh -c 'echo $$ > "$0"; cd "$1"; shift; exec "$@"' \
    "$scratch/pid" "$folder" "$@"
  wait_for test -s "$scratch/pid"
  pid=$(cat "$scratch/pid")
}

# cpu_over PID SECONDS: the CPU nanoseconds the process uses over SECONDS.
cpu_over() {
  local before after
  before=$(cpu_ns "$1")
  sleep "$2"
  after=$(cpu_ns "$1")
  echo $((after - before))
}
