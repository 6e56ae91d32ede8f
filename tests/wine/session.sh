#!/usr/bin/env bash
# session.sh -- a real editing session with the Windows editor under Wine,
# driven with real X input events (run under xvfb-run): open a menu, load
# the demo tile set through the real common dialog, place blocks, drag one,
# erase one, save through the save dialog, clear with C, open the saved file
# again, compare it, show About, and quit with Q, which must end the program
# with status 0.  First, --help and --version answer without a window.
# Screenshots of the steps are kept.
#
#   tests/wine/session.sh LEVELEDIT_EXE LEVELRENDER_EXE ARTEFACT_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
editor="$(realpath "$1")"; render="$(realpath "$2")"; out="$3/wine_session"
source "$root/tests/wine/wine_env.sh"
rm -rf "$out"
mkdir -p "$out"
cd "$root"
wine_graphics x11
start=$SECONDS

# 0. --help and --version answer on the output they were sent to, and open
#    no window (a message box would hold the program: "timeout" ends it).
for option in --help --version; do
  answer=$(timeout 60 wine "$editor" "$option" 2>/dev/null | tr -d '\r' || true)
  case "$option" in
    --help) expected="Usage: leveledit [LEVEL.lvl]" ;;
    *) expected="leveledit " ;;
  esac
  [ "${answer#"$expected"}" != "$answer" ] || { echo "wine session: leveledit.exe $option answered: $answer"; exit 1; }
done

wine "$editor" > "$out/editor.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wine_cleanup' EXIT

session="wine session"
wait_seconds=30   # Wine is slower to open windows than the Linux build
source "$root/tests/support/xsession.bash"

win=$(wait_window '^Map/Level Editor$') || fail "the editor's window did not appear"
sleep 1
focus() { xdotool windowfocus --sync "$win" 2>/dev/null || true; sleep 0.2; }
focus

# Wine's X window holds the menu bar and the client area: the client area
# starts at the first row, down the left edge, that is not the menu bar's.
import -window "$win" "$out/0_started.png"
menu=$(convert "$out/0_started.png" -crop 1x80+1+0 +repage -depth 8 txt:- |
       awk 'NR == 2 { first = $3 } NR > 2 && $3 != first { split($1, p, "[,:]"); print p[2]; exit }')
[ -n "$menu" ] || fail "cannot find the menu bar"

move() { xdotool mousemove --window "$win" "$1" $(($2 + menu)); sleep 0.08; }
click() { move "$1" "$2"; xdotool click "${3:-1}"; sleep 0.2; }

# Types a path into the real common dialog and accepts it.
answer_dialog() {   # TITLE PATH
  local dlg
  dlg=$(wait_window "^$1\$") || fail "no \"$1\" dialog"
  sleep 0.5
  xdotool windowfocus --sync "$dlg" 2>/dev/null || true
  xdotool type --delay 20 "$2"
  sleep 0.3
  shot "dialog_$(echo "$1" | tr ' ' '_')"
  xdotool key Return
  wait_gone "^$1\$" || fail "the \"$1\" dialog did not close"
  sleep 0.5
}

# 1. Open a menu: Objects > Load Object, and the demo tile set through the
#    common dialog.
xdotool key --clearmodifiers alt+o
sleep 0.5
shot 1_menu_open
xdotool key Return
answer_dialog "Open" "$(winepath -w "$root/examples/demo.til" 2>/dev/null)"
focus
shot 2_tileset_loaded

# 2. Take the brick (palette entry 3, at x 624, y 108, 32 x 32).
click 640 124
# 3. Place one block with a click at (200, 100): it lands at (184, 84).
click 200 100
# 4. Paint a trail: press at (300, 200) and drag right to (400, 200).
move 300 200
xdotool mousedown 1
sleep 0.15
for x in $(seq 308 8 400); do move "$x" 200; done
xdotool mouseup 1
sleep 0.3
shot 3_placed
# 5. Drop the brick and drag the first block down by 80 pixels.
click 400 400 3
move 200 100
xdotool mousedown 1
sleep 0.15
for y in $(seq 110 10 180); do move 200 "$y"; done
sleep 0.2
xdotool mouseup 1
sleep 0.3
shot 4_dragged
# 6. Take the eraser and erase the first block of the trail.
click 585 40
click 300 200
click 400 400 3
shot 5_erased

