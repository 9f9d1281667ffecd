#!/usr/bin/env bash
# The ZIP test, against `unzip -tqq` over the same page-cached archives on a
# fixed drive, measured side by side in this run:
#  1. ARCHIVES (440) small real archives (bench/lib/makezips.sh: this machine's
#     wheels, jars and test zips, topped up with archives zip makes of real
#     files): `zorvik-cli zipcheck` of them all against `xargs -P$(nproc) -n 1
#     unzip -tqq`, unzip taking one archive a process. Target: at most 1.0.
#     Pinned to one core: against `xargs -n 1 unzip -tqq`. And ours on all
#     cores against ours on one: never slower, CPU time at most 1.2x.
#  2. One archive of MEMBERS members of MEMBER_KIB KiB (half stored, half
#     deflated), whose members are tested several at once: against one
#     `unzip -tqq` of it, which has no other way; and pinned to one core.
# Ratios are ours / the other, medians of RUNS pairs (lib/timing.sh).
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
ARCHIVES=${ARCHIVES:-440}
MEMBERS=${MEMBERS:-2000}
MEMBER_KIB=${MEMBER_KIB:-512}

if [[ ! -x "$CLI" ]]; then
  echo "zipcheck.sh: $CLI not built" >&2
  exit 1
fi
if ! command -v unzip >/dev/null || ! command -v zip >/dev/null; then
  echo "skipped: unzip or zip is not installed (make bench-deps)"
  exit 0
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-bench-zipcheck.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

# 1. Many small real archives.
made=$(bash "$(dirname "$0")/lib/makezips.sh" "$WORK/small" "$ARCHIVES")
sync
cat "$WORK"/small/* >/dev/null
# Both sides' exit statuses are left alone: a test archive may be meant to fail.
ours_small() { "$CLI" zipcheck "$WORK"/small/* || true; }
unzip_small() { find "$WORK/small" -type f -print0 | xargs -0 -P"$CORES" -n 1 unzip -tqq || true; }
unzip_small_one() { find "$WORK/small" -type f -print0 | xargs -0 -n 1 unzip -tqq || true; }
ours_small_pinned() { taskset -c "$BENCH_CPU" "$CLI" zipcheck "$WORK"/small/* || true; }
size_mib=$(du -sm "$WORK/small" | cut -f1)
echo "ZIP test of $made small archives ($size_mib MiB, page-cached), $CORES cores:"
paired ours_small unzip_small
report "zorvik-cli zipcheck" "xargs -P$CORES -n 1 unzip -tqq" "<= 1.0"
echo "the same, pinned to core $BENCH_CPU:"
pinned_paired ours_small unzip_small_one
report "zorvik-cli zipcheck" "xargs -n 1 unzip -tqq" "<= 1.0"
echo "ours on all $CORES cores against ours on core $BENCH_CPU:"
paired ours_small ours_small_pinned
report "zorvik-cli zipcheck, all cores" "zorvik-cli zipcheck, one core" "<= 1.0, cpu <= 1.2"
rm -rf "$WORK/small"

# 2. One archive of many large members.
if ((MEMBERS > 0)); then
  ARCHIVE="$WORK/members.zip"
  python3 - "$ARCHIVE" "$MEMBERS" "$MEMBER_KIB" <<'PY'
import os, random, sys, zipfile
path, members, kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
words = [bytes(random.Random(i).choices(b"abcdefghijklmnopqrstuvwxyz", k=1 + i % 9)) for i in range(4000)]
rng = random.Random(7)
with zipfile.ZipFile(path, "w") as archive:
    for i in range(members):
        if i % 2:
            data = os.urandom(kib * 1024)
            archive.writestr("stored/%05d.bin" % i, data, compress_type=zipfile.ZIP_STORED)
        else:
            text = b" ".join(rng.choices(words, k=kib * 1024 // 5))[: kib * 1024]
            archive.writestr("text/%05d.txt" % i, text, compress_type=zipfile.ZIP_DEFLATED, compresslevel=6)
PY
  sync
  ours_large() { "$CLI" zipcheck "$ARCHIVE"; }
  unzip_large() { unzip -tqq "$ARCHIVE"; }
  size_mb=$(awk -v b="$(stat -c %s "$ARCHIVE")" 'BEGIN { printf "%.0f", b / 1e6 }')
  echo "ZIP test of one archive of $MEMBERS members of $MEMBER_KIB KiB ($size_mb MB, page-cached), $CORES cores:"
  paired ours_large unzip_large
  report "zorvik-cli zipcheck" "unzip -tqq"
  echo "the same, pinned to core $BENCH_CPU:"
  pinned_paired ours_large unzip_large
  report "zorvik-cli zipcheck" "unzip -tqq"
fi
