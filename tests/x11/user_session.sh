#!/usr/bin/env bash
# A real editing session, driven with real X input events as a user would:
# load the demo tile set through Objects > Load Object and the file dialog,
# take a tile, place blocks by clicking and by dragging, drag one block
# elsewhere, erase one with the eraser, save through File > Save to a new
# file, open it again through File > Open, and compare the saved file with
# the blocks expected.  Last, erase one more block and quit with Q: the
# changed level is kept in the recovery folder.  Screenshots of the main
# steps are kept.
#
# Every step waits for what it needs -- a window, a menu, a file, or the
# canvas showing the blocks expected so far (drawn by the headless renderer)
# -- up to a bound, never for a fixed time.
#   user_session.sh LEVELEDIT LEVELRENDER ARTEFACT_DIR   (run under xvfb-run)
set -euo pipefail
unset QT_QPA_PLATFORM   # the real X server, never the offscreen platform
editor=$1 render=$2 out=$3/user_session
rm -rf "$out"
mkdir -p "$out"
root=$(pwd)
# The session's own state and settings, never the user's.
export XDG_STATE_HOME="$out/state" XDG_CONFIG_HOME="$out/config"

"$editor" > "$out/editor.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

session="user session"
source tests/support/xsession.bash

win=$(wait_window '^Map/Level Editor$') || fail "the editor's window did not appear"
height=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
menu=$((height - 541))    # the client area, 784 x 541, lies under the menu bar

# The colour of a client pixel, as #RRGGBB.
pixel() { import -window "$win" -crop "1x1+$1+$(($2 + menu))" -depth 8 txt:- | awk 'NR == 2 {print $3}'; }
# The client shows the class background (white) until the first frame.
presented() { [ "$(pixel 5 5)" != "#FFFFFF" ]; }
within 10 "the editor presented no frame" presented
timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true

# Client coordinates to the window's; the pointer has moved on return.
move() { xdotool mousemove --sync --window "$win" "$1" $(($2 + menu)); }
click() { move "$1" "$2"; xdotool click "${3:-1}"; }
# A move of a painted trail.  The editor must see each one on its own (a
# block may be placed at any of them), so these moves are paced: Qt merges
# pointer motions that queue up.  This paces input; it waits for no state.
paint_to() { move "$1" "$2"; sleep 0.05; }


# Type a path into a file dialog and accept it.
answer_dialog() {   # TITLE PATH
  local dlg
  dlg=$(wait_window "^$1\$") || fail "no \"$1\" dialog"
  timeout 5 xdotool windowfocus --sync "$dlg" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 15 "$2"
  shot "dialog_$(echo "$1" | tr ' ' '_')"
  xdotool key Return
  within 10 "the \"$1\" dialog did not close" gone "^$1\$"
}

# shows NAME BLOCK...: waits until the canvas shows the demo tile set's blocks
# "x y type" and nothing else, as the renderer draws them, and keeps a shot.
shows() {
  local name=$1
  shift
  {
    printf 'examples/demo_tiles.bmp examples/demo_tiles_mask.bmp\r\n'
    for block in "$@"; do printf '%s 0 32 32\r\n' "$block"; done
  } > "$out/$name.lvl"
  "$render" --output "$out/$name.png" "$out/$name.lvl" > /dev/null
  within 10 "$name: the canvas differs from the blocks expected in \$diff pixels" canvas_matches "$out/$name.png" "$name"
  shot "$name"
}

# 1. Objects > Load Object, and the demo tile set through the dialog; the
#    palette's third entry (the brick, at x 624, y 108) shows.
open_menu alt+o
xdotool key Return
answer_dialog "Open" "$root/examples/demo.til"
printf 'examples/demo_tiles.bmp examples/demo_tiles_mask.bmp\r\n' > "$out/empty.lvl"
"$render" --tiles examples/demo.til --output "$out/palette.png" "$out/empty.lvl" > /dev/null
convert "$out/palette.png" -crop "32x32+624+108" +repage "$out/palette_rendered.png"
palette_shows() {
  import -window "$win" "$out/window.png"
  convert "$out/window.png" -crop "32x32+624+$((menu + 108))" +repage "$out/palette_window.png"
  [ "$(compare -metric AE "$out/palette_window.png" "$out/palette_rendered.png" null: 2>&1 || true)" = "0" ]
}
within 10 "the tile set's palette did not show" palette_shows
shot 1_tileset_loaded

# 2. Take the brick.
click 640 124

