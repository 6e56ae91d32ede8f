#!/usr/bin/env bash
# levelconvert in a pipeline: levels, tile sets and maps from pipes and
# standard input, maps and levels to standard output, with exit statuses.
# What a nameless input names is looked up from the working folder, and the
# files written beside a map or level on standard output go there too.
# Then many maps in one run, and the files a conversion writes: all or
# none, never through a link it did not ask for, never over an input.
#   bash tests/tiled/pipes.sh LEVELCONVERT OUT_DIR   (from the source root)
set -uo pipefail
convert=$(realpath "$1")
out=$2
rm -rf "$out"
mkdir -p "$out"
cp -r examples "$out/"
cd "$out" || exit 1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS DESCRIPTION COMMAND...: runs the command, its standard
# output to ./stdout and its stderr to ./err.
expect() {
  local want=$1 what=$2
  shift 2
  "$@" > stdout 2> err
  local got=$?
  [ "$got" -eq "$want" ] || fail "$what: exit status $got, not $want: $(cat err)"
}

same() {
  cmp -s "$1" "$2" || fail "$3: $1 differs from $2"
}

level=examples/demo.lvl
tiles=examples/demo.til
mkdir file subst stdin
expect 0 "an export from files" "$convert" $level --tiles $tiles --output file/demo.tmx

# --- a level and a tile set from pipes and standard input -------------------
expect 0 "a level and a tile set through process substitution" \
  "$convert" <(cat $level) --tiles <(cat $tiles) --output subst/demo.tmx
cat $level | expect 0 "a level on standard input" "$convert" - --tiles $tiles --output stdin/demo.tmx
for f in demo.tmx demo-canvas.png demo-tiles.png; do
  same subst/$f file/$f "an export through process substitution"
  same stdin/$f file/$f "an export from standard input"
done
cat $tiles | expect 0 "a tile set on standard input" "$convert" $level --tiles - --output stdin/tiles.tmx
same stdin/tiles-tiles.png file/demo-tiles.png "a tile set on standard input"
expect 1 "standard input named twice" "$convert" - --tiles - --output x.tmx
grep -q "only once" err || fail "standard input named twice: $(cat err)"
head -c 300 /dev/zero | tr '\0' a | expect 1 "a bad level on standard input" "$convert" - --output bad.tmx
grep -q '"standard input"' err || fail "a bad level on standard input is not named: $(cat err)"

# --- a map to standard output: its pictures here, named after the level -----
mkdir here && cd here || exit 1
cp -r ../examples .
expect 0 "a map to standard output" "$convert" $level --tiles $tiles --format tmx --output -
same stdout ../file/demo.tmx "a map on standard output"
same demo-tiles.png ../file/demo-tiles.png "the pictures of a map on standard output"
expect 0 "a JSON map to standard output" "$convert" $level --format json --output -
[ "$(head -c 1 stdout)" = "{" ] || fail "--format json wrote no JSON"
cd .. || exit 1
expect 1 "standard output without --format" "$convert" $level --output -
grep -q -- "--format" err || fail "standard output without --format: $(cat err)"
expect 1 "a map into a map" "$convert" file/demo.tmx --format json --output -
expect 1 "an unknown --format" "$convert" $level --format png --output -
expect 2 "a map to a full standard output" bash -c "\"$convert\" $level --format tmx --output - > /dev/full"

# --- maps from pipes and standard input, levels to standard output ----------
# Our own map comes back byte for byte whichever way it travels; a pipe's
# map is told TMX or JSON by its first character.
"$convert" $level --output file/demo.json 2> err || fail "a JSON export: $(cat err)"
cd file || exit 1
expect 0 "a map through process substitution" "$convert" <(cat demo.tmx) --output subst.lvl
same subst.lvl ../$level "a map through process substitution"
cat demo.json | expect 0 "a JSON map on standard input" "$convert" - --output stdin.lvl
same stdin.lvl ../$level "a JSON map on standard input"
expect 0 "a level to standard output" "$convert" demo.tmx --output -
same stdout ../$level "a level on standard output"
cat demo.json | expect 0 "standard input to standard output" "$convert" - --format lvl --output -
same stdout ../$level "a JSON map from standard input to standard output"
cd .. || exit 1
echo '<map' | expect 1 "a bad map on standard input" "$convert" - --output bad.lvl
grep -q "standard input" err || fail "a bad map on standard input is not named: $(cat err)"
[ ! -e bad.lvl ] || fail "a level was written from a bad map"

