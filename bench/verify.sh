#!/usr/bin/env bash
# Verification of a list of FILES files without CRC (`zorvik-cli verify`)
# against the write-out of the same files (`write --recursive` of the same
# tree of FOLDERS folders), measured side by side in this run: RUNS paired
# runs, each pair taking both sides one after the other (the order swapped
# every run, so a drift of the machine's load falls on both), and the median
# of each side. The same is done pinned to one core (taskset) when it can be.
# GNU find printing size, date and name over the same files
# (TZ=:/etc/localtime) is timed as well, as the plain cost of looking at them.
# Target: verify / write-out at most 1.2.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
RUNS=${RUNS:-7}
FILES=${FILES:-100000}
FOLDERS=${FOLDERS:-100}

if [[ ! -x "$CLI" ]]; then
  echo "verify.sh: $CLI not built" >&2
  exit 1
fi

WORK=$(mktemp -d /tmp/zorvik-bench-verify.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM

per=$((FILES / FOLDERS))
for ((f = 1; f <= FOLDERS; f++)); do
  d=$(printf '%s/tree/folder%03d' "$WORK" "$f")
  mkdir -p "$d"
  (cd "$d" && seq -f 'file%06g.txt' 1 "$per" | xargs touch)
done
# The timed write-out writes a list of its own, so the verified one stays as it was.
write_out() { "$CLI" write --recursive "$WORK/tree" -o "$WORK/timed.CSV"; }
find_listing() {
  TZ=:/etc/localtime find "$WORK/tree" -type f -printf '%s %TY/%Tm/%Td %h %f\n' >"$WORK/find.txt"
}
VERIFIED="$WORK/list.CSV"
verify_list() { "$CLI" verify "$VERIFIED" >"$WORK/verify.txt"; }

"$CLI" write --recursive "$WORK/tree" -o "$WORK/list.CSV" >/dev/null 2>&1 # the list, and warm caches
records=$(grep -c $'\r$' "$WORK/list.CSV" || true)
verify_list 2>/dev/null || { echo "verify.sh: the fresh list did not verify without a difference" >&2; exit 1; }
# Unchanged with the facts file beside the list, matching by texts without one.
same=$(grep -c -E '^(unchanged|texts-match)'$'\t' "$WORK/verify.txt" || true)
write_out >/dev/null 2>&1
find_listing

ns_of() {
  local start end
  start=$(now_ns)
  "$@" >/dev/null 2>&1 || true
  end=$(now_ns)
  echo $((end - start))
}

median_s() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.4f", m / 1e9 }'; }

# Paired runs of write-out and verify; prints the two medians, write-out first.
paired() {
  local -a wt=() vt=()
  for ((i = 0; i < RUNS; i++)); do
    if ((i % 2 == 0)); then
      wt+=("$(ns_of write_out)")
      vt+=("$(ns_of verify_list)")
    else
      vt+=("$(ns_of verify_list)")
      wt+=("$(ns_of write_out)")
    fi
  done
  echo "$(printf '%s\n' "${wt[@]}" | median_s) $(printf '%s\n' "${vt[@]}" | median_s)"
}

median_of() {
  local -a t=()
  for ((i = 0; i < RUNS; i++)); do t+=("$(ns_of "$@")"); done
  printf '%s\n' "${t[@]}" | median_s
}

t_find=$(median_of find_listing)
read -r t_write t_verify < <(paired)
echo "verifying a list of $records files without CRC ($same without a difference), recursive write-out of $FOLDERS folders, medians of $RUNS paired runs:"
echo "  find -printf (TZ=:/etc/localtime): ${t_find}s"
echo "  zorvik-cli write --recursive:      ${t_write}s"
echo "  zorvik-cli verify:                 ${t_verify}s"
echo "  ratio verify / write-out:          $(ratio "$t_verify" "$t_write") (target <= 1.2)"
echo "  ratio verify / find:               $(ratio "$t_verify" "$t_find")"
# The same list without its facts file: verified by its texts, as a list of an older write-out is.
cp "$WORK/list.CSV" "$WORK/texts.CSV"
VERIFIED="$WORK/texts.CSV"
read -r n_write n_verify < <(paired)
echo "  without the facts file: write-out ${n_write}s, verify ${n_verify}s, ratio $(ratio "$n_verify" "$n_write") (target <= 1.2)"
VERIFIED="$WORK/list.CSV"
if command -v taskset >/dev/null 2>&1; then
  # The subshell pins itself, so every command it runs stays on that core.
  read -r p_write p_verify < <(taskset -pc 0 "$BASHPID" >/dev/null && paired)
  echo "  pinned to one core: write-out ${p_write}s, verify ${p_verify}s, ratio $(ratio "$p_verify" "$p_write") (target <= 1.2)"
fi
