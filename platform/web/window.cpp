// window.cpp -- window classes, windows and pointer capture, in a web page.
//
// The page has room for one window: the first one shown gets the canvas,
// the title and the menu bar.  Its client surface is what the canvas shows
// (paint.cpp); the page's input becomes posted messages (messages.cpp).
#include "platform/web/webwindow.h"

#include <algorithm>
#include <map>
#include <string>

//
// Window classes and the windows made
//

struct WindowClass {
    WNDCLASSEXA wc;
    std::string name;
};

// The registered classes.  What a class took (its icons and cursor) is
// released when it is unregistered, or when the process ends.
struct ClassRegistry : std::map<std::string, WindowClass> {
    ~ClassRegistry()
    {
        for (auto& entry : *this)
            ReleaseClassResources(entry.second.wc);
    }
    static void ReleaseClassResources(const WNDCLASSEXA& wc)
    {
        DestroyIcon(wc.hIcon);
        if (wc.hIconSm != wc.hIcon)
            DestroyIcon(wc.hIconSm);
        DestroyCursor(wc.hCursor);
    }
};
static ClassRegistry classes;

static std::vector<HWND> windows;   // every window ever created (dead ones stay, marked)
static HWND pageWindow = nullptr;   // the one the page shows
static HWND captureWindow = nullptr;

bool Alive(HWND hWnd)
{
    if (!hWnd)
        return false;
    for (HWND w : windows)
        if (w == hWnd)
            return w->alive;
    return false;
}

const std::vector<HWND>& AllWindows() { return windows; }

HWND PageWindow() { return Alive(pageWindow) ? pageWindow : nullptr; }

BOOL IsWindow(HWND hWnd) { return Alive(hWnd) ? TRUE : FALSE; }

ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    if (!hWnd || (nIndex != GCLP_HCURSOR && nIndex != GCLP_HICONSM))
        return 0;
    auto found = classes.find(hWnd->className);
    if (found == classes.end())
        return 0;
    WNDCLASSEXA& wc = found->second.wc;
    HICON given = reinterpret_cast<HICON>(dwNewLong);
    HICON& slot = nIndex == GCLP_HCURSOR ? wc.hCursor : wc.hIconSm;
    HICON previous = slot;
    slot = given;
    for (HWND w : windows) {
        if (!w->alive || w->className != hWnd->className)
            continue;
        if (nIndex == GCLP_HICONSM) {
            if (w == pageWindow)
                ShowIconOnPage(wc.hIconSm ? wc.hIconSm : wc.hIcon);
            continue;
        }
        // The pointer takes the new class cursor unless the program shows one of its own.
        const bool showingClassCursor = w->shownCursor == w->classCursor;
        w->classCursor = given;
        if (showingClassCursor) {
            w->shownCursor = given;
            if (w == pageWindow)
                ShowCursorOnPage(given);
        }
    }
    return reinterpret_cast<ULONG_PTR>(previous);
}

WORD RegisterClassExA(const WNDCLASSEXA* lpwcx)
{
    if (!lpwcx || !lpwcx->lpszClassName || !lpwcx->lpfnWndProc)
        return 0;
    std::string name = lpwcx->lpszClassName;
    if (classes.count(name))
        return 0;   // already registered
    classes[name] = WindowClass{ *lpwcx, name };
    return WORD(0xC000 + classes.size());
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance)
{
    (void)hInstance;
    if (!lpClassName)
        return FALSE;
    for (HWND w : windows)
        if (w->alive && w->className == lpClassName)
            return FALSE;   // still in use
    auto found = classes.find(lpClassName);
    if (found == classes.end())
        return FALSE;
    ClassRegistry::ReleaseClassResources(found->second.wc);
    classes.erase(found);
    return TRUE;
}

//
// Windows
//

static void SendSize(HWND hWnd, WPARAM kind, int width, int height)
{
    if (width == hWnd->lastWidth && height == hWnd->lastHeight)
        return;
    hWnd->lastWidth = width;
    hWnd->lastHeight = height;
    hWnd->invalid = true;   // CS_HREDRAW | CS_VREDRAW: redraw all after a size change
    SendWindowMessage(hWnd, WM_SIZE, kind, MAKELPARAM(WORD(width), WORD(height)));
}

