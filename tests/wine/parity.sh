#!/usr/bin/env bash
# parity.sh -- the Windows levelrender under Wine draws the same pixels as
# the Linux levelrender: the demo level, and the generated levels of
# parity_set.cpp that take every path of the masked blit.
#
#   tests/wine/parity.sh LINUX_LEVELRENDER WINDOWS_LEVELRENDER_EXE PARITY_SET_TOOL WORKDIR
#
# The pictures are compared pixel by pixel (decoded, not as files) over the
# area both show: the client area's size follows each system's window frame.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
linux_render="$(realpath "$1")"; windows_render="$(realpath "$2")"; make_set="$(realpath "$3")"; work="$4"
source "$root/tests/wine/wine_env.sh"

# Faults of Wine itself: the case is drawn, shown, and not held against us.
declare -A WINE_FAULT=(
  [topdown8]="Wine loads a top-down (negative-height) DIB file as a black bitmap"
  [topdown24]="Wine loads a top-down (negative-height) DIB file as a black bitmap"
)
# Differences of our layer from Windows that are being mended elsewhere.
declare -A LAYER_DIFFERENCE=(
)

rm -rf "$work"
mkdir -p "$work/set" "$work/linux" "$work/windows"
cp -r "$root/images" "$root/res" "$root/examples" "$work/"
cp "$windows_render" "$work/levelrender.exe"
cases=(demo $("$make_set" "$work/set"))

# The Linux pictures.
for c in "${cases[@]}"; do
  args=(--output "linux/$c.png" "set/$c.lvl")
  [ "$c" = demo ] && args=(--tiles examples/demo.til --output linux/demo.png examples/demo.lvl)
  [ "$c" != demo ] && [ -f "$work/set/$c.til" ] && args=(--tiles "set/$c.til" "${args[@]}")
  (cd "$work" && QT_QPA_PLATFORM=offscreen "$linux_render" "${args[@]}" >/dev/null)
done

# The Windows pictures: one batch, so Wine starts once.
{
  printf "@echo off\r\n"
  for c in "${cases[@]}"; do
    tiles=""
    level="set\\$c.lvl"
    [ "$c" = demo ] && { tiles="--tiles examples\\demo.til"; level="examples\\demo.lvl"; }
    [ "$c" != demo ] && [ -f "$work/set/$c.til" ] && tiles="--tiles set\\$c.til"
    printf 'levelrender.exe %s --output windows\\%s.png %s > NUL\r\n' "$tiles" "$c" "$level"
    printf 'if errorlevel 1 echo levelrender failed on %s\r\n' "$c"
  done
} > "$work/render.bat"
wine_graphics null
start=$SECONDS
(cd "$work" && wine cmd /c render.bat) | tr -d '\r' | grep -v '^$' || true
echo "parity: ${#cases[@]} pictures drawn under Wine in $((SECONDS - start)) s"

# Wine's cmd now and then fails to start a program of a batch at all ("Can't
# recognize ... as an internal or external command"): a picture missing for
# that is drawn once more on its own, and only then counts as missing.
for c in "${cases[@]}"; do
  [ -f "$work/windows/$c.png" ] && continue
  tiles=(); level="set\\$c.lvl"
  [ "$c" = demo ] && { tiles=(--tiles 'examples\demo.til'); level='examples\demo.lvl'; }
  [ "$c" != demo ] && [ -f "$work/set/$c.til" ] && tiles=(--tiles "set\\$c.til")
  echo "drawing $c again: no picture from the batch"
  (cd "$work" && wine levelrender.exe "${tiles[@]}" --output "windows\\$c.png" "$level" > /dev/null) || true
done

failed=0
for c in "${cases[@]}"; do
  a="$work/linux/$c.png"; b="$work/windows/$c.png"
  if [ ! -f "$b" ]; then echo "FAIL $c: no picture from the Windows build"; failed=1; continue; fi
  w=$(( $(identify -format %w "$a") < $(identify -format %w "$b") ? $(identify -format %w "$a") : $(identify -format %w "$b") ))
  h=$(( $(identify -format %h "$a") < $(identify -format %h "$b") ? $(identify -format %h "$a") : $(identify -format %h "$b") ))
  convert "$a" -crop "${w}x${h}+0+0" +repage rgb:"$work/a.rgb"
  convert "$b" -crop "${w}x${h}+0+0" +repage rgb:"$work/b.rgb"
  if cmp -s "$work/a.rgb" "$work/b.rgb"; then
    same=1
  else
    same=0
  fi
  if [ -n "${WINE_FAULT[$c]:-}" ]; then
    echo "left out $c (Wine's fault: ${WINE_FAULT[$c]}); same=$same"
  elif [ -n "${LAYER_DIFFERENCE[$c]:-}" ]; then
    echo "left out $c (known difference: ${LAYER_DIFFERENCE[$c]}); same=$same"
  elif [ $same = 1 ]; then
    echo "same  $c (${w}x${h})"
  else
    echo "FAIL  $c: the pictures differ in $(compare -metric AE "$a[${w}x${h}+0+0]" "$b[${w}x${h}+0+0]" null: 2>&1 || true) pixels"
    failed=1
  fi
done
rm -f "$work/a.rgb" "$work/b.rgb"
exit $failed
