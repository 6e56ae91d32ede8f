#!/usr/bin/env bash
# The command-line programs open no window, so they must run where there is
# no desktop: no Qt library among what they load, and a picture drawn with
# an empty environment (no DISPLAY, no QT_QPA_PLATFORM, no library path).
#   bash tests/windowless_check.sh OUT_DIR PROGRAM...      (from the source root)
set -euo pipefail
out=$1
shift
mkdir -p "$out"
status=0

for program in "$@"; do
  name=$(basename "$program")
  if libraries=$(ldd "$program" 2>&1) && grep -qi 'qt' <<< "$libraries"; then
    echo "$name loads Qt:"
    grep -i 'qt' <<< "$libraries"
    status=1
  else
    echo "$name loads no Qt library"
  fi
done

# levelrender draws the demo level in an environment with nothing but PATH.
for program in "$@"; do
  [ "$(basename "$program")" = levelrender ] || continue
  rm -f "$out/bare.png"
  if env -i PATH=/usr/bin:/bin LD_LIBRARY_PATH= "$program" --tiles examples/demo.til \
       --output "$out/bare.png" examples/demo.lvl > /dev/null && [ -s "$out/bare.png" ]; then
    echo "levelrender draws with an empty environment"
  else
    echo "levelrender fails with an empty environment"
    status=1
  fi
done
exit $status
