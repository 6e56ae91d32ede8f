#!/usr/bin/env bash
# Builds the editor and runs every test: the unit and headless tests, and
# the tests of the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
