#!/usr/bin/env bash
# Starts the real editor on the demo level in an X server, takes a picture of
# its window, checks that the canvas and the level's blocks are where they
# belong (the same pixels the headless renderer draws), then quits with the
# Q key and checks the exit status.  Every step waits for what it needs (the
# window, the picture, the end of the process) up to a bound, never a fixed
# time.
#   editor_window.sh LEVELEDIT LEVELRENDER ARTEFACT_DIR   (run under xvfb-run)
set -euo pipefail
unset QT_QPA_PLATFORM   # the real X server, never the offscreen platform
editor=$1 render=$2 out=$3/editor_window
mkdir -p "$out"
# The session's own state and settings, never the user's.
export XDG_STATE_HOME="$out/state" XDG_CONFIG_HOME="$out/config"

"$editor" examples/demo.lvl > "$out/editor.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

session="editor window"
source tests/support/xsession.bash

win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Map/Level Editor$' 2>/dev/null | head -n1 || true)
[ -n "$win" ] || fail "the editor's window did not appear"

"$render" --output "$out/rendered.png" examples/demo.lvl > /dev/null

# The client area lies under the menu bar; the frame is 784 x 541.
import -window "$win" "$out/window.png"
height=$(identify -format '%h' "$out/window.png")
width=$(identify -format '%w' "$out/window.png")
[ "$width" -eq 784 ] || fail "window is $width wide, expected 784"
menu=$((height - 541))
[ "$menu" -gt 0 ] || fail "no menu bar above the client area"

# The canvas with its blocks, inside its transparent corners, once the
# editor has presented its frames.
within 10 'canvas differs from the rendered level in $diff pixels' canvas_matches "$out/rendered.png" demo

# Quit with the Q key; the editor ends with status 0.
timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers q
within 5 "the editor did not quit on Q" ended
trap - EXIT
status=0
wait $pid || status=$?
[ $status -eq 0 ] || fail "exit status $status"
echo "editor window: canvas and blocks as rendered, quit with status 0"
