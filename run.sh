#!/usr/bin/env bash
# Builds the editor and starts it on the demo level.  With no display it
# draws the demo level into a PNG picture instead.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target leveledit levelrender

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available (DISPLAY is not set), so the editor's window cannot open."
  echo "Drawing the demo level with the headless renderer instead:"
  ./build/levelrender --tiles examples/demo.til --output build/demo.png examples/demo.lvl
  echo "The picture is in $(pwd)/build/demo.png"
  exit 0
fi
exec ./build/leveledit examples/demo.lvl
