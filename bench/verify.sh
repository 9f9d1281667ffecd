#!/usr/bin/env bash
# Verification of a list of FILES files without CRC (`zorvik-cli verify`)
# against the write-out of the same files, measured side by side in this run:
# the recursive write-out of a tree (FOLDERS folders) where `write --recursive`
# exists, else the write-out of one flat folder. GNU find printing size, date
# and name over the same files (TZ=:/etc/localtime) is timed too, as the plain
# cost of looking at them. Ratios are verify / the other, medians of RUNS
# pairs (lib/timing.sh). Target: verify / write-out at most 1.2.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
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
sync
# The write-out times writing a list of its own, so that the one verified stays.
write_other() { "$CLI" write --recursive "$WORK/tree" -o "$WORK/other.CSV"; }
echo "verifying a list of $records files without CRC ($unchanged unchanged), $mode:"
paired verify_list write_other
report "zorvik-cli verify" "$write_name" "<= 1.2"
paired verify_list find_listing
report "zorvik-cli verify" "find -printf (TZ=:/etc/localtime)"
