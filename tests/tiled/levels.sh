# levels.sh -- the table of levels the Tiled exchange is tested on, sourced
# by tests/tiled/roundtrip.sh and tests/wine/convert_parity.sh.
#
#   make_levels WORKDIR SOURCE_ROOT
#
# makes WORKDIR/<case>/level.lvl with the strips it names (and set.til for a
# case drawn with a tile set), and sets LEVEL_CASES.  Levels are written as
# the editor writes them (CR LF, canonical numbers), so that a round trip
# can give the same bytes.  Strips are drawn with ImageMagick as 24-bit BMPs
# that keep the mask convention: black wherever the mask is white.
LEVEL_CASES=(demo demo_tileset overlap sizes black edges nothing extremes_x extremes_y no_images empty names)

# level FILE HEADER RECORD...: a level file, every line ending CR LF.
level_file() {
  local file=$1; shift
  printf '%s\r\n' "$@" > "$file"
}

# strip DIR NAME WIDTH HEIGHT [black]: NAME.bmp and NAME_mask.bmp, coloured
# frames with holes, and with "black" opaque black bars inside the frames.
strip() {
  local dir=$1 name=$2 w=$3 h=$4 black=${5:-}
  convert -size "${w}x${h}" gradient:'#ff4010-#20c0ff' \
    \( -size "${w}x${h}" gradient:'#00ff00-#ff00ff' -rotate 90 -resize "${w}x${h}!" \) \
    -compose Difference -composite "$dir/colours.png"
  # Holes: transparent circles and a band down every 16th column.
  local draw=() x
  for ((x = 5; x < w; x += 23)); do draw+=(-draw "circle $x $((x % h)) $((x + 3)) $((x % h))"); done
  for ((x = 0; x < w; x += 16)); do draw+=(-draw "rectangle $x 0 $((x + 1)) $((h / 2))"); done
  convert -size "${w}x${h}" xc:black -fill white "${draw[@]}" -type Bilevel "BMP3:$dir/${name}_mask.bmp"
  convert "$dir/colours.png" \( "$dir/${name}_mask.bmp" -negate \) -compose Multiply -composite \
    "$dir/image.png"
  if [ -n "$black" ]; then
    # Opaque black: the mask stays black there, the image is black too.
    local bars=()
    for ((x = 8; x < w; x += 16)); do bars+=(-draw "rectangle $x $((h / 3)) $((x + 4)) $((h - 3))"); done
    convert "$dir/image.png" -fill black "${bars[@]}" "$dir/image.png"
  fi
  convert "$dir/image.png" -type TrueColor "BMP3:$dir/${name}.bmp"
  rm -f "$dir/colours.png" "$dir/image.png"
}

make_levels() {
  local work=$1 root=$2 d
  for d in "${LEVEL_CASES[@]}"; do mkdir -p "$work/$d"; done

  # The demo level as it ships, alone and with its tile set loaded after it.
  for d in demo demo_tileset; do
    cp "$root/examples/demo.lvl" "$work/$d/level.lvl"
    mkdir -p "$work/$d/examples"
    cp "$root/examples/demo_tiles.bmp" "$root/examples/demo_tiles_mask.bmp" "$work/$d/examples/"
  done
  cp "$root/examples/demo.til" "$work/demo_tileset/set.til"

  # Blocks overlapping, later lines lower on the screen and higher: Tiled's
  # default y order would draw them differently.
  strip "$work/overlap" s 128 32
  level_file "$work/overlap/level.lvl" "s.bmp s_mask.bmp" \
    "200 150 2 0 32 32" "210 140 3 1 32 32" "190 130 1 0 32 32" "205 145 4 2 32 32" "195 160 1 0 32 32"

  # Six block sizes over one strip; 40 x 40 frame 5 runs past the strip's
  # end and 32 x 64 below its bottom: both show only their part inside.
  strip "$work/sizes" s 192 48
  level_file "$work/sizes/level.lvl" "s.bmp s_mask.bmp" \
    "110 40 1 0 16 16" "130 40 12 0 16 16" "150 40 7 3 16 16" \
    "110 70 1 0 32 32" "150 70 6 0 32 32" "190 70 3 0 32 32" \
    "110 110 1 0 48 24" "170 110 4 0 48 24" \
    "240 40 1 0 24 40" "270 40 8 0 24 40" \
    "320 40 5 0 40 40" "380 40 2 0 32 64" "420 140 3 0 32 32"

  # Opaque black inside the frames, over the canvas's colours.
  strip "$work/black" s 96 32 black
  level_file "$work/black/level.lvl" "s.bmp s_mask.bmp" \
    "120 50 1 0 32 32" "160 50 2 0 32 32" "200 50 3 0 32 32" "300 200 2 0 32 32"

  # Over every edge of the canvas, and at negative positions.
  strip "$work/edges" s 64 32
  level_file "$work/edges/level.lvl" "s.bmp s_mask.bmp" \
    "-20 -10 1 0 32 32" "90 100 2 0 32 32" "540 120 1 0 32 32" "300 270 2 0 32 32" \
    "300 20 1 0 32 32" "-32768 -32768 1 0 32 32" "96 25 2 0 32 32" "545 275 1 0 32 32"

  # Frames that draw nothing: below 1, past the strip, no size.
  strip "$work/nothing" s 96 32
  level_file "$work/nothing/level.lvl" "s.bmp s_mask.bmp" \
    "120 50 0 0 32 32" "160 50 -1 5 32 32" "200 50 4 0 32 32" "240 50 -32768 0 32 32" \
    "280 50 2 0 -32 32" "320 50 2 0 32 -32" "120 100 1 0 32 32" "160 100 7 0 16 16" \
    "200 100 6 0 16 16" "240 100 2 0 48 48"

  # The 16-bit extremes.  A picture of a map reaching 32767 both ways would
  # take gigabytes, so x and y reach it in cases of their own.
  strip "$work/extremes_x" s 64 32
  level_file "$work/extremes_x/level.lvl" "s.bmp s_mask.bmp" \
    "32767 40 1 32767 32 32" "-32768 -32768 2 -32768 32 32" "120 40 32767 0 32 32" \
    "130 60 1 -1 32767 8" "140 100 -32768 0 -32768 -32768" "150 150 2 32767 32 32"
  strip "$work/extremes_y" s 64 32
  level_file "$work/extremes_y/level.lvl" "s.bmp s_mask.bmp" \
    "40 32767 1 -32768 32 32" "-32768 150 2 0 32 32" "120 40 -32768 32767 32 32" "200 -32768 1 0 32 32"

  # No images named (the header of an editor that loaded no tile set): the
  # blocks draw nothing.
  level_file "$work/no_images/level.lvl" " " "120 50 1 0 32 32" "160 50 2 3 32 32"

  # Names that XML and JSON must escape, and letters past ASCII (UTF-8).
  strip "$work/names" s 64 32
  mv "$work/names/s.bmp" "$work/names/s&\"é'<1>.bmp"
  mv "$work/names/s_mask.bmp" "$work/names/m%ask_ü.bmp"
  level_file "$work/names/level.lvl" "s&\"é'<1>.bmp m%ask_ü.bmp" "120 50 1 0 32 32" "160 50 2 3 32 32"

  # No blocks.
  strip "$work/empty" s 32 32
  level_file "$work/empty/level.lvl" "s.bmp s_mask.bmp"
}
