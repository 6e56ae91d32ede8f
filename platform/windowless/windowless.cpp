// windowless.cpp -- the window side of the layer for programs that open no
// window (levelrender, levelconvert, the tests that need none).  There is no
// display and no window here, and Qt is not linked: drawing goes to memory
// bitmaps through the raster core (platform/raster/) alone.
//
// The null window stands for "no window": it has no device context and no
// client area to report, and there is nothing to invalidate.
#include "platform/seam/seam.h"

// As in the Qt backend: no window, so no device context of one; memory
// contexts and bitmaps are made from nothing (CreateCompatibleDC(nullptr)).
HDC GetDC(HWND)
{
    return nullptr;
}

int ReleaseDC(HWND, HDC)
{
    return 0;
}

BOOL GetClientRect(HWND, LPRECT)
{
    return FALSE;
}

BOOL InvalidateRect(HWND, const RECT*, BOOL)
{
    return FALSE;
}

// With no one to show it to, a message box goes through the dialogs' seam
// as under test: a queued answer, or else its text on stderr and OK.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    int answer = IDOK;
    SeamMessageBox(hWnd, lpText, lpCaption, uType, true, answer);
    return answer;
}
