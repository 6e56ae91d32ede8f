#!/usr/bin/env bash
# run.sh -- builds the Windows programs and their tests with mingw-w64 and
# runs the three kinds of Windows test under Wine, with one Wine prefix:
#   1. the unit and headless tests, cross-built (unit.sh);
#   2. pixel parity of levelrender.exe against the Linux levelrender (parity.sh);
#   3. a real session with leveledit.exe under Xvfb (session.sh);
#   4. the installer, in a fresh prefix of its own (installer.sh);
#   5. levelconvert.exe writes the bytes the Linux levelconvert writes (convert_parity.sh);
#   6. image names that are not UTF-8, in levelrender.exe and the editor (names.sh).
#   7. the programs on the command line as cmd users type them (console.sh);
#   8. every spelling of the options, as on Linux (tests/option_spellings.sh).
# First it checks that the command-line programs are console programs over
# the system's DLLs alone (imports.sh).
# Also builds leveledit-windows.zip and leveledit-<version>-setup.exe.
#
#   tests/wine/run.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
# The Linux build must hold levelrender, levelconvert and tests/parity_set.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
linux_build="$(realpath "$1")"
win_build="${2:-$root/build-win}"
cd "$root"

t0=$SECONDS
cmake -S . -B "$win_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$win_build" -j"$(nproc)" --target leveledit levelrender levelconvert editor_tests windows_zip windows_installer
echo "windows: built in $((SECONDS - t0)) s"
win_build="$(realpath "$win_build")"

source "$root/tests/wine/wine_env.sh"
trap wine_cleanup EXIT
t0=$SECONDS
wineboot -i >/dev/null 2>&1 || true
echo "windows: Wine prefix made in $((SECONDS - t0)) s"

status=0
bash tests/wine/imports.sh "$win_build/levelrender.exe" "$win_build/levelconvert.exe" || status=1

t0=$SECONDS
bash tests/wine/unit.sh "$win_build/editor_tests.exe" || status=1
echo "windows: unit tests took $((SECONDS - t0)) s"

t0=$SECONDS
bash tests/wine/parity.sh "$linux_build/levelrender" "$win_build/levelrender.exe" \
  "$linux_build/tests/parity_set" "$win_build/parity" || status=1
echo "windows: pixel parity took $((SECONDS - t0)) s"

t0=$SECONDS
bash tests/wine/names.sh "$win_build/levelrender.exe" "$win_build/leveledit.exe" "$win_build/names" || status=1
echo "windows: names that are not UTF-8 took $((SECONDS - t0)) s"

t0=$SECONDS
xvfb-run -a -s "-screen 0 1024x768x24" \
  bash tests/wine/session.sh "$win_build/leveledit.exe" "$win_build/levelrender.exe" "$win_build/artefacts" || status=1
echo "windows: the session took $((SECONDS - t0)) s"

t0=$SECONDS
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
xvfb-run -a -s "-screen 0 1024x768x24" \
  bash tests/wine/installer.sh "$win_build/leveledit-$version-setup.exe" "$version" "$win_build/artefacts" || status=1
echo "windows: the installer took $((SECONDS - t0)) s"

t0=$SECONDS
bash tests/wine/convert_parity.sh "$linux_build/levelconvert" "$win_build/levelconvert.exe" "$win_build/convert" || status=1
echo "windows: levelconvert parity took $((SECONDS - t0)) s"

t0=$SECONDS
bash tests/wine/console.sh "$win_build/leveledit.exe" "$win_build/levelrender.exe" "$win_build/levelconvert.exe" \
  "$win_build/console" || status=1
echo "windows: the command line took $((SECONDS - t0)) s"

t0=$SECONDS
bash tests/option_spellings.sh "$win_build/levelrender.exe" "$win_build/levelconvert.exe" "$win_build/options" wine ||
  status=1
echo "windows: the option spellings took $((SECONDS - t0)) s"

[ $status = 0 ] && echo "windows: every Windows test passed under Wine" || echo "windows: FAILED"
exit $status
