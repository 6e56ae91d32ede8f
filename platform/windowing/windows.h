// windows.h -- the window bookkeeping both window backends share
// (platform/qt/, platform/web/): the window classes, the windows made, the
// WM_SIZE rule, the frame's size, pointer capture (windows.cpp) and the
// client surface and the paint cycle (paint.cpp), stock icons and the
// cursor chosen (cursors.cpp).  How a window is
// shown is the backend's own, in its WindowShown and the hooks below.
// Private to platform/; plain C++, no Qt, no page.
#pragma once

#include "platform/raster/objects.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/messages.h"

#include <string>
#include <vector>

// What shows a window: each backend defines it (Qt: its widgets; the web:
// what the page has been given).
struct WindowShown;

// A window: its procedure, its client surface, and what shows it.
struct HWND__ {
    WNDPROC proc = nullptr;
    bool alive = true;
    bool invalid = false;           // a WM_PAINT is due
    HMENU menu = nullptr;
    HCURSOR classCursor = nullptr;
    HCURSOR shownCursor = nullptr;  // the cursor the window shows
    HBITMAP__ surface;              // the client area's pixels, which the backend shows
    HDC dc = nullptr;               // the window's own DC, drawing on `surface`
    int lastWidth = -1;             // client size of the last WM_SIZE sent
    int lastHeight = -1;
    std::string className;
    WindowShown* shown = nullptr;   // never null once made
};

bool Alive(HWND hWnd);              // a window that exists and is not destroyed
const std::vector<HWND>& AllWindows();  // every window made, dead ones marked

// The registered class of that name, or null (for a null name too).
const WNDCLASSEXA* FindWindowClass(LPCSTR name);

// The client size of a window of that outer size: every window is taken
// to have the usual frame, whose size AdjustWindowRectEx gives (the page
// draws a caption and a menu bar above its canvas, the client area).
void ClientSizeOf(int width, int height, bool menu, int& clientW, int& clientH);

// The first half of CreateWindowExA: the window of class `wc` and of that
// outer size, its client surface in the class background, shown by `shown`.
HWND MakeWindow(const WNDCLASSEXA& wc, LPCSTR className, HMENU menu, WindowShown* shown,
                int width, int height);

// The second half, once the backend shows the window: WM_CREATE, and the
// first WM_SIZE.  FALSE (the window destroyed) when WM_CREATE refused.
BOOL SendCreate(HWND hWnd, int clientW, int clientH);

// Sends WM_SIZE when the client size differs from the last one sent
// (SIZE_MINIMIZED always, and it keeps the last size).
void SendSize(HWND hWnd, WPARAM kind, int width, int height);

// Resizes the client surface (paint.cpp); what the old surface held stays
// at the top left, and new area is black.
void ResizeSurface(HWND hWnd, int width, int height);

// The backend's part (each backend defines them).
void ShowClassIcon(HWND hWnd, HICON icon);       // SetClassLongPtrA gave a new small icon
void ShowClassCursor(HWND hWnd, HCURSOR cursor); // the window shows its new class cursor
void HideDestroyedWindow(HWND hWnd);             // DestroyWindow: nothing shows it any more
void ShowCapture(HWND hWnd);                     // the pointer is held by `hWnd`
void ShowCaptureReleased(HWND hWnd);             // `hWnd` (maybe dead) held it until now
void PaintEnded(HWND hWnd);                      // EndPaint on a window that is alive
void ShowCursorChosen(HCURSOR cursor);           // SetCursor (cursors.cpp) chose it