# 3. Place one block with a click at (200, 100): it lands at (184, 84).
click 200 100

# 4. Paint a trail: press at (300, 200) and drag right to (400, 200).
move 300 200
xdotool mousedown 1
for x in $(seq 308 8 400); do paint_to "$x" 200; done
xdotool mouseup 1

# 5. Drop the brick (the canvas then shows the blocks alone) and drag the
#    first block down by 80 pixels; the button is let go once the block is
#    drawn at its new place.
click 400 400 3
shows 2_placed "184 84 3" "284 184 3" "316 184 3" "348 184 3" "380 184 3"
move 200 100
xdotool mousedown 1
for y in $(seq 110 10 180); do move 200 "$y"; done
shows 3_dragged "184 164 3" "284 184 3" "316 184 3" "348 184 3" "380 184 3"
xdotool mouseup 1

# 6. Take the eraser and erase the first block of the trail.
click 585 40
click 300 200
click 400 400 3
shows 4_erased "184 164 3" "316 184 3" "348 184 3" "380 184 3"

# 7. File > Save to a new file.
saved="$out/session.lvl"
open_menu alt+f
xdotool key Down Down Down Down Return
answer_dialog "Save As" "$saved"
within 10 "File > Save wrote nothing" test -f "$saved"

expected=$(printf 'examples/demo_tiles.bmp examples/demo_tiles_mask.bmp\r\n184 164 3 0 32 32\r\n316 184 3 0 32 32\r\n348 184 3 0 32 32\r\n380 184 3 0 32 32\r\n' | od -c)
actual=$(od -c < "$saved")
if [ "$expected" != "$actual" ]; then
  echo "saved level differs from the expected blocks:"; cat -A "$saved"; fail "wrong level saved"
fi

# 8. Clear the level with C, then File > Open the saved file: the reopened
#    level shows as the renderer draws the saved file.
timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
click 700 500
xdotool key c
shows 5_cleared
open_menu alt+f
xdotool key o
answer_dialog "Open" "$saved"
shows 6_reopened "184 164 3" "316 184 3" "348 184 3" "380 184 3"

[ ! -e "$XDG_STATE_HOME/leveledit" ] || fail "a recovery copy was kept of a level saved or opened unchanged"

# 9. Erase the block at (316, 184) with the eraser, and quit with Q: the
#    changed level is kept, as Save would write it, but naming its images
#    by the absolute paths they were read from, so it opens from anywhere.
click 585 40
click 332 200
click 400 400 3
shows 7_erased_again "184 164 3" "348 184 3" "380 184 3"
timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key q
within 5 "the editor did not quit on Q" ended
trap - EXIT
status=0
wait $pid || status=$?
[ $status -eq 0 ] || fail "the editor ended with status $status"
copies=("$XDG_STATE_HOME"/leveledit/level-*.lvl)
[ ${#copies[@]} -eq 1 ] && [ -f "${copies[0]}" ] || fail "Q kept no recovery copy of the changed level"
expected=$(printf '%s/examples/demo_tiles.bmp %s/examples/demo_tiles_mask.bmp\r\n184 164 3 0 32 32\r\n348 184 3 0 32 32\r\n380 184 3 0 32 32\r\n' "$root" "$root" | od -c)
[ "$expected" = "$(od -c < "${copies[0]}")" ] || { cat -A "${copies[0]}"; fail "the recovery copy differs from the level"; }
grep -q "kept in \"${copies[0]}\"" "$out/editor.log" || fail "stderr does not say where the copy is"

# 10. The next start tells of the copy once, in a message box over its
#     first frame; the start after it says nothing.
notice="A changed level was kept when the editor last closed: ${copies[0]}. Open it with File > Open."
for run in told quiet; do
  "$editor" > "$out/editor_$run.log" 2>&1 &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
  win=$(wait_window '^Map/Level Editor$') || fail "the editor did not start again"
  if [ $run = told ]; then
    within 10 "no message box told of the copy" menu_open
    grep -qxF "$notice" "$out/editor_$run.log" || fail "the notice reads: $(cat "$out/editor_$run.log")"
    xdotool key Return
    within 10 "the notice did not close" menu_closed
  else
    sleep 1
    [ "$(windows)" -eq 1 ] || fail "the copy was told of twice"
  fi
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key q
  within 5 "the editor did not quit on Q" ended
  trap - EXIT
done
echo "user session: tile set loaded, blocks placed, dragged, erased, saved and reopened; a recovery copy after Q,"
echo "  told of once at the next start"
