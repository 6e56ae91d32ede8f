#!/usr/bin/env bash
# Builds the editor and runs every test: the unit and headless tests and
# the tests of the real program under Xvfb, then the same again under the
# sanitizers, a short run of every fuzz target, and the Windows build's
# tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
# puppeteer-core for the tests in a browser (tests/web/).
bash tests/web/setup.sh

# The optimised build and every test.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The three programs as a package build makes them: Debian's own flags
# (-O2 -g, hardening), no build type of ours.
(
  eval "$(dpkg-buildflags --export=sh)"
  cmake -S . -B build-debflags -DCMAKE_BUILD_TYPE=None -DLEVELEDIT_TESTS=OFF -DLEVELEDIT_BENCH=OFF >/dev/null
  cmake --build build-debflags -j"$(nproc)" --target leveledit levelrender levelconvert >/dev/null
)
echo "build with Debian's flags: leveledit, levelrender and levelconvert linked"

# The Debian package, checked and installed as a user installs it.
rm -f build/leveledit_*.deb
cmake --build build --target package
bash tests/package/deb.sh build/leveledit_*_amd64.deb build/artefacts

# The same tests built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target briefly over its corpus.
CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLEVELEDIT_FUZZ=ON -DLEVELEDIT_BENCH=OFF >/dev/null
cmake --build build-san -j"$(nproc)"
ctest --test-dir build-san --output-on-failure -j"$(nproc)"
FUZZ_BUILD_DIR=build-san bash tools/fuzz.sh "${FUZZ_SECONDS:-20}"

# The Windows build, cross-compiled with mingw-w64, and its tests under Wine.
bash tests/wine/run.sh build
