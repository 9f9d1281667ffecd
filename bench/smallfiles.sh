#!/usr/bin/env bash
# Many small files with CRC, against GNU cksum (CRC-32) over the same
# page-cached files on this drive, measured side by side in this run:
#  1. CRC of FILES files of 100 KiB: `zorvik-cli crc` and `zorvik-cli write
#     --crc` against `find | xargs -0 -P$(nproc) cksum`, the files split
#     evenly among the cksum processes as the program spreads them over its
#     threads. Target: at most 1.0. Pinned to one core: against one `cksum`
#     over all the files. Target: at most 1.0.
#  2. The write-out with CRC of SMALL_FILES files of 1 to 4 KiB in folders
#     of 10,000 (`write --recursive --crc`) against `xargs -P$(nproc)
#     cksum` over the same files. Target: at most 1.2 in time and in CPU time.
# Ratios are ours / cksum, medians of RUNS pairs (lib/timing.sh).
#
# Where the time of part 2 goes (perf record -g of `write --recursive --crc`
# of 200,000 such files, 15 cores, load 3 to 20; 2026-12-25):
#  - Before: the list's own thread held 37% of all samples against 8-10% for
#    each of the 8 workers, and sat idle for part of the run waiting for
#    answers. A third of its time was the stat of each file (fstatat, a path
#    lookup per file), another third the futex wake-ups of sleeping workers
#    (try_to_wake_up under pthread_cond_signal).
#  - Now each file's stat is read by the worker that sums it (the write-out
#    asks the look-ahead for facts and sums together), and 16 paths wait for
#    each worker instead of 4, so a worker is woken for 16 files, not 4.
#    Against the earlier build (medians of 5 pairs): 0.75 over 200,000
#    files; over 1,000,000 files 0.67 in time, 0.92 in CPU time, the list and
#    facts file byte for byte the same. Against cksum over 1,000,000 files
#    (load 2): 6.44 before, 4.07 after (4.63 s against 1.08 s), CPU 1.68.
#  - What is left on the list's thread (about 26% of the samples): a quarter
#    wake-ups still; the rest spread thin over building each record (size,
#    date and CRC texts, the name less its extension, the CP932 encoding of the
#    record), the look-ahead's lock taken three times a file and one Job
#    allocated per file, each name decoded twice and its path joined twice, and
#    the sort of each folder's names. No one of them is more than 1-2%. Meeting
#    the target needs the record's bytes built on the workers and handed back
#    in order in blocks of files (one lock and at most one wake-up per block),
#    the list's thread only copying blocks into the writer: a rework of the
#    record loop, not done yet. Tried and dropped, no gain in paired runs:
#    workers taking 4 jobs a time, workers waking each other, paths handed
#    over 4 at a time, the caller never summing a file itself.
#  - Every file costs 2 stats, 1 open, 2 reads, 1 close (strace -c); cksum
#    costs 1 stat less (it stats the open file). Reading the facts from the
#    open file would save one path lookup per file on the workers (CPU).
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
FILES=${FILES:-10000}
SMALL_FILES=${SMALL_FILES:-1000000}

if [[ ! -x "$CLI" ]]; then
  echo "smallfiles.sh: $CLI not built" >&2
  exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-bench-smallfiles.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

# make_files FOLDER COUNT SMALLEST LARGEST PER_FOLDER: COUNT files of random
# bytes, sizes between SMALLEST and LARGEST, PER_FOLDER to a folder (0: one folder).
make_files() {
  python3 - "$@" <<'PY'
import os, random, sys
folder, count, smallest, largest, per = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
rng = random.Random(5)
pool = os.urandom(largest * 64)
for i in range(count):
    where = folder if per == 0 else os.path.join(folder, "d%04d" % (i // per))
    if per == 0 or i % per == 0:
        os.makedirs(where, exist_ok=True)
    size = largest if smallest == largest else rng.randint(smallest, largest)
    at = rng.randrange(0, len(pool) - size)
    with open(os.path.join(where, "f%07d.bin" % i), "wb") as out:
        out.write(pool[at:at + size])
PY
  # On the disk before any timing: the write-out syncs its list, and that sync
  # must not wait for the fixture's own pages still being written.
  sync
}

# 1. 100 KiB files.
make_files "$WORK/files" "$FILES" 102400 102400 0
cat "$WORK"/files/* >/dev/null
batch=$(even_batch "$FILES")
cksum_all() { find "$WORK/files" -type f -print0 | xargs -0 -P"$CORES" -n "$batch" cksum; }
cksum_one() { find "$WORK/files" -type f -print0 | xargs -0 cksum; }
crc_cli() { "$CLI" crc "$WORK"/files/*; }
write_crc() { "$CLI" write "$WORK/files" -o "$WORK/files.CSV" --crc; }
mib=$((FILES * 100 / 1024))
echo "CRC of $FILES page-cached files of 100 KiB ($mib MiB), $CORES cores:"
paired crc_cli cksum_all
report "zorvik-cli crc" "find | xargs -0 -P$CORES -n $batch cksum" "<= 1.0"
paired write_crc cksum_all
report "zorvik-cli write --crc" "find | xargs -0 -P$CORES -n $batch cksum" "<= 1.0"
echo "the same, pinned to core $BENCH_CPU:"
pinned_paired crc_cli cksum_one
report "zorvik-cli crc" "find | xargs -0 cksum" "<= 1.0"
pinned_paired write_crc cksum_one
report "zorvik-cli write --crc" "find | xargs -0 cksum" "<= 1.0"
rm -rf "$WORK/files" "$WORK/files.CSV"

# 2. Many small files in folders.
if ((SMALL_FILES > 0)); then
  make_files "$WORK/tree" "$SMALL_FILES" 1024 4096 10000
  small_batch=$(even_batch "$SMALL_FILES")
  cksum_tree() { find "$WORK/tree" -type f -print0 | xargs -0 -P"$CORES" -n "$small_batch" cksum; }
  write_tree() { "$CLI" write --recursive "$WORK/tree" -o "$WORK/tree.CSV" --crc; }
  echo "write-out with CRC of $SMALL_FILES page-cached files of 1 to 4 KiB in folders of 10,000, $CORES cores:"
  paired write_tree cksum_tree
  report "zorvik-cli write --recursive --crc" "find | xargs -0 -P$CORES cksum" "<= 1.2, cpu <= 1.2"
  records=$(grep -c $'\r$' "$WORK/tree.CSV" || true)
  echo "  ($records records)"
fi
