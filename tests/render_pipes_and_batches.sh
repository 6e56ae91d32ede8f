#!/usr/bin/env bash
# levelrender in a pipeline: pipes, standard input and output, FIFOs, and
# many levels in one run, each drawn exactly as a run for it alone draws it.
#   bash tests/render_pipes_and_batches.sh LEVELRENDER OUT_DIR   (from the source root)
set -uo pipefail
render=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS DESCRIPTION COMMAND...: runs the command, stderr to $out/err.
expect() {
  local want=$1 what=$2
  shift 2
  "$@" > "$out/stdout" 2> "$out/err"
  local got=$?
  [ "$got" -eq "$want" ] || fail "$what: exit status $got, not $want: $(cat "$out/err")"
}

same() {
  cmp -s "$1" "$2" || fail "$3: $1 differs from $2"
}

tiles=examples/demo.til
level=examples/demo.lvl
expect 0 "a level from a file" "$render" --tiles $tiles --output "$out/file.png" $level

# --- pipes and standard input ---------------------------------------------
expect 0 "a level through process substitution" \
  "$render" --tiles $tiles --output "$out/subst.png" <(cat $level)
same "$out/subst.png" "$out/file.png" "a level through process substitution"
expect 0 "a tile set through process substitution" \
  "$render" --tiles <(cat $tiles) --output "$out/subst_tiles.png" $level
same "$out/subst_tiles.png" "$out/file.png" "a tile set through process substitution"

cat $level | "$render" --tiles $tiles --output - - > "$out/stdin.png" 2> "$out/err" ||
  fail "a level on standard input, the picture on standard output: $(cat "$out/err")"
same "$out/stdin.png" "$out/file.png" "a level on standard input"
cat $tiles | "$render" --tiles - --output "$out/stdin_tiles.png" $level > /dev/null 2> "$out/err" ||
  fail "a tile set on standard input: $(cat "$out/err")"
same "$out/stdin_tiles.png" "$out/file.png" "a tile set on standard input"
[ -s "$out/stdin.png" ] && [ "$(head -c 4 "$out/stdin.png" | tail -c 3)" = PNG ] ||
  fail "--output - wrote no PNG to standard output"

expect 1 "standard input named twice" "$render" --tiles - --output "$out/x.png" -
grep -q "only once" "$out/err" || fail "standard input named twice: $(cat "$out/err")"
expect 1 "a level from standard input with no output named" "$render" -
head -c 300 /dev/zero | tr '\0' a | expect 1 "a bad level on standard input" "$render" --output "$out/bad.png" -
grep -q 'level "standard input"' "$out/err" || fail "a bad level on standard input is not named: $(cat "$out/err")"

# A FIFO waits for its writer, as cat does; with none it waits for ever.
mkfifo "$out/level.fifo"
(sleep 1; cat $level > "$out/level.fifo") &
expect 0 "a FIFO whose writer comes late" "$render" --tiles $tiles --output "$out/fifo.png" "$out/level.fifo"
wait
same "$out/fifo.png" "$out/file.png" "a FIFO whose writer comes late"
expect 124 "a FIFO with no writer" timeout 2 "$render" --output "$out/none.png" "$out/level.fifo"
rm -f "$out/level.fifo"

# --- many levels in one run ---------------------------------------------
# Each picture of the batch must be the one a run for that level alone
# draws, whatever the levels before it left behind: a record cut short
# (the template keeps its first fields), other images, no images at all.
levels="$out/levels"
mkdir -p "$levels"
cp $level "$levels/demo.lvl"
printf 'demo_tiles.bmp demo_tiles_mask.bmp\r\n130 50 2 0 32 32\r\n200 60' > "$levels/cut.lvl"
printf 'demo_anim.bmp demo_anim_mask.bmp\r\n120 40 1 0 32 32\r\n300 90 2 0 32 32\r\n' > "$levels/anim.lvl"
printf ' \r\n150 70 1 0 32 32\r\n' > "$levels/noimage.lvl"
printf 'nothere.bmp demo_tiles_mask.bmp\r\n120 40 1 0 32 32\r\n' > "$levels/badimage.lvl"
# The tile set's very strip, and a mask that is not there: the strip the
# tile set read needs no second reading, the mask still fails the level.
printf '%s nothere_mask.bmp\r\n120 40 1 0 32 32\r\n' "$(realpath examples/demo_tiles.bmp)" > "$levels/badmask.lvl"
cp examples/demo_*.bmp "$levels/"
good="$levels/demo.lvl $levels/cut.lvl $levels/anim.lvl $levels/noimage.lvl"