# A map of Tiled's own, with an external tileset: from standard input its
# tileset and image are found from the working folder.
mkdir tiled && cp file/demo-tiles.png tiled/strip.png
cat > tiled/set.tsx <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="strip" tilewidth="32" tileheight="32" tilecount="12" columns="12">
 <image source="strip.png" width="384" height="32"/>
</tileset>
EOF
cat > tiled/map.tmx <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="4" height="4" tilewidth="32" tileheight="32" infinite="0">
 <tileset firstgid="1" source="set.tsx"/>
 <objectgroup id="1" name="blocks">
  <object id="1" gid="3" x="32" y="64" width="32" height="32"/>
 </objectgroup>
</map>
EOF
expect 1 "a nameless map whose tileset is not in the working folder" \
  "$convert" - --output tiled/none.lvl < tiled/map.tmx
grep -q "set.tsx" err || fail "the tileset not found is not named: $(cat err)"
cd tiled || exit 1
expect 0 "a map of Tiled's on standard input" "$convert" - --output stdin.lvl < map.tmx
expect 0 "a map of Tiled's to standard output" "$convert" map.tmx --output -
cmp -s <(tail -n +2 stdout) <(tail -n +2 stdin.lvl) || fail "a map of Tiled's to standard output: other blocks"
[ "$(head -1 stdout)" = $'map_tiles.bmp map_tiles_mask.bmp\r' ] || fail "the level's header: $(head -1 stdout)"
[ -s map_tiles.bmp ] && [ -s map_tiles_mask.bmp ] && [ -s map.til ] ||
  fail "the strip of a level on standard output is not in the working folder"
expect 1 "a map of Tiled's from standard input to standard output" \
  "$convert" - --format lvl --output - < map.tmx
grep -q "give --output a file name" err || fail "a nameless strip: $(cat err)"
[ ! -s stdout ] || fail "a refused level was written to standard output"
cd .. || exit 1

# --- FIFOs: a writer that comes late is waited for, as cat waits ------------
mkfifo level.fifo
mkdir fifo
(sleep 1; cat $level > level.fifo) &
expect 0 "a FIFO whose writer comes late" "$convert" level.fifo --tiles $tiles --output fifo/demo.tmx
wait
same fifo/demo.tmx file/demo.tmx "a FIFO whose writer comes late"
expect 124 "a FIFO with no writer" timeout 2 "$convert" level.fifo --output none.tmx
# A map on standard output from a nameless level is refused before anything
# is read, so the FIFO's missing writer is never waited for.
expect 1 "a map on standard output from a nameless level" timeout 5 "$convert" level.fifo --format tmx --output -
grep -q "give --output a file name" err || fail "a nameless level to standard output: $(cat err)"

# --- many maps in one run ---------------------------------------------------
# A map that fails is reported by name and the others are still converted;
# 1 when a map was refused, 2 (which wins) when a file could not be written.
mkdir batch && cp tiled/set.tsx tiled/strip.png batch/ || exit 1
sed 's/gid="3"/gid="5"/' tiled/map.tmx > batch/b.tmx
cp tiled/map.tmx batch/a.tmx
echo '<map' > batch/broken.tmx
cd batch || exit 1
expect 1 "a batch with a broken map in the middle" "$convert" --output-dir out a.tmx broken.tmx b.tmx
grep -q "broken.tmx" err || fail "the broken map is not named: $(cat err)"
[ -s out/a.lvl ] && [ -s out/b.lvl ] && [ -s out/b_tiles.bmp ] && [ -s out/b.til ] ||
  fail "the maps around a broken one are not all converted: $(ls out)"
[ ! -e out/broken.lvl ] || fail "a level was written from a broken map"
expect 0 "a batch of good maps" "$convert" --strict --output-dir out2 a.tmx b.tmx
mkdir -p out3/b.lvl
expect 2 "a batch with a level that cannot be written" "$convert" --output-dir out3 a.tmx broken.tmx b.tmx
grep -q "out3/b.lvl" err || fail "the level not written is not named: $(cat err)"
[ -s out3/a.lvl ] || fail "the map before one not written is not converted"
[ ! -e out3/b_tiles.bmp ] && [ -z "$(ls -A out3 | grep -v '^a' | grep -v '^b.lvl$')" ] ||
  fail "a level not written left files behind: $(ls -A out3)"
