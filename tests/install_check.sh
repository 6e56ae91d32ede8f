#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a Linux desktop
# finds there: the programs, the assets, the icon, the file types of levels,
# tile sets and animations, and a desktop entry that a file manager uses to
# open a double-clicked level in the editor, which then shows its images.
#   install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
entry="$prefix/share/applications/leveledit.desktop"
data="$prefix/share/leveledit"

for f in "$prefix/bin/leveledit" "$prefix/bin/levelrender" "$prefix/bin/levelconvert" "$entry" \
         "$prefix/share/icons/hicolor/32x32/apps/leveledit.png" \
         "$data/images/MapArea.bmp" "$data/images/MapAreaMask.bmp" "$data/images/Edit.bmp" \
         "$data/images/EditMask.bmp" "$data/res/harrow.cur" "$data/res/hmove.cur" \
         "$data/res/RadIraz.ico" "$data/examples/demo.lvl" "$data/examples/demo.til" \
         "$prefix/share/mime/packages/leveledit.xml"; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done

# The README's tour says where an installed program keeps the demo, and
# every installed file it names is there.
readme="$(dirname "$0")/../README.md"
grep -qF '/usr/share/leveledit/examples/demo.til' "$readme" ||
  { echo "the README does not say where the installed demo tile set is"; exit 1; }
for named in $(grep -oE '/usr/share/leveledit/[A-Za-z0-9_./-]*[A-Za-z0-9_]' "$readme" | sort -u); do
  [ -e "$data/${named#/usr/share/leveledit/}" ] || { echo "the README names $named, which is not installed"; exit 1; }
done

grep -qx "Type=Application" "$entry"
grep -qx "Name=Map/Level Editor" "$entry"
grep -qx "Exec=$prefix/bin/leveledit %f" "$entry"
grep -qx "Icon=leveledit" "$entry"
grep -qx "MimeType=application/x-leveledit-level;" "$entry"
desktop-file-validate "$entry"

# The desktop's view of the prefix alone: a file's type comes from its name,
# and a level's default application is the editor.
desktop() {
  env XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$prefix/nohome" \
      XDG_CONFIG_HOME="$prefix/nohome" XDG_CONFIG_DIRS="$prefix/nohome" "$@"
}
for pair in demo.lvl:level demo.til:tileset demo.anm:animation; do
  type=$(desktop gio info -a standard::content-type "$data/examples/${pair%%:*}" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "application/x-leveledit-${pair#*:}" ] || { echo "${pair%%:*} has the type '$type'"; exit 1; }
done
handlers=$(desktop gio mime application/x-leveledit-level)
grep -q "^Default application.*: leveledit.desktop$" <<< "$handlers" \
  || { echo "the editor is not the default application of levels: $handlers"; exit 1; }

# A double-clicked level of the user's own, kept with its images in a folder
# of its own: the entry's command runs from the home folder and every image
# is found, the editor's beside bin/ and the level's beside the level.
game="$prefix/home/game"
mkdir -p "$game"
cp "$data/examples/demo.lvl" "$data/examples/"demo_tiles*.bmp "$game/"
command=$(sed -n 's/^Exec=//p' "$entry")
(cd "$prefix/home" && QT_QPA_PLATFORM=offscreen LEVELEDIT_QUIT_AFTER_FRAMES=2 timeout 60 \
   ${command//%f/$game/demo.lvl} > "$prefix/editor.log" 2>&1) || { cat "$prefix/editor.log"; exit 1; }
if grep -q "Cannot" "$prefix/editor.log"; then cat "$prefix/editor.log"; exit 1; fi

# From any folder the demo draws in full; the renderer shows no pointer and
# no icon, so it does without res/.
mv "$data/res" "$data/res.away"
(cd / && "$prefix/bin/levelrender" --tiles "$data/examples/demo.til" --output "$prefix/demo.png" "$data/examples/demo.lvl" > /dev/null)
mv "$data/res.away" "$data/res"
[ -s "$prefix/demo.png" ]
echo "install: programs, assets, icon, file types and desktop entry in place; a level opens from anywhere"
