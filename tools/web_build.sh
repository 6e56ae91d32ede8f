#!/usr/bin/env bash
# Builds the editor for a web browser with emscripten (cmake/web.cmake):
# the hostable folder BUILD_DIR/leveledit-web/ (default build-web).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-web}"

# Debian's emscripten runs its JavaScript optimizer with the system's node,
# which must find Debian's own JavaScript modules (acorn).
export NODE_PATH=/usr/share/nodejs

emcmake cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j3 --target leveledit_web
echo "The web editor is in $(cd "$BUILD_DIR" && pwd)/leveledit-web"
