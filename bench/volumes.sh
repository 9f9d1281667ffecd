#!/usr/bin/env bash
# Large folders and whole trees against GNU find printing the same fields
# (size, date, folder, name) with TZ=:/etc/localtime, measured side by side in
# this run; time ratios are ours / find, medians of RUNS pairs (lib/timing.sh);
# peak memory is the largest resident size of one more run of each.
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

mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

make_files() { # folder count
  mkdir -p "$1"
  (cd "$1" && seq -f 'file%07.0f.txt' 1 "$2" | xargs touch)
}

FIELDS='%s %TY/%Tm/%Td %h %f\n'
export TZ=:/etc/localtime # for find; zorvik-cli reads the zone once either way

# 1. One flat folder.
make_files "$WORK/flat" "$FLAT_FILES"
find_flat() { find "$WORK/flat" -maxdepth 1 -type f -printf "$FIELDS" >"$WORK/find.txt"; }
cli_flat() { "$CLI" write "$WORK/flat" -o "$WORK/flat.CSV"; }
paired cli_flat find_flat
m_find=$(peak_kib find "$WORK/flat" -maxdepth 1 -type f -printf "$FIELDS")
m_cli=$(peak_kib "$CLI" write "$WORK/flat" -o "$WORK/flat.CSV")
records=$(grep -c $'\r$' "$WORK/flat.CSV" || true)
echo "write-out of one folder of $FLAT_FILES files on $ROOT ($records records):"
report "zorvik-cli write" "find -maxdepth 1 -printf" "<= 1.0"
echo "  peak memory: find $(mib "$m_find"), zorvik-cli $(mib "$m_cli"), ratio $(ratio "$m_cli" "$m_find") (target <= 1.5)"
rm -rf "$WORK/flat" "$WORK/flat.CSV" "$WORK/find.txt"

# 2. A tree: two halves of 10 folders of folders of 1,000 files each.
per_leaf=1000
leaves=$(((TREE_FILES + per_leaf - 1) / per_leaf))
for ((n = 0; n < leaves; n++)); do
  half=$((n * 2 / leaves))
  make_files "$WORK/tree/h$half/d$((n % 10))/leaf$n" "$per_leaf"
done
tree_files=$((leaves * per_leaf))
find_tree() { find "$WORK/tree" -type f -printf "$FIELDS" >"$WORK/find.txt"; }
cli_tree() { "$CLI" write "$WORK/tree" -o "$WORK/tree.CSV" --recursive; }
paired cli_tree find_tree
m_find=$(peak_kib find "$WORK/tree" -type f -printf "$FIELDS")
m_cli=$(peak_kib "$CLI" write "$WORK/tree" -o "$WORK/tree.CSV" --recursive)
m_half=$(peak_kib "$CLI" write "$WORK/tree/h0" -o "$WORK/half.CSV" --recursive)
records=$(grep -c $'\r$' "$WORK/tree.CSV" || true)
half_records=$(grep -c $'\r$' "$WORK/half.CSV" || true)
echo "recursive write-out of a tree of $tree_files files on $ROOT ($records records):"
report "zorvik-cli write --recursive" "find -printf" "<= 1.2"
echo "  peak memory: find $(mib "$m_find"), zorvik-cli $(mib "$m_cli"), half the tree ($half_records records) $(mib "$m_half")"
echo "  peak memory, whole / half tree: $(ratio "$m_cli" "$m_half") (flat: about 1.0)"
