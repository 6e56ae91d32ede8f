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
# The session's own state and settings, never the user's.
export XDG_STATE_HOME="$out/state" XDG_CONFIG_HOME="$out/config"
root=$(pwd)
elsewhere=$(mktemp -d)

(cd "$elsewhere" && exec "$editor" "$root/examples/demo.lvl") > "$out/editor.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$elsewhere"' EXIT

session="start elsewhere"
source "$root/tests/support/xsession.bash"

# same_canvas LEVEL NAME [ROWS]: the canvas as the renderer draws LEVEL.
same_canvas() {
  "$render" --output "$out/$2_rendered.png" "$1" > /dev/null
  canvas_matches "$out/$2_rendered.png" "$2" "${3:-249}"
}
# The editor's process, quit with Q once nothing but its window is open.
quits_on_q() {
  within 10 "$1: a window other than the editor's is still open" menu_closed
  xdotool key q
  within 5 "Q after $1 did not quit" ended
  trap 'rm -rf "$elsewhere"' EXIT
  wait $pid || fail "the editor ended with status $?"
}

win=$(wait_window '^Map/Level Editor$') || fail "the editor's window did not appear"
height=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
menu=$((height - 541))    # the client area, 784 x 541, lies under the menu bar
[ "$menu" -gt 0 ] || fail "no menu bar above the client area"
within 10 'the canvas differs from the rendered demo level in $diff pixels' \
  same_canvas "$root/examples/demo.lvl" demo
[ "$(windows)" -eq 1 ] || fail "a message box opened at start-up"
grep -q "Cannot" "$out/editor.log" && fail "start-up reported a failure"

# Alt+F opens the File menu, Escape closes it; C then clears the level.
timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
open_menu alt+f
xdotool key Escape
within 10 "Escape did not close the File menu" menu_closed
xdotool key c
printf ' \r\n' > "$out/empty.lvl"
within 10 'C after a menu closed with Escape did not clear the level ($diff pixels differ)' \
  same_canvas "$out/empty.lvl" cleared

# Help > About (the Help menu has no mnemonic: Alt+F, then Left to it),
# closed with Escape.
open_menu alt+f
xdotool key Left a
wait_window '^ABOUT LEVEL EDIT$' > /dev/null || fail "Help > About opened no dialog"
shot about
xdotool key Escape
within 10 "Escape did not close the About dialog" gone '^ABOUT LEVEL EDIT$'

# File > Save over a file that exists, through the overwrite prompt
# (answered Yes with Alt+Y); Q then quits.
printf 'old\r\n' > "$elsewhere/mine.lvl"
open_menu alt+f
xdotool key Down Down Down Down Return
dialog=$(wait_window '^Save As$') || fail "File > Save after the About dialog opened no dialog"
timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$elsewhere/mine.lvl"
xdotool key Return
# The overwrite prompt is a second window of the dialog's title.
prompted() { [ "$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | wc -l)" -ge 2 ]; }
within 10 "no overwrite prompt" prompted
# The saved level names the demo's tile image by a path that leads to it
# from the level's own folder.
saved() {
  local image
  image=$(head -n1 "$elsewhere/mine.lvl" | cut -d' ' -f1)
  [ "$(cd "$elsewhere" && realpath -e "$image" 2>/dev/null)" = "$(realpath "$root/examples/demo_tiles.bmp")" ]
}
# Yes, as long as the prompt shows: on a busy machine the first key may come
# before the prompt takes the keyboard.
answer_yes() {
  if prompted; then
    xdotool key --clearmodifiers alt+y
    sleep 0.2
  fi
  saved
}
within 10 "the level was not saved over the old file" answer_yes
quits_on_q "the About, save and overwrite dialogs closed"

# A level whose images are missing: the message about them comes once the
# window shows its first frame (the canvas is drawn behind the box), and
# after the box is closed with Return, Q quits at once.
printf 'lost_tiles.bmp lost_mask.bmp\r\n120 40 1 0 32 32\r\n' > "$elsewhere/lost.lvl"
(cd "$elsewhere" && exec "$editor" lost.lvl) > "$out/lost.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$elsewhere"' EXIT
within 10 "no message about the missing images" menu_open
win=$(xdotool search --onlyvisible --name '^Map/Level Editor$' | head -n1)
# The box, centred on the window, covers the middle of the canvas: its top
# rows show whether a frame was presented.
within 10 'the message came over a window that showed no frame ($diff pixels differ)' \
  same_canvas "$out/empty.lvl" behind_box 100
xdotool key Return
quits_on_q "the message box closed"
echo "start elsewhere: the demo level drawn in full from another folder; keys act after a menu and dialogs;"
echo "  a message about missing images comes over the first frame"
