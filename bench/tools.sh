#!/usr/bin/env bash
# The list tools against copying the same bytes, measured side by side in this run:
#  1. `zorvik-cli merge` of 100 lists of 10,000 records against `cat` of the
#     same files into one file. Target: within 3x. Its peak memory against
#     that of merging the largest list alone: bounded by the largest list,
#     not by the sum.
#  2. `zorvik-cli convert --from 1.10` of a 1,000,000-record list against
#     `cat` of it into a new file. Target: within 3x.
# Ratios are ours / the other, medians of RUNS pairs (lib/timing.sh); a fifth
# of the names are Japanese (CP932).
# Both tools sync the new file to the disk before it replaces the old one, so
# each is also set against `cat` followed by `sync` of the copy: on a disk
# file system that sync alone can take more than the 3x allowed over `cat`.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
LISTS=${LISTS:-100}
LIST_RECORDS=${LIST_RECORDS:-10000}
CONVERT_RECORDS=${CONVERT_RECORDS:-1000000}

if [[ ! -x "$CLI" ]]; then
  echo "tools.sh: $CLI not built" >&2
  exit 1
fi

WORK=$(mktemp -d /tmp/zorvik-bench-tools.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM

# lists FOLDER COUNT RECORDS FIELDS: COUNT lists named list000.csv... of RECORDS records of FIELDS fields.
make_lists() {
  python3 - "$@" <<'PY'
import os, sys
folder, count, records, fields = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
words = ["写真", "資料", "報告書", "音楽", "動画", "設定", "日本語", "旅行", "会議", "見積書"]
os.makedirs(folder, exist_ok=True)
for n in range(count):
    lines = []
    for i in range(records):
        k = n * records + i
        name = f"{words[k % 10]}_{words[(k // 10) % 10]}{k}.jpg" if k % 5 == 0 else f"document_{k}_v{k % 97}.pdf"
        row = ["HDD", name, f"{k % 1000}KB", f"C:\\data\\folder{k % 50}", "2003/02/05", f"{k % 65536:X}"][:fields]
        lines.append(",".join(f'"{f}"' for f in row) + "\r\n")
    with open(os.path.join(folder, f"list{n:03d}.csv"), "wb") as out:
        out.write("".join(lines).encode("cp932"))
PY
}

# 1. Merging a folder of lists.
make_lists "$WORK/merge" "$LISTS" "$LIST_RECORDS" 6
merge_cli() { "$CLI" merge "$WORK/merge"; }
drop_merged() { rm -f "$WORK/merge/結合.csv"; }
merge_cat() { cat "$WORK"/merge/list*.csv >"$WORK/cat-merged.csv"; }
merge_cat_sync() { merge_cat && sync "$WORK/cat-merged.csv"; }
sync
PREPARE=drop_merged paired merge_cli merge_cat
m_cat=$(report "zorvik-cli merge" "cat" "<= 3")
PREPARE=drop_merged paired merge_cli merge_cat_sync
m_cat_sync=$(report "zorvik-cli merge" "cat, then sync of the copy" "<= 1.5")
drop_merged; merge_cli >/dev/null 2>&1
if ! cmp -s "$WORK/merge/結合.csv" "$WORK/cat-merged.csv"; then
  echo "tools.sh: the merged list differs from the concatenated lists" >&2
  exit 1
fi
mkdir "$WORK/one"
cp "$WORK/merge/list000.csv" "$WORK/one/"
drop_merged
peak_all=$(peak_kib "$CLI" merge "$WORK/merge")
peak_one=$(peak_kib "$CLI" merge "$WORK/one")
bytes=$(stat -c %s "$WORK/merge/結合.csv")
echo "merging $LISTS lists of $LIST_RECORDS records ($((bytes / 1048576)) MiB):"
echo "$m_cat"
echo "$m_cat_sync"
echo "  peak memory, all lists:     ${peak_all} KiB"
echo "  peak memory, one list:      ${peak_one} KiB"
echo "  ratio all / one:            $(ratio "$peak_all" "$peak_one") (bounded by the largest list: near 1, not $LISTS)"
rm -rf "$WORK/merge" "$WORK/one" "$WORK/cat-merged.csv"

# 2. Converting one large 1.10 list.
make_lists "$WORK/convert" 1 "$CONVERT_RECORDS" 5
original="$WORK/convert/list000.csv"
cp "$original" "$WORK/original.csv"
restore() { cp "$WORK/original.csv" "$original"; }
convert_cli() { "$CLI" convert --from 1.10 "$original"; }
convert_cat() { cat "$WORK/original.csv" >"$WORK/cat-copy.csv"; }
convert_cat_sync() { convert_cat && sync "$WORK/cat-copy.csv"; }
sync
PREPARE=restore paired convert_cli convert_cat
c_cat=$(report "zorvik-cli convert" "cat into a new file" "<= 3")
PREPARE=restore paired convert_cli convert_cat_sync
c_cat_sync=$(report "zorvik-cli convert" "cat, then sync of the copy" "<= 1.5")
restore
convert_cli >/dev/null 2>&1
expected_bytes=$(($(stat -c %s "$WORK/original.csv") + CONVERT_RECORDS))
if [[ $(stat -c %s "$original") -ne $expected_bytes ]]; then
  echo "tools.sh: the converted list is not one comma a record longer" >&2
  exit 1
fi
echo "converting a 1.10 list of $CONVERT_RECORDS records ($(($(stat -c %s "$WORK/original.csv") / 1048576)) MiB):"
echo "$c_cat"
echo "$c_cat_sync"
