// Commands.h -- keys, mouse, menu commands and the dialogs they open.
#pragma once

#include "platform/win32.h"

#include <string>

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
// Before a changed level is discarded: keeps its recovery copy
// (files/Recovery.h) and remembers it for the notice of the next start;
// a copy that could not be written anywhere is said in a message box owned
// by `owner`.
void KeepChangedLevel(HWND owner);
// Q, File > Exit and the close box: the level is kept, never asked about,
// and the window destroyed.
void QuitEditor(HWND hWndMain);
// The notice of a copy kept since the last start that gave one ("A changed
// level was kept when the editor last closed: PATH. Open it with File >
// Open."), given once; "" when there is none.
std::string TakeRecoveryNotice();

LRESULT OnKeyDown(HWND hWndMain, WPARAM wParam);
LRESULT OnCommand(HWND hWndMain, WPARAM wParam);
LRESULT OnMouse(HWND hWndMain, UINT uMsg, LPARAM lParam);