for with in tiles none; do
  options=()
  [ $with = tiles ] && options=(--tiles $tiles)
  mkdir -p "$out/single_$with" "$out/batch_$with"
  for l in $good; do
    name=$(basename "$l" .lvl)
    expect 0 "$name alone ($with)" "$render" "${options[@]}" --output "$out/single_$with/$name.png" "$l"
  done
  # A level that cannot be read and one whose image is missing, in the
  # middle: reported by name, and the others still drawn.
  expect 1 "a batch with failing levels ($with)" "$render" "${options[@]}" --output-dir "$out/batch_$with" \
    $levels/demo.lvl $levels/cut.lvl "$levels/missing.lvl" $levels/badimage.lvl $levels/anim.lvl $levels/noimage.lvl
  grep -q "missing.lvl" "$out/err" || fail "the missing level is not named ($with): $(cat "$out/err")"
  grep -q 'level ".*badimage.lvl" not drawn' "$out/err" ||
    fail "the level with a missing image is not named ($with): $(cat "$out/err")"
  [ "$(wc -l < "$out/stdout")" -eq 4 ] || fail "the batch does not list its four pictures ($with)"
  for l in $good; do
    name=$(basename "$l" .lvl)
    same "$out/batch_$with/$name.png" "$out/single_$with/$name.png" "$name in a batch ($with)"
  done
  [ ! -e "$out/batch_$with/missing.png" ] && [ ! -e "$out/batch_$with/badimage.png" ] ||
    fail "a picture was written for a level that failed ($with)"
  expect 1 "a level naming the tile set's strip and a missing mask ($with)" "$render" "${options[@]}" \
    --output "$out/batch_$with/badmask.png" $levels/badmask.lvl
  grep -q 'level ".*badmask.lvl" not drawn' "$out/err" ||
    fail "the level with a missing mask is not named ($with): $(cat "$out/err")"
done

# Exit statuses of a batch: 0 all drawn, 2 when a picture cannot be
# written, even beside a level that cannot be read.
expect 0 "a batch that succeeds" "$render" --tiles $tiles --output-dir "$out/ok" $good
expect 0 "an output folder to make" "$render" --tiles $tiles --output-dir "$out/new/folder" $good
[ -s "$out/new/folder/demo.png" ] || fail "the output folder was not made"
expect 2 "pictures that cannot be written" "$render" --output-dir /dev/full $levels/demo.lvl
expect 2 "a picture not written beats a level not read" \
  "$render" --output-dir /dev/full $levels/demo.lvl $levels/missing.lvl
expect 1 "--output with several levels" "$render" --output "$out/x.png" $good

