#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a Linux desktop
# finds there: the programs, the assets, the icon and a desktop entry that
# starts the editor in the data folder, where the asset names resolve.
#   install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
entry="$prefix/share/applications/leveledit.desktop"
data="$prefix/share/leveledit"

for f in "$prefix/bin/leveledit" "$prefix/bin/levelrender" "$entry" \
         "$prefix/share/icons/hicolor/32x32/apps/leveledit.png" \
         "$data/images/MapArea.bmp" "$data/images/MapAreaMask.bmp" "$data/images/Edit.bmp" \
         "$data/images/EditMask.bmp" "$data/res/harrow.cur" "$data/res/hmove.cur" \
         "$data/res/RadIraz.ico" "$data/examples/demo.lvl" "$data/examples/demo.til"; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done

grep -qx "Type=Application" "$entry"
grep -qx "Name=Map/Level Editor" "$entry"
grep -qx "Exec=$prefix/bin/leveledit %f" "$entry"
grep -qx "Path=$data" "$entry"
grep -qx "Icon=leveledit" "$entry"

# From the data folder, as the entry starts it, the demo draws in full.
(cd "$data" && "$prefix/bin/levelrender" --tiles examples/demo.til --output "$prefix/demo.png" examples/demo.lvl > /dev/null)
[ -s "$prefix/demo.png" ]
echo "install: programs, assets, icon and desktop entry in place"
