#!/usr/bin/env bash
# installer.sh -- the Windows installer under Wine, in a fresh prefix of its
# own, as a user meets it (run under xvfb-run): installed silently with /S;
# the programs, their data, the Start-menu entry, the file types and the
# uninstall entry are in place, and each program's file properties carry
# the version; a level of the user's own, in a folder with a blank and a
# letter beyond ASCII in its name, opened by its association (wine start,
# as a double-click does) shows in the editor as the installed
# levelrender.exe draws it, and Q ends it; the silent uninstall then takes
# the files, the entry and the keys away, and leaves a level the user saved
# among the examples.  Last, the same install and
# uninstall for the current user alone (/CurrentUser), which needs no
# administrator rights and writes nothing for all users.
#
#   tests/wine/installer.sh SETUP.exe VERSION ARTEFACT_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
setup="$(realpath "$1")"; version=$2; out="$(realpath -m "$3")/wine_installer"
rm -rf "$out"
mkdir -p "$out"
# A fresh prefix, whatever the caller uses; and no menu entries or file
# types of Wine's own made in the user's home (winemenubuilder).
unset WINEPREFIX
source "$root/tests/wine/wine_env.sh"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
session="wine installer"
# (wine_cleanup ends every program of this prefix, the editor among them.)
trap wine_cleanup EXIT
source "$root/tests/support/xsession.bash"
start=$SECONDS
wineboot -i >/dev/null 2>&1 || true
wine_graphics x11

# Waits for every program of the prefix to end (the installer, and the
# uninstaller's copy of itself that does the work).
settle() { timeout 120 wineserver -w || fail "$1 did not finish"; }

# reg KEY VALUE: the data of a registry value ("" when there is none).
# Wine's reg now and then gives nothing for a value that is there (a
# fresh-clone run read the version as '' and, for the message, as '1.0'),
# so an empty answer is asked for twice more.
reg_query() {
  local data try
  for try in 1 2 3; do
    data=$(wine reg query "$@" 2>/dev/null | tr -d '\r')
    [ -n "$data" ] && break
  done
  printf '%s\n' "$data"
}
reg() { reg_query "$1" /v "$2" | awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^  /, ""); print }'; }
regdefault() { reg_query "$1" /ve | awk '/REG_SZ/ { sub(/^.*REG_SZ +/, ""); print }'; }
haskey() { wine reg query "$1" >/dev/null 2>&1; }

# 1. Install silently (as the prefix's administrator: for all users).
wine "$setup" /S > "$out/setup.log" 2>&1 || fail "the installer ended with status $?"
settle "the installer"
folder='C:\Program Files\LevelEdit'
dir=$(winepath -u "$folder" 2>/dev/null)
menu_dir=$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' 2>/dev/null)
echo "wine installer: installed silently in $((SECONDS - start)) s"

# 2. The files, the Start-menu entry, the version in the file properties,
#    and the registry keys.
programs=(leveledit levelrender)
[ -e "$dir/levelconvert.exe" ] && programs+=(levelconvert)
for f in "${programs[@]/%/.exe}" uninstall.exe README.txt images/MapArea.bmp images/EditMask.bmp \
         res/RadIraz.ico res/harrow.cur res/hmove.cur examples/demo.lvl examples/demo.til examples/demo.anm; do
  [ -f "$dir/$f" ] || fail "not installed: $folder\\$f"
done
# Nothing else: the folder holds the programs, the README, the uninstaller
# and the three data folders as the source tree has them.
expected=$( (printf '%s\n' "${programs[@]/%/.exe}" README.txt uninstall.exe
             cd "$root" && find images res examples -type f) | sort)
[ "$(cd "$dir" && find . -type f | sed 's|^\./||' | sort)" = "$expected" ] ||
  fail "the installed folder differs from what is shipped: $(cd "$dir" && find . -type f | sort | head -20)"
[ -f "$menu_dir/Map Level Editor.lnk" ] || fail "no Start-menu entry in $menu_dir"
for p in "${programs[@]}"; do
  # VERSIONINFO keeps its strings in UTF-16: name, then value.
  strings -el -n 3 "$dir/$p.exe" | grep -A1 -x ProductVersion | tail -n1 | grep -qx "$version" ||
    fail "$p.exe does not carry the version $version in its properties"
