#!/usr/bin/env bash
# Takes the README's screenshot: the editor on the demo level with the demo
# tile set loaded, the animation playing and a tile held over the canvas.
#   xvfb-run -a -s "-screen 0 1024x768x24" tools/screenshot.sh build/leveledit docs/screenshot.png
set -euo pipefail
editor=$1 picture=$2
root=$(pwd)
"$editor" examples/demo.lvl > /dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

find_window() {
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "no window $1" >&2; exit 1
}
open_file() {
  dlg=$(find_window '^Open$'); sleep 0.5
  xdotool windowfocus --sync "$dlg" 2>/dev/null || true
  xdotool key ctrl+a; xdotool type --delay 10 "$1"; xdotool key Return; sleep 0.5
}

win=$(find_window '^Map/Level Editor$'); sleep 0.5
xdotool windowfocus --sync "$win" 2>/dev/null || true
menu=$(( $(xwininfo -id "$win" | awk '/Height:/ {print $2}') - 541 ))

xdotool key alt+o; sleep 0.3; xdotool key Return
open_file "$root/examples/demo.til"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key alt+o; sleep 0.3; xdotool key Down Down Right Return
open_file "$root/examples/demo.anm"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key alt+o; sleep 0.3; xdotool key Down Down Right Down Return; sleep 0.3

# Take the coin and hold it over the canvas.
xdotool mousemove --window "$win" 640 $((340 + menu)) click 1; sleep 0.3
xdotool mousemove --window "$win" 476 $((120 + menu)); sleep 1
import -window "$win" "$picture"
echo "$picture"
