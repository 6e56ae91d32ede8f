#!/usr/bin/env bash
# A real editing session, driven with real X input events as a user would:
# load the demo tile set through Objects > Load Object and the file dialog,
# take a tile, place blocks by clicking and by dragging, drag one block
# elsewhere, erase one with the eraser, save through File > Save to a new
# file, open it again through File > Open, and compare the saved file with
# the blocks expected.  Screenshots of the main steps are kept.
#   user_session.sh LEVELEDIT LEVELRENDER ARTEFACT_DIR   (run under xvfb-run)
set -euo pipefail
unset QT_QPA_PLATFORM   # the real X server, never the offscreen platform
editor=$1 render=$2 out=$3/user_session
rm -rf "$out"
mkdir -p "$out"
root=$(pwd)

"$editor" > "$out/editor.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

fail() { echo "user session: $*"; cat "$out/editor.log"; exit 1; }

wait_window() {   # NAME -> window id
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
shot() { import -window root "$out/$1.png"; }

win=$(wait_window '^Map/Level Editor$') || fail "the editor's window did not appear"
sleep 0.5
xdotool windowfocus --sync "$win" 2>/dev/null || true
height=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
menu=$((height - 541))    # the client area, 784 x 541, lies under the menu bar

# Client coordinates to the window's.
move() { xdotool mousemove --window "$win" "$1" $(($2 + menu)); sleep 0.08; }
click() { move "$1" "$2"; xdotool click "${3:-1}"; sleep 0.15; }

# Type a path into the open file dialog and accept it.
answer_dialog() {   # TITLE PATH
  local dlg
  dlg=$(wait_window "^$1\$") || fail "no \"$1\" dialog"
  sleep 0.5
  xdotool windowfocus --sync "$dlg" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 15 "$2"
  sleep 0.2
  shot "dialog_$(echo "$1" | tr ' ' '_')"
  xdotool key Return
  wait_gone "^$1\$" || fail "the \"$1\" dialog did not close"
  sleep 0.3
}

# 1. Objects > Load Object, and the demo tile set through the dialog.
xdotool key --clearmodifiers alt+o
sleep 0.3
xdotool key Return
answer_dialog "Open" "$root/examples/demo.til"
shot 1_tileset_loaded

# 2. Take the brick (palette entry 3, at x 624, y 108, 32 x 32).
click 640 124

# 3. Place one block with a click at (200, 100): it lands at (184, 84).
click 200 100

# 4. Paint a trail: press at (300, 200) and drag right to (400, 200).
move 300 200
xdotool mousedown 1
sleep 0.1
for x in $(seq 308 8 400); do move "$x" 200; done
xdotool mouseup 1
sleep 0.2
shot 2_placed

# 5. Drop the brick and drag the first block down by 80 pixels.
click 400 400 3
move 200 100
xdotool mousedown 1
sleep 0.1
for y in $(seq 110 10 180); do move 200 "$y"; done
sleep 0.2
xdotool mouseup 1
sleep 0.2
shot 3_dragged

# 6. Take the eraser and erase the first block of the trail.
click 585 40
click 300 200
click 400 400 3
shot 4_erased

# 7. File > Save to a new file.
saved="$out/session.lvl"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key Down Down Down Down Return
answer_dialog "Save As" "$saved"
[ -f "$saved" ] || fail "File > Save wrote nothing"

expected=$(printf 'examples/demo_tiles.bmp examples/demo_tiles_mask.bmp\r\n184 164 3 0 32 32\r\n316 184 3 0 32 32\r\n348 184 3 0 32 32\r\n380 184 3 0 32 32\r\n' | od -c)
actual=$(od -c < "$saved")
if [ "$expected" != "$actual" ]; then
  echo "saved level differs from the expected blocks:"; cat -A "$saved"; fail "wrong level saved"
fi

# 8. Clear the level with C, then File > Open the saved file.
xdotool windowfocus --sync "$win" 2>/dev/null || true
click 700 500
xdotool key c
sleep 0.2
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key o
answer_dialog "Open" "$saved"
sleep 0.5
shot 5_reopened

# The reopened level shows as the renderer draws the saved file.
import -window "$win" "$out/window.png"
"$render" --output "$out/rendered.png" "$saved" > /dev/null
convert "$out/window.png" -crop "449x249+103+$((menu + 32))" +repage "$out/canvas_window.png"
convert "$out/rendered.png" -crop "449x249+103+32" +repage "$out/canvas_rendered.png"
diff=$(compare -metric AE "$out/canvas_window.png" "$out/canvas_rendered.png" null: 2>&1 || true)
[ "$diff" = "0" ] || fail "the reopened level differs from the saved one in $diff pixels"

# 9. Quit.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key q
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the editor did not quit on Q"
trap - EXIT
wait $pid || fail "the editor ended with status $?"
echo "user session: tile set loaded, blocks placed, dragged, erased, saved and reopened"
