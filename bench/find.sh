#!/usr/bin/env bash
# Finding a name across many lists, and printing a long list, against the
# tools a user would reach for, each side a process of its own in this run:
#  1. `zorvik-cli find DIR TEXT` over 1,000 lists of 10,000 records against
#     ripgrep counting the same text in the same files: `rg -F -c` for lists
#     in UTF-8 (with a BOM, as the writers make them), `rg -E sjis -F -c` for
#     CP932 lists. Target: at most 1.0x. With the case, width and kana
#     options on, against `rg -i -F -c`: at most 3x.
#  2. `zorvik-cli show` of a 10,000,000-record list to /dev/null against
#     reading the same list (`zorvik-cli search` of a text no name holds).
#     Target: at most 2x.
# Each ratio is the median of RUNS pairs of runs, the order within a pair
# swapped every pair, after one untimed run of each; every pair is also run
# held to one core (taskset). A fifth of the names are Japanese.
set -euo pipefail

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
RUNS=${RUNS:-7}
LISTS=${LISTS:-1000}
LIST_RECORDS=${LIST_RECORDS:-10000}
CPU=${BENCH_CPU:-$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)}

for tool in "$CLI" rg taskset python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "find.sh: $tool is missing (make bench-deps installs ripgrep)" >&2
    exit 1
  fi
done

WORK=$(mktemp -d /tmp/zorvik-bench-find.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM

now_ns() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# Seconds one run of the command takes, its output thrown away; rg's count
# finding nothing (status 1) is a run like any other.
run_once() {
  local start end
  start=$(now_ns)
  "$@" >/dev/null 2>&1 || true
  end=$(now_ns)
  awk -v ns="$((end - start))" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

# pair "what" "reference" target PIN -- OURS... -- THEIRS...: RUNS pairs; with
# PIN=1 both sides run under taskset on one core.
pair() {
  local what=$1 reference=$2 target=$3 pin=$4
  shift 4
  [[ $1 == -- ]] && shift
  local -a ours=() theirs=()
  while [[ $1 != -- ]]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  local -a prefix=()
  ((pin)) && prefix=(taskset -c "$CPU")
  local -a ow=() tw=() rw=()
  run_once "${prefix[@]}" "${ours[@]}" >/dev/null
  run_once "${prefix[@]}" "${theirs[@]}" >/dev/null
  local i a b
  for ((i = 0; i < RUNS; i++)); do
    if ((i % 2)); then
      b=$(run_once "${prefix[@]}" "${theirs[@]}"); a=$(run_once "${prefix[@]}" "${ours[@]}")
    else
      a=$(run_once "${prefix[@]}" "${ours[@]}"); b=$(run_once "${prefix[@]}" "${theirs[@]}")
    fi
    ow+=("$a") tw+=("$b") rw+=("$(ratio "$a" "$b")")
  done
  local cores="all cores"
  ((pin)) && cores="one core"
  printf '  %-58s %8.3fs\n' "$what ($cores)" "$(median "${ow[@]}")"
  printf '  %-58s %8.3fs\n' "$reference" "$(median "${tw[@]}")"
  printf '  %-58s %8s   (target %s)\n' "ratio, median of $RUNS pairs" "$(median "${rw[@]}")" "$target"
}

echo "load: $(uptime)"
python3 - "$WORK" "$LISTS" "$LIST_RECORDS" <<'PY'
import os, sys
work, lists, records = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
words = ["写真", "資料", "報告書", "音楽", "動画", "設定", "旅行", "会議", "見積書", "ﾃﾞｰﾀ"]
exts = [".jpg", ".pdf", ".mp3", ".txt", ".doc", ".zip"]
for d in ("cp932", "utf8"):
    os.makedirs(os.path.join(work, d))
big = open(os.path.join(work, "big.csv"), "wb")
for n in range(lists):
    seed = (2654435761 * (n + 1)) & 0xFFFFFFFF
    def rnd():
        global seed
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        return seed >> 8
    lines = []
    for i in range(records):
        name = (words[rnd() % 10] + "_" + words[rnd() % 10]) if i % 5 == 0 else "track_%d" % (rnd() % 100000)
        name += exts[rnd() % 6]
        lines.append('"DISC%d","%s","%dKB","E:\\backup\\set%d","2004/0%d/1%d","%X"\r\n'
                     % (n, name, rnd() % 999 + 1, i % 300, rnd() % 9 + 1, rnd() % 10, rnd() & 0xFFFF))
    text = "".join(lines)
    cp932 = text.encode("cp932")
    open(os.path.join(work, "cp932", "disc%04d.csv" % n), "wb").write(cp932)
    open(os.path.join(work, "utf8", "disc%04d.csv" % n), "wb").write(b"\xef\xbb\xbf" + text.encode("utf-8"))
    big.write(cp932)
PY
TEXT="報告書_写真"
FOLDED="でーた"

# The same hits on both sides before anything is timed.
for enc in cp932 utf8; do
  rg_args=(-F -c)
  [[ $enc == cp932 ]] && rg_args=(-E sjis -F -c)
  ours=$("$CLI" find "$WORK/$enc" "$TEXT" | wc -l)
  theirs=$(rg "${rg_args[@]}" "$TEXT" "$WORK/$enc" | awk -F: '{ n += $NF } END { print n + 0 }')
  if [[ $ours -ne $theirs ]]; then
    echo "find.sh: $enc: find printed $ours records, rg counted $theirs lines" >&2
    exit 1
  fi
done

echo "find \"$TEXT\" across $LISTS lists of $LIST_RECORDS records ($((ours)) hits):"
for pin in 0 1; do
  pair "zorvik-cli find, UTF-8 lists" "rg -F -c" "<= 1.0" "$pin" \
    -- "$CLI" find "$WORK/utf8" "$TEXT" -- rg -F -c "$TEXT" "$WORK/utf8"
  pair "zorvik-cli find, CP932 lists" "rg -E sjis -F -c" "<= 1.0" "$pin" \
    -- "$CLI" find "$WORK/cp932" "$TEXT" -- rg -E sjis -F -c "$TEXT" "$WORK/cp932"
done
echo "find \"$FOLDED\" ignoring case, width and kana:"
for pin in 0 1; do
  pair "zorvik-cli find --ignore-case/width/kana, UTF-8" "rg -i -F -c" "<= 3" "$pin" \
    -- "$CLI" find --ignore-case --ignore-width --ignore-kana "$WORK/utf8" "$FOLDED" \
    -- rg -i -F -c "$FOLDED" "$WORK/utf8"
  pair "zorvik-cli find --ignore-case/width/kana, CP932" "rg -E sjis -i -F -c" "<= 3" "$pin" \
    -- "$CLI" find --ignore-case --ignore-width --ignore-kana "$WORK/cp932" "$FOLDED" \
    -- rg -E sjis -i -F -c "$FOLDED" "$WORK/cp932"
done
rm -rf "$WORK/utf8" "$WORK/cp932"

echo "show of a list of $((LISTS * LIST_RECORDS)) records to /dev/null, against reading it:"
for pin in 0 1; do
  pair "zorvik-cli show" "zorvik-cli search (a text no name holds)" "<= 2" "$pin" \
    -- "$CLI" show "$WORK/big.csv" -- "$CLI" search "$WORK/big.csv" "no name holds this"
done
echo "load: $(uptime)"
