#!/usr/bin/env bash
# The web build's speed on this machine against the native build's, in one
# run (bench/web_bench.mjs prints it):
#   bash bench/web_bench.sh [LOADS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/web/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j3 --target editor_bench >/dev/null
bash tools/web_build.sh >/dev/null
exec node bench/web_bench.mjs build-web/leveledit-web build/editor_bench "$@"
