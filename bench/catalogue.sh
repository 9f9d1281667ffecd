#!/usr/bin/env bash
# The write-out against reference work measured side by side in this run:
#  1. 100,000 empty files, no CRC: `zorvik-cli write` against GNU find printing
#     size, date and name (find with TZ=:/etc/localtime, so glibc does not
#     re-read the time-zone file for every date; zorvik-cli in the caller's
#     own environment). Target: within 1.5x.
#  2. CRC output over large page-cached files: `zorvik-cli write --crc` against
#     an outside checksum tool over the same files,
#     `find DIR -type f -print0 | xargs -0 cksum` (GNU cksum, CRC-32), each
#     warmed once and then timed the same number of runs, best run kept.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
RUNS=${RUNS:-5}
EMPTY_FILES=${EMPTY_FILES:-100000}
LARGE_FILES=${LARGE_FILES:-4}
LARGE_MIB=${LARGE_MIB:-256}

if [[ ! -x "$CLI" ]]; then
  echo "catalogue.sh: $CLI not built" >&2
  exit 1
fi

WORK=$(mktemp -d /tmp/zorvik-bench-catalogue.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM

# 1. Listing many empty files.
mkdir "$WORK/empty"
(cd "$WORK/empty" && seq -f 'file%06g.txt' 1 "$EMPTY_FILES" | xargs touch)
find_listing() {
  TZ=:/etc/localtime find "$WORK/empty" -maxdepth 1 -type f -printf '%s %TY/%Tm/%Td %f\n' >"$WORK/find.txt"
}
cli_listing() { "$CLI" write "$WORK/empty" -o "$WORK/empty.CSV"; }
cli_listing >/dev/null 2>&1 # warm the directory caches for both
find_listing
t_find=$(best_of find_listing)
t_cli=$(best_of cli_listing)
records=$(grep -c $'\r$' "$WORK/empty.CSV" || true)
echo "listing $EMPTY_FILES empty files ($records records):"
echo "  find -printf (TZ=:/etc/localtime): ${t_find}s"
echo "  zorvik-cli write:                  ${t_cli}s"
echo "  ratio zorvik-cli / find:           $(ratio "$t_cli" "$t_find") (target <= 1.5)"
rm -rf "$WORK/empty" "$WORK/empty.CSV" "$WORK/find.txt"

# 2. CRC output over large page-cached files.
mkdir "$WORK/large"
for ((n = 1; n <= LARGE_FILES; n++)); do
  head -c "$((LARGE_MIB * 1024 * 1024))" /dev/urandom >"$WORK/large/part$n.bin"
done
cat "$WORK"/large/* >/dev/null
cksum_all() { find "$WORK/large" -type f -print0 | xargs -0 cksum; }
cli_crc_listing() { "$CLI" write "$WORK/large" -o "$WORK/large.CSV" --crc; }
cksum_all >/dev/null
cli_crc_listing >/dev/null 2>&1
t_cksum=$(best_of cksum_all)
t_write=$(best_of cli_crc_listing)
records=$(grep -c $'\r$' "$WORK/large.CSV" || true)
total_mib=$((LARGE_FILES * LARGE_MIB))
mibs() { awk -v m="$total_mib" -v t="$1" 'BEGIN { printf "%.0f", m / t }'; }
echo "CRC over $LARGE_FILES files of $LARGE_MIB MiB, page-cached ($records records), best of $RUNS:"
echo "  find -print0 | xargs -0 cksum:     ${t_cksum}s ($(mibs "$t_cksum") MiB/s)"
echo "  zorvik-cli write --crc:            ${t_write}s ($(mibs "$t_write") MiB/s)"
echo "  ratio write --crc / cksum:         $(ratio "$t_write" "$t_cksum")"
