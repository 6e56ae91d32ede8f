# xsession.bash -- what the tests of the real editor under an X server share
# (sourced by tests/x11/*.sh and tests/wine/session.sh).  Every wait polls
# for a state up to a bound in seconds; none waits a fixed time.
#
# The sourcing script sets: session (the name its messages start with), out
# (its artefact folder, which holds the editor's editor.log) and, once the
# editor runs, pid.

fail() {
  echo "$session: $*"
  cat "$out/editor.log" 2>/dev/null || true
  import -window root "$out/failed.png" 2>/dev/null || true
  exit 1
}

# within SECONDS WHAT COMMAND...: polls COMMAND until it succeeds, or fails
# with WHAT (expanded then, so it can name what was last seen) once SECONDS
# have passed.
within() {
  local until=$((SECONDS + $1)) what=$2
  shift 2
  until "$@"; do
    [ $SECONDS -lt $until ] || fail "$(eval "echo \"$what\"")"
    sleep 0.05
  done
}

shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
shot() { import -window root "$out/$1.png"; }

# wait_window NAME [SECONDS]: prints the id of the first visible window whose
# title matches NAME, once there is one; fails (status 1) after SECONDS
# ($wait_seconds, or 10).
wait_window() {
  local until=$((SECONDS + ${2:-${wait_seconds:-10}})) id
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ $SECONDS -lt $until ] || return 1
    sleep 0.1
  done
}

# wait_gone NAME [SECONDS]: returns once no visible window's title matches
# NAME; fails (status 1) after SECONDS ($wait_seconds, or 10).
wait_gone() {
  local until=$((SECONDS + ${2:-${wait_seconds:-10}}))
  while shown "$1"; do
    [ $SECONDS -lt $until ] || return 1
    sleep 0.1
  done
}

# The editor's visible windows: the main window, and a menu or a dialog
# while one is open.
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
menu_open() { [ "$(windows)" -ge 2 ]; }
menu_closed() { [ "$(windows)" -le 1 ]; }

# Opens a menu with its Alt key and waits for it to show.
open_menu() {   # KEY
  xdotool key --clearmodifiers "$1"
  within 10 "the $1 menu did not open" menu_open
}

# canvas_matches RENDERED NAME [ROWS]: true when the canvas of window $win
# (its client area starting $menu rows down) shows the same pixels as the
# renderer's picture RENDERED, in the top ROWS rows of the canvas (all 249
# by default).  Keeps both crops as NAME_*.png and the count in $diff.
diff=""
canvas_matches() {
  local rows=${3:-249}
  import -window "$win" "$out/$2_window.png"
  convert "$out/$2_window.png" -crop "449x$rows+103+$((menu + 32))" +repage "$out/$2_canvas_window.png"
  convert "$1" -crop "449x$rows+103+32" +repage "$out/$2_canvas_rendered.png"
  diff=$(compare -metric AE "$out/$2_canvas_window.png" "$out/$2_canvas_rendered.png" null: 2>&1 || true)
  [ "$diff" = "0" ]
}
