#!/usr/bin/env bash
# The Debian package installed as a user installs it: apt-get install of the
# .deb; the programs answer --version, the manual page is found, and levels
# belong to the editor's desktop entry; a level of the user's own, in a
# folder of its own, opened as a file manager opens it (gio open) shows its
# tiles in the editor, and Q ends it; apt-get purge then leaves nothing.
#   tests/package/deb.sh PACKAGE.deb ARTEFACT_DIR
# First, as any user: lintian finds no error and no warning in the package,
# and its AppStream entry validates.  Then, as root only (it installs into
# the system; without root it says so and skips): the steps above, in an X
# server of its own (xvfb-run) when there is no display.
set -euo pipefail
deb=$(realpath "$1")
if [ -z "${LE_DEB_INSTALLING:-}" ]; then
  # Each tag left is explained in docs/packaging.md.
  lintian --fail-on error,warning "$deb" || { echo "deb package: lintian found errors or warnings"; exit 1; }
  metainfo=$(mktemp -d)
  dpkg-deb -x "$deb" "$metainfo"
  appstreamcli validate --no-net "$metainfo"/usr/share/metainfo/*.metainfo.xml > "$metainfo/validate.log" 2>&1 ||
    { cat "$metainfo/validate.log"; rm -rf "$metainfo"; echo "deb package: the AppStream entry does not validate"; exit 1; }
  rm -rf "$metainfo"
  echo "deb package: lintian and appstreamcli validate pass"
fi
export LE_DEB_INSTALLING=1
if [ "$(id -u)" -ne 0 ]; then
  echo "deb package: SKIPPED: installing $deb needs root (run as root or with sudo)"
  exit 0
fi
if dpkg-query -W -f='${Status}' leveledit 2>/dev/null | grep -q "ok installed"; then
  echo "deb package: SKIPPED: leveledit is installed on this system already, and the test would purge it"
  exit 0
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM   # the real X server, never the offscreen platform
root="$(cd "$(dirname "$0")/../.." && pwd)"
out=$(realpath -m "$2")/deb_package
rm -rf "$out"
mkdir -p "$out"
version=$(dpkg-deb -f "$deb" Version)
session="deb package"
source "$root/tests/support/xsession.bash"

# A fresh user: a home of its own, with no choices of applications made.
home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pid=""
purge() { DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq leveledit > "$out/purge.log" 2>&1; }
trap '[ -z "$pid" ] || kill $pid 2>/dev/null || true; purge || true; rm -rf "$home"' EXIT

# 1. Install as a user would.
t0=$SECONDS
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" > "$out/install.log" 2>&1 ||
  fail "apt-get install failed: $(tail -5 "$out/install.log")"
echo "deb package: installed $(basename "$deb") in $((SECONDS - t0)) s"

# 2. The version, the manual pages, and the editor as the default
#    application of levels.
for program in leveledit levelrender levelconvert; do
  if [ "$program" = levelconvert ] && ! dpkg -L leveledit | grep -qx /usr/bin/levelconvert; then
    continue   # a build without the converter
  fi
  [ "$(command -v $program)" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
  [ "$($program --version)" = "$program $version" ] || fail "$program --version says '$($program --version)', not '$program $version'"
  page=$(man -w "$program" 2>&1) || fail "man -w $program: $page"
  [ "$page" = "/usr/share/man/man1/$program.1.gz" ] || fail "man -w $program finds $page"
  # The page reads without a warning from groff.
  warnings=$(MANWIDTH=80 man --warnings=all "$program" 2>&1 >/dev/null) || true
  [ -z "$warnings" ] || fail "man $program warns: $warnings"
done
default=$(xdg-mime query default application/x-leveledit-level)
[ "$default" = "leveledit.desktop" ] || fail "the default application of levels is '$default'"
type=$(gio info -a standard::content-type /usr/share/leveledit/examples/demo.til | sed -n 's/^ *standard::content-type: //p')
[ "$type" = "application/x-leveledit-tileset" ] || fail "a tile set has the type '$type'"

# 3. A level of the user's own, with its tiles beside it in a folder whose
#    name has a blank and a letter beyond ASCII, opened from the home folder.
game="$home/My Levels/Höhle"
mkdir -p "$game"
cp /usr/share/leveledit/examples/demo.lvl "$game/castle.lvl"
cp /usr/share/leveledit/examples/demo_tiles.bmp /usr/share/leveledit/examples/demo_tiles_mask.bmp "$game/"
(cd "$home" && levelrender --output "$out/castle_rendered.png" "$game/castle.lvl" > /dev/null) ||
  fail "levelrender could not draw the level"
(cd "$home" && gio open "$game/castle.lvl") > "$out/editor.log" 2>&1 || fail "gio open failed"
win=$(wait_window '^Map/Level Editor$' 30) || fail "gio open started no editor window"
pid=$(xdotool getwindowpid "$win")
[ "$(readlink /proc/$pid/exe)" = /usr/bin/leveledit ] || fail "the window is not the installed editor's"
height=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
menu=$((height - 541))    # the client area, 784 x 541, lies under the menu bar
within 15 'the editor shows the level differently from levelrender, in $diff pixels' \
  canvas_matches "$out/castle_rendered.png" castle
[ "$(windows)" -eq 1 ] || fail "a message box opened with the level"
timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key q
within 10 "Q did not end the editor" ended
pid=""

# 4. Purged, nothing of the package is left: no file it held, no folder of
#    its own, and no trace in the desktop's MIME and application caches.
t0=$SECONDS
purge || fail "apt-get purge failed: $(tail -5 "$out/purge.log")"
echo "deb package: purged in $((SECONDS - t0)) s"
dpkg-query -W -f='${Status}' leveledit 2>/dev/null | grep -q installed && fail "leveledit is still known to dpkg"
left=""
while read -r path; do
  path=${path#.}
  [ -n "$path" ] && [ -e "$path" ] && [ ! -d "$path" ] && left+=" $path"
done < <(dpkg-deb -c "$deb" | awk '{print $6}')
for dir in /usr/share/leveledit /usr/share/doc/leveledit; do
  [ -e "$dir" ] && left+=" $dir"
done
[ -z "$left" ] || fail "left after purge:$left"
grep -rqs leveledit /usr/share/mime/types /usr/share/mime/globs2 && fail "the MIME database still knows the file types"
grep -qs leveledit /usr/share/applications/mimeinfo.cache && fail "the desktop database still names the editor"
trap 'rm -rf "$home"' EXIT
echo "deb package: installed; --version, man pages and the default application right;"
echo "  a level opened with gio open from another folder shows its tiles; Q ends it; purge leaves nothing"
