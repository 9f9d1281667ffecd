#!/usr/bin/env bash
# Confirming pairs on disk: `zorvik-cli compare --confirm` over 10,000
# unconfirmed pairs of 1 MiB cached files (PER files of one content in each of
# two folders, lists written with CRC and their facts files removed, so every
# pair is one of CRC texts only and every comparison reads both files to
# their end), against `cmp` run over the same pairs one after another. Each is
# warmed once, then the best of RUNS runs is kept. Target: cmp / compare
# --confirm at least 2.
set -euo pipefail
. "$(dirname "$0")/lib/timing.sh"

BUILD_DIR=${BUILD_DIR:-build}
CLI="$BUILD_DIR/src/cli/zorvik-cli"
RUNS=${RUNS:-3}
PER=${PER:-100}

if [[ ! -x "$CLI" ]]; then
  echo "confirm.sh: $CLI not built" >&2
  exit 1
fi

WORK=$(mktemp -d /tmp/zorvik-bench-confirm.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
mkdir -p "$WORK/a" "$WORK/b"
head -c 1048576 /dev/urandom >"$WORK/one"
for ((i = 1; i <= PER; i++)); do
  cp "$WORK/one" "$(printf '%s/a/f%03d.bin' "$WORK" "$i")"
  cp "$WORK/one" "$(printf '%s/b/g%03d.bin' "$WORK" "$i")"
done
"$CLI" write --crc "$WORK/a" -o "$WORK/a.CSV" >/dev/null 2>&1
"$CLI" write --crc "$WORK/b" -o "$WORK/b.CSV" >/dev/null 2>&1
rm -f "$WORK/a.CSV.facts" "$WORK/b.CSV.facts"

# The pairs as compare prints them: base name and folder, compared name and folder.
"$CLI" compare "$WORK/a.CSV" "$WORK/b.CSV" 2>/dev/null | awk -F'\t' '{ print $3 "/" $2 "\t" $5 "/" $4 }' >"$WORK/pairs.txt"
pairs=$(wc -l <"$WORK/pairs.txt")

confirm() { "$CLI" compare --confirm "$WORK/a.CSV" "$WORK/b.CSV" >"$WORK/confirmed.txt"; }
cmp_each() {
  while IFS=$'\t' read -r p q; do cmp -s "$p" "$q" || true; done <"$WORK/pairs.txt"
}

confirm >/dev/null 2>&1 # warm the caches
same=$(grep -c $'\tsame-on-disk$' "$WORK/confirmed.txt" || true)
ours=$(best_of confirm)
theirs=$(best_of cmp_each)
echo "confirming $pairs pairs of 1 MiB cached files ($same found the same): compare --confirm ${ours}s, cmp one after another ${theirs}s"
echo "cmp / compare --confirm: $(ratio "$theirs" "$ours") (target >= 2)"
