#!/usr/bin/env bash
# unit.sh -- the unit and headless tests, built for Windows, run under Wine.
#
#   tests/wine/unit.sh EDITOR_TESTS_EXE
#
# Run from the source root, as on Linux.  Wine draws with its null display
# driver, and no dialog waits for a user (LEVELEDIT_HEADLESS).
#
# Not built for Windows at all (cmake/windows-tests.cmake):
#   save_faults_test.cpp     fork(), setuid, tmpfs mounts: saves killed
#                            mid-write, full and read-only file systems
#   hostile_inputs_test.cpp  fork() and memory caps (setrlimit)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tests_exe="$(realpath "$1")"
source "$root/tests/wine/wine_env.sh"

# Left out by name, each with the reason.  "POSIX" tests need what Windows
# does not have; "layer" tests check our Linux layer's own behaviour where
# it differs from Windows (each difference is listed in docs/windows.md).
LEFT_OUT=(
  "LevelFile.AWriteErrorKeepsTheOldFile|POSIX: a file size limit (setrlimit, SIGXFSZ)"
  "LevelFile.AFolderThatCannotBeWrittenKeepsTheOldFile|POSIX: folder permissions (Windows ignores a folder's read-only flag)"
  "LevelFile.KeepsPermissionsAndSymbolicLinks|POSIX: umask, modes and symbolic links"
  "LevelFile.ASaveFollowsSymbolicLinksAndNeverReplacesThem|POSIX: symbolic links"
  "LevelFile.AReadOnlyLevelIsNotReplaced|POSIX: a child process that gives up root (WindowsSave covers read-only files)"
  "LevelFile.AFailedSaveKeepsTheOldFileAndLeavesNoTemporary|POSIX: expects ENOTDIR and EISDIR texts"
  "CommandsTest.OpenReplacesTheLevelOnlyWithAReadableFile|POSIX: a file without read permission"
  "TileSetFile.RejectsABadFileAndChangesNothing|Windows: one case is a file named nul, the null device there"
  "Editor.ReportsALevelOnItsCommandLineThatCannotBeRead|POSIX: runs the editor through a POSIX shell"
  "Renderer.ExitStatusTellsABadCommandLineFromAPictureNotWritten|POSIX: a POSIX shell, /dev/full, ulimit and wait statuses"
  "WindowTest.TheRendererDrawsTheEditorsFrame|POSIX: runs levelrender through a POSIX shell (the parity step compares it)"
  "CommandLine.ArgumentsComeBackWholeAndByteForByte|layer: sets the command line through our layer's SetProcessCommandLine"
  "WindowTest.CreationMarksNormalAndReportsTheClientSize|layer: WM_SIZE for a window never shown"
  "WindowTest.GameInitBuildsCanvasAndButtons|layer: WM_SIZE for a window never shown"
  "FrameTest.FirstFrameIsComposedOverGrayLaterOnesOverBlack|layer: paints a window never shown"
  "WindowTest.TheClientShowsTheClassBackgroundUntilTheFirstPresent|layer: paints a window never shown"
  "WindowTest.SizeMessagesSetTheWindowSize|layer: WM_SIZE for a window never shown"
  "WindowTest.APresentAfterTheWindowGrewCopiesOnlyTheBackBuffer|layer: paints a window never shown"
  "WindowTest.ThePaintMessageComesWhenNothingElseWaits|layer: WM_PAINT for a window never shown"
  "GdiObjects.*|layer: a new memory DC holds a 0 x 0 bitmap (Windows: 1 x 1 monochrome); CreateCompatibleBitmap(NULL)"
  "GdiBrushes.FillRectClipsAndIgnoresNothingToDrawOn|layer: FillRect on no DC fails (Wine returns TRUE)"
  "GdiBlit.ClipsAtEveryEdgeOfBothImages|layer: a negative width or height draws nothing (Windows mirrors)"
  "GdiBlit.NothingToDrawFromOrOnto|layer: raster operations beyond SRCCOPY, SRCAND, SRCPAINT do nothing"
  "BitmapFiles.DecodeEveryDepthAndRowOrder|Wine: top-down 8- and 24-bit files load black"
  "BitmapFiles.ChannelsHeadersAndPalettesReadAsWindowsReadsThem|Wine widens bit fields of 1 to 3 bits by one repetition only (1 bit: 0xC0, not 0xFF)"
  "BitmapFiles.UnreadableFilesGiveNoBitmapAndSayWhy|layer: rejects truncated files that Wine loads"
  "DrawTileTest.FailedLoadLeavesAContextWithoutAnImage|layer: rejects a truncated pixel array that Wine loads"
  "IconFiles.CursorTakesItsHotSpotFromTheChosenEntry|layer: takes a cursor file's largest entry (Wine: the one nearest the system size)"
  "CommandsTest.TheMenuHoldsEveryItemOfTheResource|Wine reports separators as greyed"
  "CommandsTest.EachFileDialogOpensWithItsFilterAndFlags|layer: OPENFILENAME_SIZE_VERSION_400A is 76, a 32-bit program's size (136 in a 64-bit one)"
  "CommandsTest.TheAboutDialogIsAModalFrameCentredOnTheEditor|layer: the record of the Qt layer's own dialog layout"
)
filter=""
echo "Windows unit tests: left out by name"
for entry in "${LEFT_OUT[@]}"; do
  filter+="${filter:+:}${entry%%|*}"
  printf '  %-62s %s\n' "${entry%%|*}" "${entry#*|}"
done

wine_graphics null
cd "$root"
start=$SECONDS
status=0
LEVELEDIT_HEADLESS=1 wine "$tests_exe" --gtest_filter="-$filter" --gtest_brief=1 2>&1 | tr -d '\r' \
  | grep -v "^$" || status=$?
# The status of the tests, not of the filters in the pipe.
[ "${PIPESTATUS[0]}" = 0 ] || status=1
echo "Windows unit tests: $((SECONDS - start)) s under Wine"
exit $status
