#!/usr/bin/env bash
# The write-out against reference work measured side by side in this run:
#  1. 100,000 empty files, no CRC: `zorvik-cli write` against GNU find printing
#     size, date and name (find with TZ=:/etc/localtime, so glibc does not
#     re-read the time-zone file for every date, as zorvik-cli settles it
#     itself). Target: within 1.5x.
#  2. CRC output over large page-cached files: `zorvik-cli write --crc` against
#     GNU cksum (CRC-32) over the same files, one cksum process a file and
#     $(nproc) at once (`xargs -0 -P$(nproc) -n 1 cksum`); pinned to one core,
#     against one cksum of them all.
# Ratios are ours / the other, medians of RUNS pairs (lib/timing.sh).
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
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
sync
paired cli_listing find_listing
records=$(grep -c $'\r$' "$WORK/empty.CSV" || true)
echo "listing $EMPTY_FILES empty files ($records records):"
report "zorvik-cli write" "find -printf (TZ=:/etc/localtime)" "<= 1.5"
rm -rf "$WORK/empty" "$WORK/empty.CSV" "$WORK/find.txt"

# 2. CRC output over large page-cached files.
mkdir "$WORK/large"
for ((n = 1; n <= LARGE_FILES; n++)); do
  head -c "$((LARGE_MIB * 1024 * 1024))" /dev/urandom >"$WORK/large/part$n.bin"
done
sync
cat "$WORK"/large/* >/dev/null
cksum_all() { find "$WORK/large" -type f -print0 | xargs -0 -P"$CORES" -n 1 cksum; }
cksum_one() { find "$WORK/large" -type f -print0 | xargs -0 cksum; }
cli_crc_listing() { "$CLI" write "$WORK/large" -o "$WORK/large.CSV" --crc; }
total_mib=$((LARGE_FILES * LARGE_MIB))
echo "CRC over $LARGE_FILES files of $LARGE_MIB MiB ($total_mib MiB), page-cached, $CORES cores:"
paired cli_crc_listing cksum_all
report "zorvik-cli write --crc" "find | xargs -0 -P$CORES -n 1 cksum"
echo "the same, pinned to core $BENCH_CPU:"
pinned_paired cli_crc_listing cksum_one
report "zorvik-cli write --crc" "find | xargs -0 cksum"
