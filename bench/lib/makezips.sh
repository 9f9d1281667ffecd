#!/usr/bin/env bash
# makezips.sh DIR [COUNT]: fills DIR with at least COUNT (default 440) small
# real ZIP archives: the .zip, .jar and .whl files of this machine (Python's
# wheels and test archives, Java's jars) up to 16 MiB each, copied so that
# they lie on one drive, then, if these are too few, archives that `zip`
# makes of real files from /usr/share and /usr/lib (a few to a few hundred
# members each, deflated as zip does by default). Prints the count made.
set -euo pipefail
DIR=$1
COUNT=${2:-440}
mkdir -p "$DIR"
made=0
while IFS= read -r -d '' found; do
  ((made < COUNT)) || break
  # Only what unzip itself reads as an archive: the timing is of testing archives.
  unzip -tqq "$found" >/dev/null 2>&1 || continue
  cp "$found" "$DIR/$(printf 'real%04d' "$made")_$(basename "$found")"
  made=$((made + 1))
done < <(find /usr /opt /root /home -xdev -type f \( -name '*.zip' -o -name '*.jar' -o -name '*.whl' \) \
           -size -16M -readable -print0 2>/dev/null | sort -z)
if ((made < COUNT)); then
  # Members from folders of real files: documentation, Python's library, locales.
  mapfile -d '' sources < <(find /usr/share/doc /usr/lib/python3* /usr/share/locale /usr/share/man \
                              -mindepth 1 -maxdepth 2 -type d -print0 2>/dev/null | sort -z)
  for source in "${sources[@]}"; do
    ((made < COUNT)) || break
    out="$DIR/$(printf 'made%04d' "$made").zip"
    (cd "$source" && find . -maxdepth 3 -type f -size -2M -readable 2>/dev/null | head -n 300 |
      zip -q -@ "$out" >/dev/null 2>&1) || true
    [[ -s "$out" ]] && made=$((made + 1)) || rm -f "$out"
  done
fi
echo "$made"
