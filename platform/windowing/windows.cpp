// windows.cpp -- window classes, the windows made and pointer capture, as
// both window backends keep them; the backends show them.
#include "platform/windowing/windows.h"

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
static HWND captureWindow = nullptr;

const WNDCLASSEXA* FindWindowClass(LPCSTR name)
{
    if (!name)
        return nullptr;
    auto found = classes.find(name);
    return found == classes.end() ? nullptr : &found->second.wc;
}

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
            ShowClassIcon(w, wc.hIconSm ? wc.hIconSm : wc.hIcon);
            continue;
        }
        // The pointer takes the new class cursor unless the program shows one of its own.
        const bool showingClassCursor = w->shownCursor == w->classCursor;
        w->classCursor = given;
        if (showingClassCursor) {
            w->shownCursor = given;
            ShowClassCursor(w, given);
        }
    }
    return reinterpret_cast<ULONG_PTR>(previous);
}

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

BOOL IsWindow(HWND hWnd) { return Alive(hWnd) ? TRUE : FALSE; }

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

void SendSize(HWND hWnd, WPARAM kind, int width, int height)
{
    if (kind != SIZE_MINIMIZED && width == hWnd->lastWidth && height == hWnd->lastHeight)
        return;
    if (kind != SIZE_MINIMIZED) {
        hWnd->lastWidth = width;
        hWnd->lastHeight = height;
    }
    hWnd->invalid = true;   // CS_HREDRAW | CS_VREDRAW: redraw all after a size change
    SendWindowMessage(hWnd, WM_SIZE, kind, MAKELPARAM(WORD(width), WORD(height)));
}

void ClientSizeOf(int width, int height, bool menu, int& clientW, int& clientH)
{
    RECT frame = { 0, 0, 0, 0 };
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, menu, 0);
    clientW = std::max(0, width - int(frame.right - frame.left));
    clientH = std::max(0, height - int(frame.bottom - frame.top));
}

HWND MakeWindow(const WNDCLASSEXA& wc, LPCSTR className, HMENU menu, WindowShown* shown,
                int width, int height)
{
    int clientW, clientH;
    ClientSizeOf(width, height, menu != nullptr, clientW, clientH);
    HWND hWnd = new HWND__;
    hWnd->proc = wc.lpfnWndProc;
    hWnd->menu = menu;
    hWnd->classCursor = wc.hCursor;
    hWnd->shownCursor = wc.hCursor;
    hWnd->className = className;
    hWnd->shown = shown;
    hWnd->surface.kind = GdiKind::Bitmap;
    hWnd->surface.stock = true;
    windows.push_back(hWnd);

    // Until the first frame is presented the client shows the class background.
    ResizeSurface(hWnd, clientW, clientH);
    RECT all = { 0, 0, clientW, clientH };
    hWnd->dc = CreateWindowDC(hWnd, &hWnd->surface, SurfaceChanged);
    if (wc.hbrBackground)
        FillRect(hWnd->dc, &all, wc.hbrBackground);
    return hWnd;
}

BOOL SendCreate(HWND hWnd, int clientW, int clientH)
{
    if (SendWindowMessage(hWnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hWnd);
        return FALSE;
    }
    hWnd->invalid = true;
    SendSize(hWnd, SIZE_RESTORED, clientW, clientH);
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
    HideDestroyedWindow(hWnd);
    // Nothing shows the surface any more: its pixels go, and a bitmap it
    // stood for is the program's alone again.
    ReleaseSurface(&hWnd->surface);
    return TRUE;
}

//
// Pointer capture
//

HWND SetCapture(HWND hWnd)
{
    HWND previous = captureWindow;
    if (!Alive(hWnd))
        return previous;
    captureWindow = hWnd;
    ShowCapture(hWnd);
    return previous;
}

BOOL ReleaseCapture()
{
    if (captureWindow)
        ShowCaptureReleased(captureWindow);
    captureWindow = nullptr;
    return TRUE;
}

HWND GetCapture() { return Alive(captureWindow) ? captureWindow : nullptr; }
