#!/usr/bin/env bash
# A level made with a tile set kept in a folder of its own and saved in
# another folder opens again with its images, in a later run of the editor
# started from a third folder.  Along the way the level dialogs start in the
# user's documents before any level, never in the tile set's folder, and
# then where a level was last saved, in the same run and in the next: a bare
# name typed into them lands in that folder.
#   found_again.sh LEVELEDIT LEVELRENDER ARTEFACT_DIR   (run under xvfb-run)
set -euo pipefail
unset QT_QPA_PLATFORM   # the real X server, never the offscreen platform
editor=$1 render=$2 out=$3/found_again
rm -rf "$out"
mkdir -p "$out"
root=$(pwd)
# The session's own state and settings, never the user's.
export XDG_STATE_HOME="$out/state" XDG_CONFIG_HOME="$out/config"
home=$(mktemp -d)
mkdir -p "$home/levels/castle" "$home/mine" "$home/start" "$home/Documents"
# The session's own home, whose Documents the level dialogs start in.
export HOME="$home"
cp examples/demo_tiles.bmp "$home/levels/castle/tiles.bmp"
cp examples/demo_tiles_mask.bmp "$home/levels/castle/mask.bmp"
printf 'tiles.bmp mask.bmp blocks 11 624 36 32 32 1\n' > "$home/levels/castle/castle.til"

(cd "$home/start" && exec "$editor") > "$out/editor.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$home"' EXIT

session="found again"
source "$root/tests/support/xsession.bash"

# find_window: sets win and menu for the editor's window.
find_window() {
  win=$(wait_window '^Map/Level Editor$') || fail "the editor's window did not appear"
  local height
  height=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
  menu=$((height - 541))    # the client area, 784 x 541, lies under the menu bar
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
}
move() { xdotool mousemove --sync --window "$win" "$1" $(($2 + menu)); }
click() { move "$1" "$2"; xdotool click "${3:-1}"; }
# Types a name into a file dialog and accepts it.
answer_dialog() {   # TITLE NAME
  local dlg
  dlg=$(wait_window "^$1\$") || fail "no \"$1\" dialog"
  # On a busy machine the first keys may come before the dialog takes the
  # keyboard: the name is typed again for as long as the dialog shows.
  local tries
  for tries in 1 2 3; do
    timeout 5 xdotool windowfocus --sync "$dlg" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 15 "$2"
    [ "$tries" = 1 ] && shot "dialog_$(echo "$1" | tr ' ' '_')_$3"
    xdotool key Return
    local until=$((SECONDS + 5))
    while shown "^$1\$" && [ $SECONDS -lt $until ]; do sleep 0.05; done
    gone "^$1\$" && return 0
  done
  fail "the \"$1\" dialog did not close"
}
save_as() {   # NAME SHOT
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
  open_menu alt+f
  xdotool key Down Down Down Down Return
  answer_dialog "Save As" "$1" "$2"
}
quit() {
  within 10 "a window other than the editor's is still open" menu_closed
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key q
  within 5 "Q did not quit" ended
  wait $pid || fail "the editor ended with status $?"
}

# 1. Load the castle's tile set by its full path, take the brick and place
#    one block at (184, 84).
find_window
open_menu alt+o
xdotool key Return
answer_dialog "Open" "$home/levels/castle/castle.til" tileset
printf ' \r\n' > "$out/empty.lvl"
(cd "$home/start" && "$render" --tiles "$home/levels/castle/castle.til" --output "$out/palette.png" "$out/empty.lvl") > /dev/null
convert "$out/palette.png" -crop "32x32+624+108" +repage "$out/palette_rendered.png"
palette_shows() {
  import -window "$win" "$out/window.png"
  convert "$out/window.png" -crop "32x32+624+$((menu + 108))" +repage "$out/palette_window.png"
  [ "$(compare -metric AE "$out/palette_window.png" "$out/palette_rendered.png" null: 2>&1 || true)" = "0" ]
}
within 10 "the tile set's palette did not show" palette_shows
click 640 124
click 200 100
click 400 400 3

# 2. The save dialog starts in the documents, not in the tile set's folder
#    (which may be the installed examples): a bare name is saved there, and
#    its image names lead back to the tile set's folder.
save_as first.lvl first
within 10 "the save dialog did not start in the documents" test -f "$home/Documents/first.lvl"
head -n1 "$home/Documents/first.lvl" | grep -q '^\.\./levels/castle/tiles.bmp \.\./levels/castle/mask.bmp' ||
  fail "the names do not lead from the documents to the images"

# 3. Saved by its full path into another folder: the names lead there.
save_as "$home/mine/level.lvl" elsewhere
within 10 "File > Save wrote nothing" test -f "$home/mine/level.lvl"
expected=$(printf '../levels/castle/tiles.bmp ../levels/castle/mask.bmp\r\n184 84 3 0 32 32\r\n' | od -c)
[ "$expected" = "$(od -c < "$home/mine/level.lvl")" ] || { cat -A "$home/mine/level.lvl"; fail "wrong level saved"; }
quit

# 4. A new run, from the start folder again and with no level: File > Open
#    starts where the last level was saved (mine/), so the bare name opens
#    the level there, and it shows its blocks with their images.
(cd "$home/start" && exec "$editor") > "$out/editor2.log" 2>&1 &
pid=$!
find_window
open_menu alt+f
xdotool key o
answer_dialog "Open" "level.lvl" reopen
(cd "$home/start" && "$render" --output "$out/level.png" "$home/mine/level.lvl") > /dev/null
within 10 'the reopened level differs from the saved one in $diff pixels' canvas_matches "$out/level.png" reopened
[ "$(windows)" -eq 1 ] || fail "a message box opened on reopening"
grep -q "Cannot" "$out/editor2.log" && fail "reopening reported a failure"
quit
trap 'rm -rf "$home"' EXIT
echo "found again: the level dialogs start in the documents, then where a level was saved, in one run and the next;"
echo "  a level saved away from its tile set opens again with its images"
