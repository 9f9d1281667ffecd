#!/usr/bin/env bash
# The list tools against copying the same bytes, measured side by side in this run:
#  1. `zorvik-cli merge` of 100 lists of 10,000 records against `cat` of the
#     same files into one file. Target: within 3x. Its peak memory against
#     that of merging the largest list alone: bounded by the largest list,
#     not by the sum.
#  2. `zorvik-cli convert --from 1.10` of a 1,000,000-record list against
#     `cat` of it into a new file. Target: within 3x.
# Each time is the best of RUNS runs; a fifth of the names are Japanese (CP932).
# Both tools sync the new file to the disk before it replaces the old one, so
# each is also set against `cat` followed by `sync` of the copy: on a disk
# file system that sync alone can take more than the 3x allowed over `cat`.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
RUNS=${RUNS:-5}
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
merge_cli >/dev/null 2>&1; drop_merged; merge_cat # warm the page cache for both
t_cat=$(best_of merge_cat)
t_cat_sync=$(best_of merge_cat_sync)
t_merge=$(best_of_prepared drop_merged merge_cli)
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
echo "  cat:                        ${t_cat}s"
echo "  zorvik-cli merge:           ${t_merge}s"
echo "  ratio merge / cat:          $(ratio "$t_merge" "$t_cat") (target <= 3)"
echo "  cat, then sync of the copy: ${t_cat_sync}s"
echo "  ratio merge / cat + sync:   $(ratio "$t_merge" "$t_cat_sync")"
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
convert_cat
t_cat=$(best_of convert_cat)
t_cat_sync=$(best_of convert_cat_sync)
t_convert=$(best_of_prepared restore convert_cli)
expected_bytes=$(($(stat -c %s "$WORK/original.csv") + CONVERT_RECORDS))
if [[ $(stat -c %s "$original") -ne $expected_bytes ]]; then
  echo "tools.sh: the converted list is not one comma a record longer" >&2
  exit 1
fi
echo "converting a 1.10 list of $CONVERT_RECORDS records ($(($(stat -c %s "$WORK/original.csv") / 1048576)) MiB):"
echo "  cat into a new file:        ${t_cat}s"
echo "  zorvik-cli convert:         ${t_convert}s"
echo "  ratio convert / cat:        $(ratio "$t_convert" "$t_cat") (target <= 3)"
echo "  cat, then sync of the copy: ${t_cat_sync}s"
echo "  ratio convert / cat + sync: $(ratio "$t_convert" "$t_cat_sync")"
