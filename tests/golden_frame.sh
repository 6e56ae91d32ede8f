#!/usr/bin/env bash
# The golden frame: the demo level and tile set as levelrender draws them,
# held pixel for pixel against the picture checked in as
# tests/golden/demo_frame.png.  Pixels are compared decoded (ImageMagick's
# absolute-error count), not as PNG bytes.
#   bash tests/golden_frame.sh LEVELRENDER OUT_DIR      (from the source root)
# When the art or the drawing changes on purpose, look at OUT_DIR/demo_frame.png
# and, when it is right, copy it over the golden picture.
set -euo pipefail
render=$1 out=$2
golden=tests/golden/demo_frame.png
frame=$out/demo_frame.png
mkdir -p "$out"
rm -f "$frame" "$out/demo_frame_diff.png"

"$render" --tiles examples/demo.til --output "$frame" examples/demo.lvl > /dev/null

# compare would search a smaller picture for its best place in a larger one,
# so the sizes are held equal first.
size_golden=$(identify -format '%wx%h' "$golden")
size_frame=$(identify -format '%wx%h' "$frame")
if [ "$size_golden" != "$size_frame" ]; then
  echo "demo frame is $size_frame, $golden is $size_golden"
  exit 1
fi

# compare prints the number of differing pixels on stderr and exits 0 when
# there are none, 1 when there are some and 2 when it cannot compare.
if count=$(compare -metric AE "$golden" "$frame" "$out/demo_frame_diff.png" 2>&1); then
  echo "demo frame matches $golden"
else
  echo "demo frame differs from $golden: $count"
  echo "  drawn: $frame"
  echo "  differences marked: $out/demo_frame_diff.png"
  exit 1
fi