// Every window is taken to have the usual frame, whose size
// AdjustWindowRectEx gives, as on the other systems: the page draws the
// caption and the menu bar above the canvas, which is the client area.
static void ClientSizeOf(int width, int height, bool menu, int& clientW, int& clientH)
{
    RECT frame = { 0, 0, 0, 0 };
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, menu, 0);
    clientW = std::max(0, width - int(frame.right - frame.left));
    clientH = std::max(0, height - int(frame.bottom - frame.top));
}

// The page takes the window: the canvas of its client size, its title and
// its menu bar.
static void GiveWindowThePage(HWND hWnd)
{
    pageWindow = hWnd;
    const std::string menu = hWnd->menu ? MenuBarText(hWnd->menu) : "";
    le_page_window(hWnd->surface.width, hWnd->surface.height, hWnd->title.c_str(), menu.c_str());
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                     int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam)
{
    (void)dwExStyle; (void)x; (void)y; (void)hWndParent; (void)hInstance; (void)lpParam;
    if (!lpClassName)
        return nullptr;
    auto found = classes.find(lpClassName);
    if (found == classes.end())
        return nullptr;
    const WNDCLASSEXA& wc = found->second.wc;

    HWND hWnd = new HWND__;
    hWnd->proc = wc.lpfnWndProc;
    hWnd->menu = hMenu;
    hWnd->classCursor = wc.hCursor;
    hWnd->shownCursor = wc.hCursor;
    hWnd->className = lpClassName;
    hWnd->title = lpWindowName ? lpWindowName : "";
    hWnd->surface.kind = GdiKind::Bitmap;
    hWnd->surface.stock = true;
    windows.push_back(hWnd);

    int clientW, clientH;
    ClientSizeOf(nWidth, nHeight, hMenu != nullptr, clientW, clientH);

    // Until the first frame is presented the client shows the class background.
    ResizeSurface(hWnd, clientW, clientH);
    RECT all = { 0, 0, clientW, clientH };
    hWnd->dc = CreateWindowDC(hWnd, &hWnd->surface, SurfaceChanged);
    if (wc.hbrBackground)
        FillRect(hWnd->dc, &all, wc.hbrBackground);
    // The page's canvas shows the background until then: the first frame
    // put on it is the program's first.
    hWnd->changed = false;

    if (!PageWindow() && (dwStyle & WS_VISIBLE)) {
        GiveWindowThePage(hWnd);
        ShowIconOnPage(wc.hIconSm ? wc.hIconSm : wc.hIcon);
        ShowCursorOnPage(wc.hCursor);
    }

    if (SendWindowMessage(hWnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    hWnd->invalid = true;
    SendSize(hWnd, SIZE_RESTORED, clientW, clientH);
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

BOOL DestroyWindow(HWND hWnd)
{
    if (!Alive(hWnd))
        return FALSE;
    SendWindowMessage(hWnd, WM_DESTROY, 0, 0);
    hWnd->alive = false;
    // A window's menu goes with it.
    DestroyMenu(hWnd->menu);
    hWnd->menu = nullptr;
    if (captureWindow == hWnd)
        ReleaseCapture();
    if (hWnd == pageWindow) {
        pageWindow = nullptr;
        le_page_destroyed();
    }
    // Nothing shows the surface any more: its pixels go, and a bitmap it
    // stood for is the program's alone again.
    ReleaseSurface(&hWnd->surface);
    return TRUE;
}

//
// Pointer capture: while a window holds it, the page sends it the pointer's
// moves and releases outside the canvas too, in client coordinates.
//

HWND SetCapture(HWND hWnd)
{
    HWND previous = captureWindow;
    if (!Alive(hWnd))
        return previous;
    captureWindow = hWnd;
    if (hWnd == pageWindow)
        le_page_capture(1);
    return previous;
}

BOOL ReleaseCapture()
{
    if (captureWindow)
        le_page_capture(0);
    captureWindow = nullptr;
    return TRUE;
}

HWND GetCapture() { return Alive(captureWindow) ? captureWindow : nullptr; }
