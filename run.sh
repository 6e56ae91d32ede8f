#!/usr/bin/env bash
# Builds the editor and starts it on the demo level.  With no display it
# draws the demo level into a PNG picture instead.
# With --web it builds the editor for a web browser instead and serves it on
# 127.0.0.1 (docs/web.md).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh

if [ "${1:-}" = "--web" ]; then
  bash tools/web_build.sh build-web
  # The first free port from 8000 (or LEVELEDIT_WEB_PORT) on.
  port=$(python3 - "${LEVELEDIT_WEB_PORT:-8000}" <<'PY'
import socket, sys
port = int(sys.argv[1])
while True:
    try:
        with socket.socket() as s:
            s.bind(("127.0.0.1", port))
        break
    except OSError:
        port += 1
print(port)
PY
)
  echo "Open http://127.0.0.1:$port/ in a web browser (Ctrl+C here stops the server)."
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/leveledit-web
fi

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
