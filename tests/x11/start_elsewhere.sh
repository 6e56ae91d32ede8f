#!/usr/bin/env bash
# A new user's first minutes, with real X input events: the editor started
# from a folder that holds none of its files, on a level given by its full
# path, shows its canvas, tool buttons and the level's blocks, with no
# message.  Then the keys act at once after a menu closed with Escape and
# after dialogs closed, without a click into the window first: C clears the
# level after Alt+F, Escape; Q quits after the About dialog, and the save
# dialog with its overwrite prompt, have closed.
# Last, the message about a level's missing images comes over the first
# frame, not over an unpainted window, and Q acts once it is closed.
#   start_elsewhere.sh LEVELEDIT LEVELRENDER ARTEFACT_DIR   (run under xvfb-run)
set -euo pipefail
unset QT_QPA_PLATFORM   # the real X server, never the offscreen platform
editor=$1 render=$2 out=$3/start_elsewhere
rm -rf "$out"
mkdir -p "$out"
root=$(pwd)
elsewhere=$(mktemp -d)

(cd "$elsewhere" && exec "$editor" "$root/examples/demo.lvl") > "$out/editor.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$elsewhere"' EXIT

fail() { echo "start elsewhere: $*"; cat "$out/editor.log"; exit 1; }

wait_window() {   # NAME -> window id
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# The canvas of the window against the renderer's picture of LEVEL; its top
# ROWS rows only, when given.
same_canvas() {   # LEVEL NAME [ROWS]
  local rows=${3:-249}
  import -window "$win" "$out/$2_window.png"
  "$render" --output "$out/$2_rendered.png" "$1" > /dev/null
  convert "$out/$2_window.png" -crop "449x$rows+103+$((menu + 32))" +repage "$out/$2_canvas_window.png"
  convert "$out/$2_rendered.png" -crop "449x$rows+103+32" +repage "$out/$2_canvas_rendered.png"
  local diff
  diff=$(compare -metric AE "$out/$2_canvas_window.png" "$out/$2_canvas_rendered.png" null: 2>&1 || true)
  [ "$diff" = "0" ]
}

win=$(wait_window '^Map/Level Editor$') || fail "the editor's window did not appear"
sleep 1   # let a few frames be presented
height=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
menu=$((height - 541))    # the client area, 784 x 541, lies under the menu bar
[ "$menu" -gt 0 ] || fail "no menu bar above the client area"
xdotool search --onlyvisible --name '^Map/Level Editor$' | grep -qvx "$win" && fail "a message box opened at start-up"
grep -q "Cannot" "$out/editor.log" && fail "start-up reported a failure"
same_canvas "$root/examples/demo.lvl" demo || fail "the canvas and blocks differ from the rendered demo level"

# Alt+F opens the File menu, Escape closes it; C then clears the level.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key Escape
sleep 0.3
xdotool key c
sleep 0.5
printf ' \r\n' > "$out/empty.lvl"
same_canvas "$out/empty.lvl" cleared || fail "C after a menu closed with Escape did not clear the level"

# Help > About (the Help menu has no mnemonic: Alt+F, then Left to it),
# closed with Escape.
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key Left
sleep 0.3
xdotool key a
wait_window '^ABOUT LEVEL EDIT$' > /dev/null || fail "Help > About opened no dialog"
sleep 0.3
import -window root "$out/about.png"
xdotool key Escape
sleep 0.5

# File > Save over a file that exists, through the overwrite prompt
# (answered Yes with Alt+Y); Q then quits.
printf 'old\r\n' > "$elsewhere/mine.lvl"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key Down Down Down Down Return
wait_window '^Save As$' > /dev/null || fail "File > Save after the About dialog opened no dialog"
sleep 0.5
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$elsewhere/mine.lvl"
xdotool key Return
sleep 0.8
xdotool key --clearmodifiers alt+y
sleep 0.8
head -c 24 "$elsewhere/mine.lvl" | grep -q '^examples/demo_tiles.bmp' || fail "the level was not saved over the old file"
xdotool key q
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Q after the About, save and overwrite dialogs closed did not quit"
trap 'rm -rf "$elsewhere"' EXIT
wait $pid || fail "the editor ended with status $?"

# A level whose images are missing: the message about them comes once the
# window shows its first frame (the canvas is drawn behind the box), and
# after the box is closed with Return, Q quits at once.
printf 'lost_tiles.bmp lost_mask.bmp\r\n120 40 1 0 32 32\r\n' > "$elsewhere/lost.lvl"
(cd "$elsewhere" && exec "$editor" lost.lvl) > "$out/lost.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$elsewhere"' EXIT
box=""
for _ in $(seq 1 100); do
  ids=$(xdotool search --onlyvisible --name '^Map/Level Editor$' 2>/dev/null || true)
  [ "$(echo "$ids" | grep -c .)" -ge 2 ] && break
  sleep 0.1
done
[ "$(echo "$ids" | grep -c .)" -ge 2 ] || fail "no message about the missing images"
win=$(echo "$ids" | head -n1)
sleep 0.5
# The box, centred on the window, covers the middle of the canvas: its top
# rows show whether a frame was presented.
same_canvas "$out/empty.lvl" behind_box 100 || fail "the message came over a window that showed no frame"
xdotool key Return
sleep 0.5
xdotool key q
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Q after the message box closed did not quit"
trap 'rm -rf "$elsewhere"' EXIT
wait $pid || fail "the editor ended with status $?"
echo "start elsewhere: the demo level drawn in full from another folder; keys act after a menu and dialogs;"
echo "  a message about missing images comes over the first frame"
