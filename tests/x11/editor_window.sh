#!/usr/bin/env bash
# Starts the real editor on the demo level in an X server, takes a picture of
# its window, checks that the canvas and the level's blocks are where they
# belong (the same pixels the headless renderer draws), then quits with the
# Q key and checks the exit status.
#   editor_window.sh LEVELEDIT LEVELRENDER ARTEFACT_DIR   (run under xvfb-run)
set -euo pipefail
unset QT_QPA_PLATFORM   # the real X server, never the offscreen platform
editor=$1 render=$2 out=$3/editor_window
mkdir -p "$out"

"$editor" examples/demo.lvl > "$out/editor.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --name '^Map/Level Editor$' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "the editor's window did not appear"; cat "$out/editor.log"; exit 1; }
sleep 1   # let a few frames be presented

import -window "$win" "$out/window.png"
"$render" --output "$out/rendered.png" examples/demo.lvl > /dev/null

# The client area lies under the menu bar; the frame is 784 x 541.
height=$(identify -format '%h' "$out/window.png")
width=$(identify -format '%w' "$out/window.png")
[ "$width" -eq 784 ] || { echo "window is $width wide, expected 784"; exit 1; }
menu=$((height - 541))
[ "$menu" -gt 0 ] || { echo "no menu bar above the client area"; exit 1; }

# The canvas with its blocks, inside its transparent corners.
convert "$out/window.png" -crop "449x249+103+$((menu + 32))" +repage "$out/canvas_window.png"
convert "$out/rendered.png" -crop "449x249+103+32" +repage "$out/canvas_rendered.png"
diff=$(compare -metric AE "$out/canvas_window.png" "$out/canvas_rendered.png" null: 2>&1 || true)
[ "$diff" = "0" ] || { echo "canvas differs from the rendered level in $diff pixels"; exit 1; }

# Quit with the Q key; the editor ends with status 0.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers q
for _ in $(seq 1 50); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then echo "the editor did not quit on Q"; exit 1; fi
trap - EXIT
wait $pid
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
echo "editor window: canvas and blocks as rendered, quit with status 0"
