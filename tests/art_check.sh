#!/usr/bin/env bash
# The checked-in art and demo files are exactly what make_art draws: run it
# into an empty folder and compare every file it writes with the tree.
#   bash tests/art_check.sh MAKE_ART OUT_DIR      (from the source root)
set -euo pipefail
make_art=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
"$make_art" "$out"

written=0 differ=0
while IFS= read -r -d '' file; do
  name=${file#"$out"/}
  written=$((written + 1))
  if ! cmp -s "$file" "$name"; then
    echo "differs from make_art's output: $name"
    differ=$((differ + 1))
  fi
done < <(find "$out" -type f -print0)

[ "$written" -gt 0 ] || { echo "make_art wrote nothing"; exit 1; }
[ "$differ" -eq 0 ] || exit 1
echo "all $written files match make_art's output"
