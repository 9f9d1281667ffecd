#!/usr/bin/env bash
# Large folders and whole trees against GNU find printing the same fields
# (size, date, folder, name) with TZ=:/etc/localtime, measured side by side in
# this run, each warmed once and then run RUNS times, best wall time kept;
# peak memory is the largest resident size of the best run's process.
#  1. A flat folder of FLAT_FILES empty files: `zorvik-cli write` against
#     `find DIR -maxdepth 1 -type f -printf`. Targets: time <= 1.0x, peak
#     memory <= 1.5x.
#  2. A tree of TREE_FILES files in folders of 1,000: `zorvik-cli write
#     --recursive` against `find DIR -type f -printf`. Target: time <= 1.2x;
#     memory flat as the tree grows (the same walk over half the tree is
#     measured too).
# The files live on tmpfs (/dev/shm) when it has room, so the disk does not
# decide; elsewhere the default sizes drop to 200,000.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
RUNS=${RUNS:-3}

if [[ ! -x "$CLI" ]]; then
  echo "volumes.sh: $CLI not built" >&2
  exit 1
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "volumes.sh: GNU time (/usr/bin/time) is needed for the peak memory" >&2
  exit 1
fi

ROOT=/dev/shm
if [[ ! -d $ROOT || ! -w $ROOT ]] || (($(df -Pk "$ROOT" | awk 'NR == 2 { print $4 }') < 4 * 1024 * 1024)); then
  ROOT=${TMPDIR:-/tmp}
  DEFAULT_FILES=200000
else
  DEFAULT_FILES=1000000
fi
FLAT_FILES=${FLAT_FILES:-$DEFAULT_FILES}
TREE_FILES=${TREE_FILES:-$DEFAULT_FILES}

WORK=$(mktemp -d "$ROOT/zorvik-bench-volumes.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

# measure OUT COMMAND...: the command's standard output goes to OUT; prints
# "seconds peak_kib" of the fastest of RUNS runs.
measure() {
  python3 - "$RUNS" "$@" <<'EOF'
import os, sys, time
runs, out, argv = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
# GNU time reads the peak: a small parent, so no fork's copy of this
# interpreter counts towards it.
peakFile = out + ".peak" if out != os.devnull else "/tmp/zorvik-bench-peak.%d" % os.getpid()
argv = ["/usr/bin/time", "-f", "%M", "-o", peakFile] + argv
best = None
for _ in range(runs):
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.dup2(os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 1)
        os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
        os.execvp(argv[0], argv)
    _, status = os.waitpid(pid, 0)
    took = time.monotonic() - start
    if status != 0:
        sys.exit("volumes.sh: failed: " + " ".join(argv))
    with open(peakFile) as f:
        peak = int(f.read().split()[-1])
    if best is None or took < best[0]:
        best = (took, peak)
os.unlink(peakFile)
print("%.3f %d" % best)
EOF
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

make_files() { # folder count
  mkdir -p "$1"
  (cd "$1" && seq -f 'file%07.0f.txt' 1 "$2" | xargs touch)
}

FIELDS='%s %TY/%Tm/%Td %h %f\n'
export TZ=:/etc/localtime # for find; zorvik-cli reads the zone once either way

# 1. One flat folder.
make_files "$WORK/flat" "$FLAT_FILES"
"$CLI" write "$WORK/flat" -o "$WORK/flat.CSV" >/dev/null 2>&1
read -r t_find m_find < <(measure "$WORK/find.txt" find "$WORK/flat" -maxdepth 1 -type f -printf "$FIELDS")
read -r t_cli m_cli < <(measure /dev/null "$CLI" write "$WORK/flat" -o "$WORK/flat.CSV")
records=$(grep -c $'\r$' "$WORK/flat.CSV" || true)
echo "write-out of one folder of $FLAT_FILES files on $ROOT ($records records), best of $RUNS:"
echo "  find -maxdepth 1 -printf:   ${t_find}s, peak $(mib "$m_find")"
echo "  zorvik-cli write:           ${t_cli}s, peak $(mib "$m_cli")"
echo "  time ratio:                 $(ratio "$t_cli" "$t_find") (target <= 1.0)"
echo "  memory ratio:               $(ratio "$m_cli" "$m_find") (target <= 1.5)"
rm -rf "$WORK/flat" "$WORK/flat.CSV" "$WORK/find.txt"

# 2. A tree: two halves of 10 folders of folders of 1,000 files each.
per_leaf=1000
leaves=$(((TREE_FILES + per_leaf - 1) / per_leaf))
for ((n = 0; n < leaves; n++)); do
  half=$((n * 2 / leaves))
  make_files "$WORK/tree/h$half/d$((n % 10))/leaf$n" "$per_leaf"
done
tree_files=$((leaves * per_leaf))
"$CLI" write "$WORK/tree" -o "$WORK/tree.CSV" --recursive >/dev/null 2>&1
read -r t_find m_find < <(measure "$WORK/find.txt" find "$WORK/tree" -type f -printf "$FIELDS")
read -r t_cli m_cli < <(measure /dev/null "$CLI" write "$WORK/tree" -o "$WORK/tree.CSV" --recursive)
read -r t_half m_half < <(measure /dev/null "$CLI" write "$WORK/tree/h0" -o "$WORK/half.CSV" --recursive)
records=$(grep -c $'\r$' "$WORK/tree.CSV" || true)
half_records=$(grep -c $'\r$' "$WORK/half.CSV" || true)
echo "recursive write-out of a tree of $tree_files files on $ROOT ($records records), best of $RUNS:"
echo "  find -printf:               ${t_find}s, peak $(mib "$m_find")"
echo "  zorvik-cli write --recursive: ${t_cli}s, peak $(mib "$m_cli")"
echo "  time ratio:                 $(ratio "$t_cli" "$t_find") (target <= 1.2)"
echo "  half the tree ($half_records records): ${t_half}s, peak $(mib "$m_half")"
echo "  peak memory, whole / half tree: $(ratio "$m_cli" "$m_half") (flat: about 1.0)"
