#!/usr/bin/env bash
# convert_parity.sh -- levelconvert.exe under Wine writes the same bytes as
# the Linux levelconvert over the round-trip table (tests/tiled/levels.sh):
# the TMX and JSON maps with their PNG pictures, and the levels read back
# from both maps.
#
#   tests/wine/convert_parity.sh LINUX_LEVELCONVERT WINDOWS_LEVELCONVERT_EXE WORKDIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
linux_convert="$(realpath "$1")"; windows_convert="$(realpath "$2")"; work="$3"
source "$root/tests/wine/wine_env.sh"
source "$root/tests/tiled/levels.sh"

rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
work="$(realpath "$work")"
make_levels "$work/linux" "$root"
# The names case holds characters a Windows file name cannot (" < >).
cases=()
for c in "${LEVEL_CASES[@]}"; do [ "$c" != names ] && cases+=("$c"); done
cp -r "$work/linux/." "$work/windows/"
cp "$windows_convert" "$work/windows/levelconvert.exe"
# The canvas pictures, found beside the program as in the unpacked zip.
cp -r "$root/images" "$work/windows/"

# Each side converts every case in its own folder.
convert_args() {   # CASE -> the export's extra arguments
  [ -f "$work/linux/$1/set.til" ] && echo "--tiles set.til" || true
}
for c in "${cases[@]}"; do
  (
    cd "$work/linux/$c"
    "$linux_convert" level.lvl $(convert_args "$c") --output map.tmx
    "$linux_convert" level.lvl $(convert_args "$c") --output map.json
    "$linux_convert" map.tmx --output from_tmx.lvl
    "$linux_convert" map.json --output from_json.lvl
  ) > "$work/linux/$c.log" 2>&1 || echo "the Linux levelconvert failed on $c: $(tail -2 "$work/linux/$c.log")"
done

# The Windows side: one batch, so Wine starts once.
{
  printf "@echo off\r\n"
  for c in "${cases[@]}"; do
    printf 'cd %s\r\n' "$c"
    printf '..\\levelconvert.exe level.lvl %s --output map.tmx\r\n' "$(convert_args "$c")"
    printf '..\\levelconvert.exe level.lvl %s --output map.json\r\n' "$(convert_args "$c")"
    printf '..\\levelconvert.exe map.tmx --output from_tmx.lvl\r\n'
    printf '..\\levelconvert.exe map.json --output from_json.lvl\r\n'
    printf 'cd ..\r\n'
  done
} > "$work/windows/convert.bat"
wine_graphics null
start=$SECONDS
(cd "$work/windows" && wine cmd /c convert.bat) 2>&1 | tr -d '\r' | grep -v '^$' || true
echo "convert parity: ${#cases[@]} levels converted under Wine in $((SECONDS - start)) s"

failed=0
for c in "${cases[@]}"; do
  bad=""
  for f in $(cd "$work/linux/$c" && ls map* from_*.lvl 2>/dev/null); do
    if [ ! -f "$work/windows/$c/$f" ]; then
      bad+=" $f(missing)"
    elif ! cmp -s "$work/linux/$c/$f" "$work/windows/$c/$f"; then
      bad+=" $f(differs)"
    fi
  done
  if [ -n "$bad" ]; then
    echo "FAIL $c:$bad"
    failed=1
  else
    echo "same $c: $(cd "$work/linux/$c" && ls map* from_*.lvl | tr '\n' ' ')"
  fi
done
exit $failed
