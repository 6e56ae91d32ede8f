// window.cpp -- windows in a web page (platform/windowing/windows.cpp
// keeps the classes, the windows made and pointer capture).
//
// The page has room for one window: the first one shown gets the canvas,
// the title and the menu bar.  Its client surface is what the canvas shows
// (paint.cpp); the page's input becomes posted messages (messages.cpp).
#include "platform/web/webwindow.h"

#include <string>

static HWND pageWindow = nullptr;   // the one the page shows

HWND PageWindow() { return Alive(pageWindow) ? pageWindow : nullptr; }

//
// Windows
//

// The page takes the window: the canvas of its client size, its title and
// its menu bar.
static void GiveWindowThePage(HWND hWnd)
{
    pageWindow = hWnd;
    const std::string menu = hWnd->menu ? MenuBarText(hWnd->menu) : "";
    le_page_window(hWnd->surface.width, hWnd->surface.height, hWnd->shown->title.c_str(), menu.c_str());
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                     int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam)
{
    (void)dwExStyle; (void)x; (void)y; (void)hWndParent; (void)hInstance; (void)lpParam;
    const WNDCLASSEXA* found = FindWindowClass(lpClassName);
    if (!found)
        return nullptr;
    const WNDCLASSEXA& wc = *found;
    auto* shown = new WindowShown;
    shown->title = lpWindowName ? lpWindowName : "";
    HWND hWnd = MakeWindow(wc, lpClassName, hMenu, shown, nWidth, nHeight);
    const int clientW = hWnd->surface.width, clientH = hWnd->surface.height;
    // The page's canvas shows the background until then: the first frame
    // put on it is the program's first.
    hWnd->shown->changed = false;

    if (!PageWindow() && (dwStyle & WS_VISIBLE)) {
        GiveWindowThePage(hWnd);
        ShowIconOnPage(wc.hIconSm ? wc.hIconSm : wc.hIcon);
        ShowCursorOnPage(wc.hCursor);
    }

    if (!SendCreate(hWnd, clientW, clientH))
        return nullptr;
    return hWnd;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (!Alive(hWnd))
        return FALSE;
    const BOOL wasVisible = hWnd == pageWindow ? TRUE : FALSE;
    // A page has no minimised or hidden window: the first window shown
    // takes the page and keeps it.
    if (nCmdShow != SW_HIDE && !PageWindow())
        GiveWindowThePage(hWnd);
    return wasVisible;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    (void)X; (void)Y;
    if (!Alive(hWnd))
        return FALSE;
    int clientW, clientH;
    ClientSizeOf(nWidth, nHeight, hWnd->menu != nullptr, clientW, clientH);
    ResizeSurface(hWnd, clientW, clientH);
    SendSize(hWnd, SIZE_RESTORED, clientW, clientH);
    if (bRepaint)
        hWnd->invalid = true;
    return TRUE;
}

// The page a window shows on goes blank with it.
void HideDestroyedWindow(HWND hWnd)
{
    if (hWnd == pageWindow) {
        pageWindow = nullptr;
        le_page_destroyed();
    }
}

void ShowClassIcon(HWND hWnd, HICON icon)
{
    if (hWnd == pageWindow)
        ShowIconOnPage(icon);
}

void ShowClassCursor(HWND hWnd, HCURSOR cursor)
{
    if (hWnd == pageWindow)
        ShowCursorOnPage(cursor);
}

//
// Pointer capture: while a window holds it, the page sends it the pointer's
// moves and releases outside the canvas too, in client coordinates.
//

void ShowCapture(HWND hWnd)
{
    if (hWnd == pageWindow)
        le_page_capture(1);
}

void ShowCaptureReleased(HWND hWnd)
{
    (void)hWnd;
    le_page_capture(0);
}