# 7. File > Save through the save dialog, to a new file in another folder.
saved="$out/session.lvl"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key Down Down Down Down Return
answer_dialog "Save As" "$(winepath -w "$saved" 2>/dev/null)"
[ -f "$saved" ] || fail "File > Save wrote nothing"
expected=$(printf 'examples/demo_tiles.bmp examples/demo_tiles_mask.bmp\r\n184 164 3 0 32 32\r\n316 184 3 0 32 32\r\n348 184 3 0 32 32\r\n380 184 3 0 32 32\r\n' | od -c)
if [ "$expected" != "$(od -c < "$saved")" ]; then
  echo "the saved level differs from the blocks placed:"; cat -A "$saved"; fail "wrong level saved"
fi

# 8. Clear with C, then File > Open the saved file.  Its image names are
#    relative: they are found only if the dialogs left the working folder
#    as it was.
focus
click 700 500
xdotool key c
sleep 0.3
shot 6_cleared
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key o
answer_dialog "Open" "$(winepath -w "$saved" 2>/dev/null)"
focus
sleep 0.5
shot 7_reopened
xdotool search --onlyvisible --name '^Map/Level Editor$' >/dev/null || fail "the editor's window is gone"
[ -z "$(xdotool search --onlyvisible --name '^Map/Level Editor' 2>/dev/null | grep -v "^$win\$" || true)" ] ||
  fail "a message box appeared on reopening"

# The reopened level shows as the Windows renderer draws the saved file.
import -window "$win" "$out/window.png"
(cd "$root" && wine "$render" --output "$(winepath -w "$out/rendered.png")" "$(winepath -w "$saved")" > /dev/null 2>&1) ||
  fail "levelrender could not draw the saved level"
convert "$out/window.png" -crop "449x249+103+$((menu + 32))" +repage "$out/canvas_window.png"
convert "$out/rendered.png" -crop "449x249+103+32" +repage "$out/canvas_rendered.png"
diff=$(compare -metric AE "$out/canvas_window.png" "$out/canvas_rendered.png" null: 2>&1 || true)
[ "$diff" = "0" ] || fail "the reopened level differs from the saved one in $diff pixels"

# 9. Help > About (Help has no mnemonic: from File, two steps left past the
#    system menu), closed with its default button.
xdotool key --clearmodifiers alt+f
sleep 0.4
xdotool key Left
sleep 0.3
xdotool key Left
sleep 0.4
xdotool key a
about=$(wait_window '^ABOUT LEVEL EDIT$') || fail "the About dialog did not appear"
sleep 0.5
shot 8_about
xdotool windowfocus --sync "$about" 2>/dev/null || true
xdotool key Return
wait_gone '^ABOUT LEVEL EDIT$' || fail "the About dialog did not close on OK"

# 10. Q ends the program with status 0.
focus
xdotool key q
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the editor did not quit on Q"
trap wine_cleanup EXIT
status=0
wait $pid || status=$?
[ $status = 0 ] || fail "the editor ended with status $status"

# 11. A level named on the command line is taken whole: a path with blanks
#     and letters beyond ASCII (the manifest makes UTF-8 the code page).
named="$out/démo level ü.lvl"
cp "$saved" "$named"
wine "$editor" "$(winepath -w "$named" 2>/dev/null)" > "$out/editor2.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wine_cleanup' EXIT
win=$(wait_window '^Map/Level Editor$') || fail "the editor's window did not appear with an argument"
sleep 2
[ -z "$(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | grep -v -e '^Map/Level Editor$' -e 'IME' || true)" ] ||
  fail "a message box appeared for the level on the command line"
import -window "$win" "$out/9_argument.png"
convert "$out/9_argument.png" -crop "449x249+103+$((menu + 32))" +repage "$out/canvas_argument.png"
diff=$(compare -metric AE "$out/canvas_argument.png" "$out/canvas_rendered.png" null: 2>&1 || true)
[ "$diff" = "0" ] || fail "the level named on the command line shows differently, in $diff pixels"
focus
xdotool key q
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the editor did not quit on Q the second time"
trap wine_cleanup EXIT
wait $pid || fail "the editor ended with status $? the second time"

# 12. --help with no output to write to answers in a message box, and the
#     program ends once the box is closed.
wine "$editor" --help >&- 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null || true; wine_cleanup' EXIT
box=$(wait_window '^Map/Level Editor$') || fail "--help with no output showed no message box"
import -window "$box" "$out/10_help_box.png"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "--help did not end once its box was closed"
trap wine_cleanup EXIT
wait $pid || fail "--help ended with status $?"

echo "wine session: --help and --version, menu, tile set through the common dialog, blocks placed, dragged, erased, saved, cleared, reopened, About, Q, a level named on the command line: passed in $((SECONDS - start)) s"
