#!/usr/bin/env bash
# The ZIP test of one archive of 2,000 members (about 1 GB of data, half
# stored, half deflated) on a fixed drive: `zorvik-cli zipcheck` (members
# tested by several threads at once) against `unzip -tqq` on the same
# page-cached archive, each warmed once and then timed the same number of
# runs, interleaved, best run kept. Target: at most 0.2x unzip's time.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
RUNS=${RUNS:-5}
MEMBERS=${MEMBERS:-2000}
MEMBER_KIB=${MEMBER_KIB:-512}

if [[ ! -x "$CLI" ]]; then
  echo "zipcheck.sh: $CLI not built" >&2
  exit 1
fi
if ! command -v unzip >/dev/null; then
  echo "skipped: unzip is not installed (make bench-deps)"
  exit 0
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-bench-zipcheck.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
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

ours_best="" unzip_best=""
time_once() {
  local start end
  start=$(now_ns)
  "$@" >/dev/null 2>&1 || { echo "FAILED: $*" >&2; exit 1; }
  end=$(now_ns)
  echo $((end - start))
}
"$CLI" zipcheck "$ARCHIVE" >/dev/null
unzip -tqq "$ARCHIVE" >/dev/null
for ((i = 0; i < RUNS; i++)); do
  t=$(time_once "$CLI" zipcheck "$ARCHIVE")
  if [[ -z "$ours_best" || $t -lt $ours_best ]]; then ours_best=$t; fi
  t=$(time_once unzip -tqq "$ARCHIVE")
  if [[ -z "$unzip_best" || $t -lt $unzip_best ]]; then unzip_best=$t; fi
done
size_mb=$(awk -v b="$(stat -c %s "$ARCHIVE")" 'BEGIN { printf "%.0f", b / 1e6 }')
secs() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
echo "ZIP test of $MEMBERS members of $MEMBER_KIB KiB (archive $size_mb MB, page-cached), best of $RUNS:"
echo "  unzip -tqq:          $(secs "$unzip_best")s"
echo "  zorvik-cli zipcheck: $(secs "$ours_best")s"
echo "  ratio zipcheck / unzip: $(awk -v a="$ours_best" -v b="$unzip_best" 'BEGIN { printf "%.2f", a / b }') (target <= 0.20)"
