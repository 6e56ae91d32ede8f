#!/usr/bin/env bash
# names.sh -- image names that are not UTF-8 under Wine.  A level may hold
# any bytes as an image name (one written on Windows may hold a Latin-1
# name); on Windows such a name can name no file.  levelrender.exe and the
# editor report it, escaped, as an image that cannot be found, and go on;
# a name in real UTF-8 beyond ASCII still finds its image.
#
#   tests/wine/names.sh LEVELRENDER_EXE LEVELEDIT_EXE WORKDIR
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
render="$(realpath "$1")"; editor="$(realpath "$2")"; work="$3"
source "$root/tests/wine/wine_env.sh"
rm -rf "$work"
mkdir -p "$work"
cp -r "$root/images" "$root/res" "$work/"
cp "$root/examples/demo_tiles.bmp" "$work/tuiles_é.bmp"
cp "$root/examples/demo_tiles_mask.bmp" "$work/mask.bmp"
cd "$work"
wine_graphics null
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# NAME | the bytes of the image name | how the report shows them.  (A name
# whose last part lies beside the level is found by that part alone, so the
# folder case names a file that is nowhere.)
cases=(
  "latin1|caf\xe9.bmp|caf\\\\xE9.bmp"
  "stray|\xff\xfe.bmp|\\\\xFF\\\\xFE.bmp"
  "surrogate|\xed\xa0\x80.bmp|\\\\xED\\\\xA0\\\\x80.bmp"
  "cut|tuiles_\xc3.bmp|tuiles_\\\\xC3.bmp"
  "folder|d\xe9j\xe0/nowhere.bmp|d\\\\xE9j\\\\xE0/nowhere.bmp"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name bytes shown <<< "$entry"
  printf "%b mask.bmp\r\n120 40 1 0 32 32\r\n" "$bytes" > "$name.lvl"
  timeout 60 wine "$render" --output "$name.png" "$name.lvl" > /dev/null 2> "$name.err"
  status=$?
  tr -d '\r' < "$name.err" > "$name.txt"
  [ $status = 1 ] || fail "$name: levelrender.exe ended with status $status, not 1: $(cat "$name.txt")"
  grep -q "^Cannot load image \"$shown\": named in level \"$name.lvl\", not found" "$name.txt" ||
    fail "$name: levelrender.exe does not report the image escaped: $(cat "$name.txt")"
  [ ! -e "$name.png" ] || fail "$name: a picture was written without its image"

  # The editor, with no dialog to wait for: the report is its message, and
  # the window stays open until timeout ends it (124).
  LEVELEDIT_HEADLESS=1 timeout 20 wine "$editor" "$name.lvl" > /dev/null 2> "$name.err"
  status=$?
  tr -d '\r' < "$name.err" > "$name.txt"
  [ $status = 124 ] || fail "$name: the editor ended with status $status: $(cat "$name.txt")"
  grep -q "Cannot load image \"$shown\"" "$name.txt" ||
    fail "$name: the editor does not report the image escaped: $(cat "$name.txt")"
  wineserver -k > /dev/null 2>&1 || true
done

# A name in UTF-8 beyond ASCII is a name like any other.
printf "tuiles_\xc3\xa9.bmp mask.bmp\r\n120 40 1 0 32 32\r\n" > utf8.lvl
timeout 60 wine "$render" --output utf8.png utf8.lvl > /dev/null 2> utf8.err ||
  fail "a name in UTF-8: $(tr -d '\r' < utf8.err)"
[ -s utf8.png ] || fail "a name in UTF-8: no picture"

[ $failures = 0 ] && echo "names: image names that are not UTF-8 are reported, escaped, as not found"
[ $failures = 0 ]