expect 1 "a level among the maps of a batch" "$convert" --output-dir out4 a.tmx ../$level
grep -q "demo.lvl" err || fail "the level in a batch is not named: $(cat err)"
expect 1 "--output-dir with --output" "$convert" --output-dir out4 --output x.lvl a.tmx
many=()
for i in $(seq 1 25); do cp a.tmx "m$i.tmx" && many+=("m$i.tmx"); done
expect 0 "25 maps" "$convert" --output-dir out5 "${many[@]}"
[ ! -s err ] || fail "a progress line when standard error is not a terminal: $(cat err)"
if command -v script > /dev/null; then
  script -qec "$(printf '%q ' "$convert" --output-dir out5 "${many[@]}")" /dev/null > terminal 2>&1
  grep -q "of 25 maps" terminal || fail "no progress line on a terminal: $(cat terminal)"
fi

# --- one conversion's files: all or none, and where they are asked for ------
expect 2 "a level that cannot be written" "$convert" a.tmx --output no/such/folder/a.lvl
grep -q "no/such/folder/a" err || fail "the file not written is not named: $(cat err)"
mkdir -p none/c_tiles_mask.bmp
expect 2 "a strip whose mask cannot be written" "$convert" a.tmx --output none/c.lvl
[ -z "$(ls -A none | grep -v '^c_tiles_mask.bmp$')" ] || fail "a failed import left files behind: $(ls -A none)"
mkdir -p export/e-canvas.png
expect 2 "a map whose canvas picture cannot be written" "$convert" ../$level --output export/e.tmx
[ -z "$(ls -A export | grep -v '^e-canvas.png$')" ] || fail "a failed export left files behind: $(ls -A export)"
# A link at a name the conversion chose is replaced; the user's own
# --output is followed.
mkdir linked && ln -s ../victim.bmp linked/l_tiles.bmp && ln -s real.lvl linked/l.lvl
expect 0 "links at the level and at its strip" "$convert" a.tmx --output linked/l.lvl
[ ! -e victim.bmp ] || fail "the strip was written through a link the user never named"
[ -f linked/l_tiles.bmp ] && [ ! -L linked/l_tiles.bmp ] || fail "the link at the strip's name is not replaced"
[ -L linked/l.lvl ] && [ -s linked/real.lvl ] || fail "the level was not written through the user's link"
# .tmj is a map; a name that is no map is the one complained of.
cp ../file/demo.json m.tmj
expect 0 "a .tmj map" "$convert" m.tmj --output m.lvl
same m.lvl ../$level "a .tmj map"
expect 1 "a level from a file that is no map" "$convert" strip.png --output x.lvl
grep -q '"strip.png" is neither' err || fail "the file that is no map is not named: $(cat err)"

# --- no output may be one of the inputs, by whatever name -------------------
cp a.tmx self.tmx && cp strip.png keep.png && ln a.tmx hard.lvl
# A map whose tileset image is the strip its level would bake.
"$convert" a.tmx --output own.lvl 2> err || fail "a strip to read: $(cat err)"
sed -e 's/strip.png/own_tiles.bmp/' -e 's/tilecount="12" columns="12"/tilecount="1" columns="1"/' \
  -e 's/width="384"/width="32"/' set.tsx > own.tsx
sed -e 's/set.tsx/own.tsx/' -e 's/gid="3"/gid="1"/' a.tmx > own.tmx
for case in "self.tmx --output ./self.tmx|self.tmx" "a.tmx --output hard.lvl|a.tmx" \
            "a.tmx --output ./set.tsx|set.tsx" "a.tmx --output strip.png|strip.png" "own.tmx --output own.lvl|own_tiles.bmp"; do
  args=${case%|*} input=${case#*|}
  cp "$input" before
  expect 1 "$args" "$convert" $args
  grep -q "overwrite" err || fail "$args: $(cat err)"
  cmp -s before "$input" || fail "$args: the input $input was written over"
done
cd .. || exit 1

if [ $failures -eq 0 ]; then
  echo "levelconvert reads pipes and standard input and writes to standard output"
fi
[ $failures -eq 0 ]
