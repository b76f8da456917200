#!/usr/bin/env bash
# Start-up time: from launching Quorvel to the last byte of its first full
# screen, as a whole process on a pseudo-terminal of 80 x 25, with a full
# station: 99 element sets (the 2026 bulletin and two sets of 2024) and a
# pass file of 400 passes (the list's capacity; Quorvel generates it once,
# here, on a tmux pane). The first screen is over when the terminal has been
# quiet for QUIET_MS (default 400; the clock line then changes once a second).
# Reports the median, minimum and maximum over RUNS (default 15) launches,
# and the same for /bin/echo launched alike. Target: a median under 10 ms.
# Run from the project's top folder:
#   bench/startup_time.sh [TZ]     (default: TZ unset, the system's zone)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-15}
quiet_ms=${QUIET_MS:-400}
if [ $# -gt 0 ]; then export TZ=$1; else unset TZ; fi
. bench/lib.sh
start=2026-10-06T12:00:00Z
quorvel=${QUORVEL:-$PWD/$build/quorvel}  # another build of it, for a comparison

station="$scratch/station"
cp -r examples/station "$station"
rm -f "$station"/pass.txt "$station"/orbs*.ele
cat tests/data/tle-amsat-bulletin-2026.txt tests/data/tle-amateur-2024.txt > "$station/orbs280n.ele"
# Forty satellites of the bulletin over four days fill the list.
tr -d '\r' < tests/data/tle-amsat-bulletin-2026.txt | awk '/^1 / {split(prev, w, " "); print w[1] " 5 3 0 0 0000-2359"} {prev = $0}' |
  awk '!seen[$1]++' | head -40 > "$station/quorvel.pri"
sed -i 's/^kepSearchHours=.*/kepSearchHours=96/' "$station/quorvel.cfg"

start_pane "$station" env QUORVEL_START="$start" "$quorvel"
wait_for test -s "$station/pass.txt"
tmux_ kill-server
passes=$(grep -c "^ *[0-9]" "$station/pass.txt" || true)
cp "$station/pass.txt" "$scratch/pass.txt"

python3 - "$quorvel" "$station" "$start" "$runs" "$quiet_ms" "$passes" "$scratch/pass.txt" <<'EOF'
import fcntl, os, select, shutil, signal, statistics, struct, sys, termios, time

program, station, start, runs, quiet_ms, passes, saved = sys.argv[1:]
runs, quiet = int(runs), int(quiet_ms) / 1000.0


def launch(argv, folder):
    """Milliseconds from the spawn to the last byte before the first quiet spell."""
    fd, terminal = os.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    name = os.ttyname(terminal)
    os.close(terminal)
    # The child's own session, the terminal its controlling one and its three streams.
    actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0), (os.POSIX_SPAWN_DUP2, 0, 1),
               (os.POSIX_SPAWN_DUP2, 0, 2)]
    env = dict(os.environ, TERM="xterm-256color", QUORVEL_START=start)
    here = os.getcwd()
    os.chdir(folder)
    began = time.monotonic()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
    os.chdir(here)
    last = None
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            if last is not None:
                break
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        last = time.monotonic()
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    return (last - began) * 1000


def quorvel():
    shutil.copy(saved, os.path.join(station, "pass.txt"))
    return launch([program], station)


def figures(times):
    times = sorted(times)
    return "median %.1f ms, min %.1f ms, max %.1f ms" % (statistics.median(times), times[0], times[-1])


quorvel()  # warm-up: the program and its files in the page cache
print("start-up to the full first screen, 99 sets and %s passes (TZ %s), %d runs: %s"
      % (passes, os.environ.get("TZ", "unset"), runs, figures([quorvel() for _ in range(runs)])))
print("the same launch of /bin/echo (what launching alone costs here): %s"
      % figures([launch(["/bin/echo", "x"], station) for _ in range(runs)]))
EOF
