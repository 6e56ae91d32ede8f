#!/usr/bin/env bash
# The web build's speed on this machine against the native build's, in one
# run (bench/web_bench.mjs prints it):
#   bash bench/web_bench.sh [LOADS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/web/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j3 --target editor_bench >/dev/null

# The web build as tools/web_build.sh makes it, in a folder of its own, with
# the in-page benchmark (platform/web/bench.cpp) linked in: nothing in the
# program calls it, so the linker would leave it out of the library.
bash tools/web_build.sh build-web-bench >/dev/null
cmake build-web-bench -DCMAKE_EXE_LINKER_FLAGS=-Wl,--undefined=le_compose_bench >/dev/null
bash tools/web_build.sh build-web-bench >/dev/null

exec node bench/web_bench.mjs build-web-bench/leveledit-web build/editor_bench "$@"
