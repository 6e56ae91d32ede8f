#!/usr/bin/env bash
# roundtrip.sh -- Tiled itself judges the maps levelconvert writes, over a
# table of levels:
#   - our TMX is what `tiled --export-map tmx` writes of it, byte for byte,
#     and our JSON what `tiled --export-map json` writes of our TMX;
#   - .lvl -> TMX -> .lvl, .lvl -> JSON -> .lvl and
#     .lvl -> TMX -> tiled's JSON -> .lvl give the level's bytes back;
#   - tmxrasterizer's picture of the map, laid over the gray the editor
#     starts from, equals levelrender's frame over the canvas, pixel for pixel.
#
#   bash tests/tiled/roundtrip.sh LEVELCONVERT LEVELRENDER CANVAS_PICTURE WORKDIR
#
# (CANVAS_PICTURE is tests/tiled/canvas_picture.cpp: ImageMagick refuses the
# pictures of maps that reach x = 32767.)
#
# Exit 77 (skipped) when Tiled is not installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
convert_tool="$(realpath "$1")"; render="$(realpath "$2")"; cut="$(realpath "$3")"; work="$4"

if ! command -v tiled >/dev/null || ! command -v tmxrasterizer >/dev/null; then
  echo "Tiled is not installed (tools/deps.sh installs it): skipped"
  exit 77
fi
# Tiled runs without a display, and keeps its runtime files to this test.
export QT_QPA_PLATFORM=offscreen
rm -rf "$work"
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
work="$(realpath "$work")"

source "$root/tests/tiled/levels.sh"
make_levels "$work" "$root"
# TILED_CASES="a b" runs only those cases of the table.
[ -n "${TILED_CASES:-}" ] && read -r -a LEVEL_CASES <<< "$TILED_CASES"

canvas=(100 29 455 255)   # the canvas area, where the editor's frame shows the level
failed=0
fail() { echo "FAIL $1: $2"; failed=1; }

for case in "${LEVEL_CASES[@]}"; do
  dir="$work/$case"
  level="$dir/level.lvl"
  tiles=()
  [ -f "$dir/set.til" ] && tiles=(--tiles set.til)
  (
    cd "$dir"
    "$convert_tool" level.lvl "${tiles[@]}" --output map.tmx
    "$convert_tool" level.lvl "${tiles[@]}" --output map.json
    tiled --export-map tmx map.tmx tiled.tmx
    tiled --export-map json map.tmx tiled.json
    "$convert_tool" map.tmx --output from_tmx.lvl
    "$convert_tool" map.json --output from_json.lvl
    "$convert_tool" tiled.json --output from_tiled_json.lvl
    tmxrasterizer map.tmx tiled.png
    "$render" "${tiles[@]}" --output editor.png level.lvl > /dev/null
  ) > "$dir/log.txt" 2>&1 || { fail "$case" "a conversion failed: $(tail -3 "$dir/log.txt")"; continue; }

  result=""
  cmp -s "$dir/map.tmx" "$dir/tiled.tmx" || { fail "$case" "our TMX differs from Tiled's re-save (diff $dir/map.tmx $dir/tiled.tmx)"; result=x; }
  cmp -s "$dir/map.json" "$dir/tiled.json" || { fail "$case" "our JSON differs from Tiled's (diff $dir/map.json $dir/tiled.json)"; result=x; }
  for back in from_tmx from_json from_tiled_json; do
    cmp -s "$level" "$dir/$back.lvl" || { fail "$case" "$back.lvl differs from the level"; result=x; }
  done

  # tmxrasterizer leaves transparent what the editor fills gray.
  "$cut" "$dir/tiled.png" "$dir/tiled_canvas.png" "${canvas[@]}"
  "$cut" "$dir/editor.png" "$dir/editor_canvas.png" "${canvas[@]}"
  if ! count=$(compare -metric AE "$dir/tiled_canvas.png" "$dir/editor_canvas.png" "$dir/diff.png" 2>&1); then
    fail "$case" "tmxrasterizer's picture differs from levelrender's in $count pixels ($dir/diff.png)"
    result=x
  fi
  [ -z "$result" ] && echo "ok   $case: TMX = Tiled's re-save, JSON = Tiled's, 3 round trips same bytes, picture 0 pixels different"
done
exit $failed
