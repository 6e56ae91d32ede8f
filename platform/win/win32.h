// platform/win/win32.h -- what platform/win32.h is in the native Windows
// build: the real Windows API, plus the few things of ours that Windows
// does not have.  The program includes platform/win32.h only; this file is
// reached through it when _WIN32 is defined.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX            // std::min and std::max, not the macros
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <string>


#include "platform/additions.h"

//
// Additions of this layer that differ from Linux
//
// Windows keeps the command line itself; nothing to record.
inline void SetProcessCommandLine(int, char**) {}
// A window that is never shown needs no display on Windows either.
inline void UseOffscreenWindows() {}
// True when the device context holds a bitmap of its own, not the 1 x 1
// monochrome one every new memory context starts with.
bool HoldsPicture(HDC hdc);

//
// The dialog test seam (platform/testing.h).  The program's calls of the
// modal dialogs, of Sleep and of SetCursor go through it: with nothing
// queued and no test running they are the real functions.
//
BOOL SeamGetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL SeamGetSaveFileNameA(LPOPENFILENAMEA ofn);
int SeamMessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type);
INT_PTR SeamDialogBoxParamA(HINSTANCE hInstance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
void SeamSleep(DWORD milliseconds);
HCURSOR SeamSetCursor(HCURSOR cursor);
#undef GetOpenFileName
#undef GetSaveFileName
#undef MessageBox
#undef DialogBoxParam
#define GetOpenFileNameA SeamGetOpenFileNameA
#define GetSaveFileNameA SeamGetSaveFileNameA
#define MessageBoxA SeamMessageBoxA
#define DialogBoxParamA SeamDialogBoxParamA
#define Sleep SeamSleep
#define SetCursor SeamSetCursor

//
// POSIX calls the program makes that MinGW's C library lacks.
//
inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value);
}
