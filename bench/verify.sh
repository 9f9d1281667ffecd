#!/usr/bin/env bash
# Verification of a list of FILES files without CRC (`zorvik-cli verify`)
# against the write-out of the same files, measured side by side in this run:
# the recursive write-out of a tree (FOLDERS folders) where `write --recursive`
# exists, else the write-out of one flat folder. GNU find printing size, date
# and name over the same files (TZ=:/etc/localtime) is timed too, as the plain
# cost of looking at them. Each is warmed once, then the best of RUNS runs is
# kept. Target: verify / write-out at most 1.5.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
RUNS=${RUNS:-5}
FILES=${FILES:-100000}
FOLDERS=${FOLDERS:-100}

if [[ ! -x "$CLI" ]]; then
  echo "verify.sh: $CLI not built" >&2
  exit 1
fi

WORK=$(mktemp -d /tmp/zorvik-bench-verify.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM

mode="recursive write-out of $FOLDERS folders"
per=$((FILES / FOLDERS))
for ((f = 1; f <= FOLDERS; f++)); do
  d=$(printf '%s/tree/folder%03d' "$WORK" "$f")
  mkdir -p "$d"
  (cd "$d" && seq -f 'file%06g.txt' 1 "$per" | xargs touch)
done
write_out() { "$CLI" write --recursive "$WORK/tree" -o "$WORK/list.CSV"; }
write_name="zorvik-cli write --recursive:"
find_listing() {
  TZ=:/etc/localtime find "$WORK/tree" -type f -printf '%s %TY/%Tm/%Td %h %f\n' >"$WORK/find.txt"
}
verify_list() { "$CLI" verify "$WORK/list.CSV" >"$WORK/verify.txt"; }

write_out >/dev/null 2>&1 # the list, and warm caches for all three
records=$(grep -c $'\r$' "$WORK/list.CSV" || true)
verify_list 2>/dev/null || { echo "verify.sh: the fresh list did not verify unchanged" >&2; exit 1; }
unchanged=$(grep -c '^unchanged' "$WORK/verify.txt" || true)
find_listing

t_find=$(best_of find_listing)
t_write=$(best_of write_out)
t_verify=$(best_of verify_list)
echo "verifying a list of $records files without CRC ($unchanged unchanged), $mode, best of $RUNS:"
echo "  find -printf (TZ=:/etc/localtime): ${t_find}s"
printf '  %-35s%ss\n' "$write_name" "$t_write"
echo "  zorvik-cli verify:                 ${t_verify}s"
echo "  ratio verify / write-out:          $(ratio "$t_verify" "$t_write") (target <= 1.5)"
echo "  ratio verify / find:               $(ratio "$t_verify" "$t_find")"
