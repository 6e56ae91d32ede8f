// WinMain.h -- start-up, the frame loop and the window procedure.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

// The command line split into arguments; element 0 is the program's path.
std::vector<std::string> CommandArgs();

// The main window's procedure: the only way input enters the editor.
LRESULT CALLBACK TheWindowProc(HWND hWndMain, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The move cursor of "res/hmove.cur", read once and reused: shown on a
// press and, frame by frame, while a piece is held.
HCURSOR MoveCursor();

// Registers the class and creates the main window as start-up does (steps
// 1 to 7): used by WinMain, the renderer and the tests.  Returns null when
// the class or the window cannot be created.
HWND CreateMainWindow(HINSTANCE hInstance, bool visible);

// One pass of the frame loop once its queue is drained: after the first
// frame (`framesBefore` > 0) what start-up held back is shown, a held
// piece gets the move cursor, and the frame is drawn.  The loop and the
// tests' replays of it share it.
void DrawLoopFrame(HWND hWnd, long framesBefore);

// The small icon "res/RadIraz.ico", which the visible main window's class
// holds from the start; null (reported) when it cannot be read.
HICON LoadProgramIcon();

// Reads the class cursor "res/harrow.cur" and gives it to the main window's
// class.  The editor does this once its first frame is shown, which then
// comes sooner.
void LoadClassCursor(HWND hWnd);