done
classes='HKLM\Software\Classes'
for pair in lvl:Level til:TileSet anm:Animation; do
  ext=${pair%%:*} type=LevelEdit.${pair#*:}
  [ "$(regdefault "$classes\\.$ext")" = "$type" ] || fail ".$ext is not associated with $type"
  [ "$(regdefault "$classes\\$type\\shell\\open\\command")" = "\"$folder\\leveledit.exe\" \"%1\"" ] ||
    fail "$type opens with '$(regdefault "$classes\\$type\\shell\\open\\command")'"
  [ "$(regdefault "$classes\\$type\\DefaultIcon")" = "$folder\\leveledit.exe,0" ] || fail "$type has no icon"
done
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\LevelEdit'
[ "$(reg "$uninstall" DisplayName)" = "Map/Level Editor" ] || fail "no uninstall entry: $(wine reg query "$uninstall" 2>&1)"
[ "$(reg "$uninstall" DisplayVersion)" = "$version" ] || fail "the uninstall entry's version is '$(reg "$uninstall" DisplayVersion)'"
[ -n "$(reg "$uninstall" Publisher)" ] || fail "the uninstall entry names no publisher"
[ "$(reg "$uninstall" DisplayIcon)" = "$folder\\leveledit.exe,0" ] || fail "the uninstall entry has no icon"
size=$(reg "$uninstall" EstimatedSize)
[ $((size)) -gt 1000 ] || fail "the uninstall entry's size is '$size' KB"
wine reg query "$uninstall" > "$out/uninstall_entry.txt" 2>&1

# 3. A level of the user's own, opened by its association.
game="$out/My Levels/Höhle"
mkdir -p "$game"
# Kept with its images, which it names beside itself: an image is looked
# for only in the working folder and beside the level, never in the
# program's folder.
{ printf 'demo_tiles.bmp demo_tiles_mask.bmp\r\n'; tail -n +2 "$root/examples/demo.lvl"; } > "$game/castle level.lvl"
cp "$root/examples/demo_tiles.bmp" "$root/examples/demo_tiles_mask.bmp" "$game/"
wine "$folder\\levelrender.exe" --output "$(winepath -w "$out/castle_rendered.png")" \
  "$(winepath -w "$game/castle level.lvl")" > "$out/render.log" 2>&1 || fail "the installed levelrender.exe failed"
wine start /unix "$game/castle level.lvl" > "$out/editor.log" 2>&1 || fail "wine start failed"
wait_seconds=30
win=$(wait_window '^Map/Level Editor$') || fail "opening the level started no editor window"
sleep 1
import -window "$win" "$out/opened.png"
# The client area starts at the first row, down the left edge, that is not
# the menu bar's.
menu=$(convert "$out/opened.png" -crop 1x80+1+0 +repage -depth 8 txt:- |
       awk 'NR == 2 { first = $3 } NR > 2 && $3 != first { split($1, p, "[,:]"); print p[2]; exit }')
[ -n "$menu" ] || fail "cannot find the menu bar"
within 20 'the opened level shows differently from levelrender.exe, in $diff pixels' \
  canvas_matches "$out/castle_rendered.png" castle
timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key q
wait_gone '^Map/Level Editor$' 20 || fail "Q did not end the editor"

# 4. Uninstall silently, with the command the list of programs runs.  A
#    level the user saved among the examples (where the first Save dialog
#    can open) stays, with its folder; everything installed goes.
cp "$root/examples/demo.lvl" "$dir/examples/my level.lvl"
quiet=$(reg "$uninstall" QuietUninstallString)
[ -n "$quiet" ] || fail "no QuietUninstallString"
exe=${quiet#\"}; exe=${exe%%\"*}   # "PROGRAM" ARGUMENTS
read -r -a arguments <<< "${quiet#\"$exe\"}"
wine "$exe" "${arguments[@]}" > "$out/uninstall.log" 2>&1 || fail "the uninstaller ended with status $?"
settle "the uninstaller"
[ "$(cd "$dir" && find . | sort | tr '\n' ' ')" = ". ./examples ./examples/my level.lvl " ] ||
  fail "the uninstall did not leave exactly the user's level: $(cd "$dir" && find . | head)"
cmp -s "$root/examples/demo.lvl" "$dir/examples/my level.lvl" || fail "the user's level changed"
rm -r "$dir"
[ ! -e "$menu_dir/Map Level Editor.lnk" ] || fail "the Start-menu entry is left"
for key in "$uninstall" 'HKLM\Software\LevelEdit' "$classes\\.lvl" "$classes\\.til" "$classes\\.anm" \
           "$classes\\LevelEdit.Level" "$classes\\LevelEdit.TileSet" "$classes\\LevelEdit.Animation"; do
  haskey "$key" && fail "the key $key is left"
done
# 5. For the current user alone: under the user's own programs folder, with
#    the user's Start menu and keys, and nothing for all users.
wine "$setup" /S /CurrentUser > "$out/setup_user.log" 2>&1 || fail "the per-user installer ended with status $?"
settle "the per-user installer"
local_app=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
user_dir=$(winepath -u "$local_app\Programs\LevelEdit" 2>/dev/null)
user_menu=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\Microsoft\Windows\Start Menu\Programs" 2>/dev/null)
[ -f "$user_dir/leveledit.exe" ] || fail "not installed for the user in $local_app\Programs\LevelEdit"
[ -f "$user_menu/Map Level Editor.lnk" ] || fail "no Start-menu entry of the user's"
user_uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\LevelEdit'
[ "$(reg "$user_uninstall" DisplayVersion)" = "$version" ] || fail "no uninstall entry of the user's"
[ "$(regdefault 'HKCU\Software\Classes\LevelEdit.Level\shell\open\command')" = "\"$local_app\Programs\LevelEdit\leveledit.exe\" \"%1\"" ] ||
  fail "levels are not associated for the user"
[ ! -e "$dir" ] && ! haskey "$uninstall" && ! haskey "$classes\\LevelEdit.Level" || fail "the per-user install wrote for all users"
quiet=$(reg "$user_uninstall" QuietUninstallString)
exe=${quiet#\"}; exe=${exe%%\"*}
read -r -a arguments <<< "${quiet#\"$exe\"}"
wine "$exe" "${arguments[@]}" > "$out/uninstall_user.log" 2>&1 || fail "the per-user uninstaller ended with status $?"
settle "the per-user uninstaller"
[ ! -e "$user_dir" ] && [ ! -e "$user_menu/Map Level Editor.lnk" ] || fail "the per-user uninstall left files"
for key in "$user_uninstall" 'HKCU\Software\LevelEdit' 'HKCU\Software\Classes\.lvl' 'HKCU\Software\Classes\LevelEdit.Level'; do
  haskey "$key" && fail "the key $key is left"
done

echo "wine installer: installed with /S; files, Start-menu entry, versions, associations and uninstall entry in place;"
echo "  a level opened by its association shows as levelrender.exe draws it; Q ends it; /S uninstall leaves only the level the user saved in examples;"
echo "  the same for the current user alone;"
echo "  in $((SECONDS - start)) s"
