#!/usr/bin/env bash
# Everything a station sees of the orbit model, written to files so that two
# builds can be compared byte for byte (diff -r): for every set of every real
# element file given (default tests/data), qvpredict state at instants from
# three days before to thirty days after its epoch (one run per instant, and
# all instants in one run), qvpredict passes over the two days after its
# epoch, and, for every file, the schedule (qvpredict schedule) and the pass.txt
# Quorvel writes at start-up for a station of its first 15 satellites.
# Run from the project's top folder:
#   bench/orbit_outputs.sh BUILD OUT [ELEMENT FILE...]
set -euo pipefail
build=$1
out=$2
shift 2
[ $# -gt 0 ] || set -- tests/data/tle-*.txt tests/data/keps-verbose-*.txt
qvpredict=$(realpath "$build/apps/qvpredict/qvpredict" 2>/dev/null || realpath "$build/qvpredict")
quorvel=$(realpath "$build/apps/quorvel/quorvel" 2>/dev/null || realpath "$build/quorvel")
mkdir -p "$out"
out=$(realpath "$out")
export TZ=America/Chicago

# The pass.txt Quorvel writes at start-up in STATION with its clock at START,
# run on a pane of a private tmux server and stopped once the file is there.
generated_pass_file() {
  local socket="quorvel-outputs-$$"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$1' && QUORVEL_START=@$2 exec '$quorvel'"
  for _ in $(seq 600); do [ -s "$1/pass.txt" ] && break; sleep 0.05; done
  tmux -L "$socket" kill-server 2>/dev/null || true
  cat "$1/pass.txt"
}

# The calendar second of a YYDDD.DDDDDDDD epoch.
epoch_seconds() {
  awk -v e="$1" 'BEGIN {
    yy = int(e / 1000); year = yy < 57 ? 2000 + yy : 1900 + yy
    days = 0; for (y = 1970; y < year; y++) days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365
    printf "%d\n", (days + e - yy * 1000 - 1) * 86400 }'
}

# name<TAB>epoch of each set: two-line files (the line before each line 1),
# verbose files (Satellite: and Epoch time:).
sets_of() {
  case $1 in
    *verbose*) tr -d '\r' < "$1" | awk -F': *' '/^Satellite:/ {n = $2} /^Epoch time:/ {print n "\t" $2}' ;;
    *) tr -d '\r' < "$1" | awk '/^1 / && prev != "" {sub(/ +$/, "", prev); print prev "\t" substr($0, 19, 14)} {prev = $0}' ;;
  esac
}

for file in "$@"; do
  base=$(basename "$file" .txt)
  folder=$(mktemp -d)
  cp "$file" "$folder/keps.txt"
  [ "${base#keps-verbose}" != "$base" ] && printf 'twoLineKeps=0\n' > "$folder/quorvel.cfg"
  : > "$out/$base.state"
  : > "$out/$base.passes"
  first=""
  while IFS=$'\t' read -r name epoch; do
    t0=$(epoch_seconds "$epoch")
    first=${first:-$t0}
    times=()
    for offset in -259200 -259140 0 864 21600 86400 86415 604800 1235520 2592000; do times+=($((t0 + offset))); done
    {
      echo "# $name"
      for t in "${times[@]}"; do (cd "$folder" && "$qvpredict" state keps.txt "$name" "$t") || true; done
      echo "# $name, one run"
      (cd "$folder" && "$qvpredict" state keps.txt "$name" "${times[@]}") || true
    } >> "$out/$base.state" 2>&1
    { echo "# $name"; (cd "$folder" && "$qvpredict" passes keps.txt "$name" "$t0" $((t0 + 172800))) || true; } \
      >> "$out/$base.passes" 2>&1
  done < <(sets_of "$file")

  # A station of the file's first 15 satellites (the first word of each
  # name), its pass file generated at the first set's epoch.
  station="$folder/station"
  cp -r examples/station "$station"
  rm -f "$station"/pass.txt "$station"/orbs*.ele
  cp "$file" "$station/orbs280n.ele"
  [ "${base#keps-verbose}" != "$base" ] && sed -i 's/^twoLineKeps=.*/twoLineKeps=0/' "$station/quorvel.cfg"
  sets_of "$file" | awk -F'\t' '{split($1, w, " "); if (!(w[1] in seen)) {seen[w[1]] = 1; print w[1] " 5 3 0 0 0000-2359"}}' |
    head -15 > "$station/quorvel.pri"
  "$qvpredict" schedule "$station" "$first" 48 > "$out/$base.schedule" 2>&1 || true
  generated_pass_file "$station" "$first" > "$out/$base.pass.txt"
  rm -rf "$folder"
done
