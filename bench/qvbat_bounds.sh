#!/usr/bin/env bash
# Peak memory (RSS) and wall time of qvbat, the command interpreter, where
# its input has no size limit: TYPE of a 300 MB sparse file, FOR over a
# folder of 100,000 files, and SET over 40,000 names (a FOR over 10,000,
# 20,000 and 40,000 files setting a variable named after each, so the
# times show how SET grows; past 32,768 bytes each SET is refused with "Out
# of environment space"). Targets: TYPE and FOR under 64 MB and 60 s each.
# Needs GNU time (/usr/bin/time). FILES (default 100000) changes the FOR folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target qvbat >/dev/null
qvbat=$PWD/$build/qvbat
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# measure WHAT COMMAND LINE: runs qvbat on it in this folder (C:), its
# output thrown away, and prints the peak RSS and the wall time.
measure() {
  local what=$1
  shift
  /usr/bin/time -f '%M %e' -o time.txt "$qvbat" "$@" >/dev/null 2>&1 || true
  read -r kb seconds <time.txt
  printf '%-44s peak RSS %7.1f MB  %6.2f s\n' "$what" "$(echo "$kb / 1024" | bc -l)" "$seconds"
}

# files FOLDER COUNT: COUNT empty files in FOLDER.
files() {
  mkdir -p "$1"
  (cd "$1" && seq -f 'f%06g.dat' 1 "$2" | xargs touch)
}

truncate -s 300M big.dat
measure "type of a 300 MB sparse file" "type big.dat > nul"

count=${FILES:-100000}
files many "$count"
measure "for over $count files" "for %f in (many\\*.*) do echo %f > nul"

for names in 10000 20000 40000; do
  files "names$names" "$names"
  measure "for ... set over $names names" "for %f in (names$names\\*.*) do set %f=1"
done
