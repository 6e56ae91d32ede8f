#!/usr/bin/env bash
# imports.sh -- the Windows command-line programs are plain console programs
# over the system's own DLLs: their import tables name no DLL that Windows
# does not ship (no Qt, no zlib, no C++ runtime), and their subsystem is
# the console's.
#
#   tests/wine/imports.sh PROGRAM.exe...
set -euo pipefail
objdump=x86_64-w64-mingw32-objdump
status=0
for exe in "$@"; do
  name=$(basename "$exe")
  dump=$("$objdump" -p "$exe")
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$dump" | tr 'A-Z' 'a-z' | sort -u)
  foreign=$(grep -v -E '^(kernel32|user32|gdi32|comdlg32|comctl32|shell32|advapi32|ole32|msvcrt|api-ms-win-.*|ucrtbase|ws2_32|shlwapi|version)\.dll$' <<< "$dlls" || true)
  if [ -n "$foreign" ]; then
    echo "$name imports DLLs that Windows does not ship: $(tr '\n' ' ' <<< "$foreign")"
    status=1
  fi
  if ! grep -q 'Subsystem.*(Windows CUI)' <<< "$dump"; then
    echo "$name is not a console program"
    status=1
  fi
  [ $status = 0 ] && echo "$name: a console program importing only $(tr '\n' ' ' <<< "$dlls")"
done
exit $status
