#!/usr/bin/env bash
# Installs what building, running and testing the editor needs on Debian 12,
# and nothing when it is all there already.
set -euo pipefail

LE_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-image-formats-plugins libgl-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  shared-mime-info desktop-file-utils libglib2.0-bin
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine wine64 zip googletest
  # zlib for the PNG codec, on Linux and (static) in the Windows build
  zlib1g-dev libz-mingw-w64-dev
  # the Debian package (dpkg-shlibdeps, lintian, AppStream, man, xdg-mime) and the Windows installer
  dpkg-dev lintian appstream man-db xdg-utils nsis
  # the render benchmark: Tiled's tmxrasterizer as a baseline, GNU time for
  # peak memory, libdeflate for a levelrender that compresses with it
  time libdeflate-dev
  # Tiled's maps: XML through libxml2, JSON through nlohmann's header; Tiled
  # itself judges the exchange in the tests
  libxml2-dev nlohmann-json3-dev tiled
  # the editor in a web browser: emscripten builds it (no ports: they
  # download), python3's http.server serves it for ./run.sh --web
  emscripten python3
  # the web editor's tests: Debian's chromium, driven headless over its
  # DevTools protocol (tests/web/)
  chromium
)

missing=()
for p in "${LE_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm installs the tests' puppeteer-core (tests/web/setup.sh).  A nodejs
# that brings its own npm (NodeSource's) conflicts with Debian's npm.
if ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