# Two levels drawn to one picture would lose one of them: the batch is
# refused, naming both, before anything is drawn.  The same level named
# twice draws one picture twice, and is let be.
mkdir -p "$levels/a/sub" "$levels/b"
for f in a/x.lvl a/x.txt a/sub/x.lvl b/x.lvl b/stdin.lvl; do cp $level "$levels/$f"; done
ln -s a "$levels/link"
clashes=(   # what | the arguments after levelrender
  "one name in two folders|--output-dir $out/clash $levels/a/x.lvl $levels/b/x.lvl"
  "a level and standard input|--output-dir $out/clash $levels/b/stdin.lvl -"
  "beside the levels, two extensions|$levels/a/x.lvl $levels/a/x.txt"
  "beside the levels, a folder spelled two ways|$levels/a/x.lvl $levels/a/sub/../x.txt"
  "beside the levels, through a link|$levels/a/x.txt $levels/link/x.lvl"
)
for entry in "${clashes[@]}"; do
  what=${entry%%|*}
  read -r -a args <<< "${entry#*|}"
  rm -rf "$out/clash" "$levels"/a/*.png "$levels"/b/*.png
  expect 1 "a batch drawing two levels to one picture ($what)" "$render" "${args[@]}" < /dev/null
  first=${args[-2]} second=${args[-1]}
  [ "$second" = - ] && second="standard input"
  grep -q "levels \"$first\" and \"$second\" would both be drawn to" "$out/err" ||
    fail "two levels drawn to one picture ($what) are not named: $(cat "$out/err")"
  [ ! -e "$out/clash" ] && ! ls "$levels"/a/*.png "$levels"/b/*.png > /dev/null 2>&1 ||
    fail "two levels drawn to one picture ($what): something was drawn"
done
expect 0 "one level by two names" "$render" --output-dir "$out/twice" $levels/a/x.lvl $levels/link/../a/x.lvl

# --- the images a batch holds -------------------------------------------------
# An image is read once whatever its spelling, and let go once no later
# level names it: a batch takes no more memory than the largest level of
# it alone.  Each level here names a picture of 1500 x 1500 (9 MB decoded).
big="$out/big"
mkdir -p "$big/x" "$big/one" "$big/eight"
bmp() {   # FILE WIDTH HEIGHT: a black 24-bit bitmap
  local stride=$((($2 * 3 + 3) / 4 * 4))
  # The file header, then the info header: 1 plane, 24 bits, no compression.
  perl -e 'print pack("A2 V3 V3 v2 V6", "BM", 54 + $ARGV[2], 0, 54, 40, $ARGV[0], $ARGV[1], 1, 24, 0,
                      $ARGV[2], 2835, 2835, 0, 0)' "$2" "$3" $((stride * $3)) > "$1"
  head -c $((stride * $3)) /dev/zero >> "$1"
}
bmp "$big/b.bmp" 1500 1500
ln -s b.bmp "$big/link.bmp"
i=0
for spelling in b.bmp ./b.bmp x/../b.bmp .//b.bmp "$(realpath "$big")/b.bmp" link.bmp ./x/../b.bmp x/./../b.bmp; do
  i=$((i + 1))
  printf '%s\r\n120 40 1 0 32 32\r\n' "$spelling" > "$big/one/$i.lvl"
  cp "$big/b.bmp" "$big/$i.bmp"
  printf '../%s.bmp\r\n120 40 1 0 32 32\r\n' $i > "$big/eight/$i.lvl"
done
# The address sanitizer holds freed memory back for a while, unless told not to.
peak() {   # COMMAND...: runs it, prints its peak resident memory in KB
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=0" /usr/bin/time -f %M -o "$out/peak" "$@" > /dev/null 2> "$out/err" ||
    fail "$*: $(cat "$out/err")"
  cat "$out/peak"
}
whole=$(realpath "$render")
alone=$(cd "$big" && peak "$whole" --output-dir "$out/alone" one/1.lvl)
for batch in one eight; do
  held=$(cd "$big" && peak "$whole" --output-dir "$out/batch_$batch" "$batch"/*.lvl)
  [ $((held - alone)) -lt 4500 ] ||
    fail "a batch of eight levels ($batch image(s)) takes $((held - alone)) KB more than one level alone"
done
rm -rf "$big"

# A level naming one picture for its tiles and its mask, in one spelling or
# two, draws as a level naming two copies of it would, alone and in a batch.
cp "$levels/demo_tiles.bmp" "$levels/copy.bmp"
printf 'demo_tiles.bmp copy.bmp\r\n120 40 1 0 32 32\r\n300 90 2 0 32 32\r\n' > "$levels/copy.lvl"
expect 0 "a level naming two copies of one picture" "$render" --output "$out/copy.png" "$levels/copy.lvl"
for names in "demo_tiles.bmp demo_tiles.bmp" "demo_tiles.bmp ./demo_tiles.bmp"; do
  printf '%s\r\n120 40 1 0 32 32\r\n300 90 2 0 32 32\r\n' "$names" > "$levels/twice.lvl"
  expect 0 "a level naming one picture twice ($names)" "$render" --output "$out/twice.png" "$levels/twice.lvl"
  same "$out/twice.png" "$out/copy.png" "a level naming one picture twice ($names)"
  rm -rf "$out/twice"
  expect 0 "a batch with a level naming one picture twice ($names)" \
    "$render" --output-dir "$out/twice" "$levels/copy.lvl" "$levels/twice.lvl" "$levels/demo.lvl"
  same "$out/twice/twice.png" "$out/copy.png" "a level naming one picture twice, in a batch ($names)"
done

# --- progress --------------------------------------------------------------
many=()
for i in $(seq 1 25); do many+=("$levels/demo.lvl"); done
expect 0 "25 levels" "$render" --tiles $tiles --output-dir "$out/many" "${many[@]}"
[ ! -s "$out/err" ] || fail "a progress line when standard error is not a terminal: $(cat "$out/err")"
if command -v script > /dev/null; then
  script -qec "$(printf '%q ' "$render" --tiles $tiles --output-dir "$out/many" "${many[@]}")" /dev/null \
    > "$out/terminal" 2>&1
  grep -q "of 25 levels" "$out/terminal" || fail "no progress line on a terminal: $(cat "$out/terminal")"
fi

# --- a picture never replaces its own level ---------------------------------
# A level named x.png is its own default picture; a link is the same file.
mkdir -p "$out/self" && cp $level "$out/self/x.png" && ln -s x.png "$out/self/link.lvl"
expect 2 "a level that is its own picture" "$render" --tiles $tiles "$out/self/x.png"
grep -q "would overwrite" "$out/err" || fail "a level that is its own picture: $(cat "$out/err")"
same "$out/self/x.png" $level "a level that is its own picture"
expect 2 "a picture named as a link to its level" "$render" --tiles $tiles --output "$out/self/x.png" "$out/self/link.lvl"
same "$out/self/x.png" $level "a picture named as a link to its level"

if [ $failures -eq 0 ]; then
  echo "levelrender reads pipes and standard input and draws batches as single runs"
fi
[ $failures -eq 0 ]
