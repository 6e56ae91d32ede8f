// Commands.h -- keys, mouse, menu commands and the dialogs they open.
#pragma once

#include "platform/win32.h"

// The open dialog in the current file mode, then the matching reader.
BOOL GetFileName(HWND hwnd, char* pszFileName);
// The save dialog, then the level writer.
BOOL SaveFile(HWND hwnd, char* pszFileName);
// Keeps the folder of a level opened or saved (or named at start-up): the
// level dialogs start there while it can be written, else in the user's
// documents folder.
void RememberLevelFile(const char* path);
// The About dialog's procedure.
INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Handlers the window procedure routes to; each returns the message result.
LRESULT OnKeyDown(HWND hWndMain, WPARAM wParam);
LRESULT OnCommand(HWND hWndMain, WPARAM wParam);
LRESULT OnMouse(HWND hWndMain, UINT uMsg, LPARAM lParam);
