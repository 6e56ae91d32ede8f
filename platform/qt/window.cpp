// window.cpp -- window classes, windows and pointer capture, over Qt
// Widgets.
//
// A window is a Qt main window (the frame, caption and menu bar) around a
// client widget that shows the window's surface and turns Qt's input events
// into posted messages (messages.cpp hands them out).
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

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
            w->frame->setWindowIcon(IconFromIcon(wc.hIconSm ? wc.hIconSm : wc.hIcon));
            continue;
        }
        // The pointer takes the new class cursor unless the program shows one of its own.
        const bool showingClassCursor = w->shownCursor == w->classCursor;
        w->classCursor = given;
        if (showingClassCursor) {
            w->shownCursor = given;
            if (given)
                w->client->setCursor(CursorFromIcon(given));
            else
                w->client->unsetCursor();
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

//
// The widgets of a window
//

static void SendSize(HWND hWnd, WPARAM kind, int width, int height)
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

static WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM w = 0;
    if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
    if (buttons & Qt::RightButton) w |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
    if (mods & Qt::ControlModifier) w |= MK_CONTROL;
    return w;
}

// Client coordinates travel as two 16-bit halves: 10 pixels left of the
// window arrives as 65526.
static LPARAM PackPoint(QPoint p)
{
    return MAKELPARAM(WORD(p.x() & 0xFFFF), WORD(p.y() & 0xFFFF));
}

static int VirtualKey(const QKeyEvent* e)
{
    int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    }
    // Shifted symbols on a US layout keep the code of their key.
    if (!e->text().isEmpty()) {
        QChar c = e->text().at(0).toUpper();
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return c.unicode();
    }
    return 0;
}

// The window's client area: shows the surface and turns input into messages.
class ClientWidget : public QWidget {
public:
    explicit ClientWidget(HWND hWnd) : hwnd(hWnd)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    HWND hwnd;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ShowSurface(this, hwnd->surface);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (!hwnd->alive)
            return;
        ResizeSurface(hwnd, width(), height());
        if (!(window()->windowState() & Qt::WindowMinimized))
            SendSize(hwnd, SIZE_RESTORED, width(), height());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Windows puts the class cursor back when the pointer moves, unless
        // the program keeps choosing its own (as it does every frame).
        if (hwnd->classCursor && hwnd->shownCursor != hwnd->classCursor
            && NowMs() - hwnd->lastSetCursor > 100) {
            hwnd->shownCursor = hwnd->classCursor;
            setCursor(CursorFromIcon(hwnd->classCursor));
        }
        PostWindowMessage(hwnd, WM_MOUSEMOVE, MouseKeys(e->buttons(), e->modifiers()),
                          PackPoint(e->position().toPoint()));
    }
    void mousePressEvent(QMouseEvent* e) override { PostButton(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN); }
    void mouseReleaseEvent(QMouseEvent* e) override { PostButton(e, WM_LBUTTONUP, WM_RBUTTONUP); }
    // The left and right buttons are the program's; the others say nothing.
    void PostButton(QMouseEvent* e, UINT left, UINT right)
    {
        const UINT msg = e->button() == Qt::LeftButton ? left : e->button() == Qt::RightButton ? right : 0;
        if (msg)
            PostWindowMessage(hwnd, msg, MouseKeys(e->buttons(), e->modifiers()),
                              PackPoint(e->position().toPoint()));
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        int vk = VirtualKey(e);
        if (!vk)
            return;
        // lParam: repeat count 1; bit 30 set when the key was already down.
        LPARAM lp = 1 | (e->isAutoRepeat() ? (LPARAM(1) << 30) : 0);
        PostWindowMessage(hwnd, WM_KEYDOWN, WPARAM(vk), lp);
    }
};

// The top-level window: frame, caption, menu bar and the client widget.
class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(HWND hWnd) : hwnd(hWnd) {}
    HWND hwnd;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // The close box asks; the window procedure decides.
        e->ignore();
        if (hwnd->alive)
            PostWindowMessage(hwnd, WM_CLOSE, 0, 0);
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::WindowStateChange && hwnd->alive && hwnd->client) {
            if (windowState() & Qt::WindowMinimized) {
                SendWindowMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
                hwnd->lastWidth = hwnd->lastHeight = 0;
            } else {
                SendSize(hwnd, SIZE_RESTORED, hwnd->client->width(), hwnd->client->height());
            }
        }
        QMainWindow::changeEvent(e);
    }
};

//
// Windows
//

QWidget* TopLevelOf(HWND hWnd)
{
    return Alive(hWnd) ? hWnd->frame : nullptr;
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

// Every window here is a top-level one with the usual frame, whose size
// AdjustWindowRectEx gives; a window's outer size includes it.
static void ClientSizeOf(int width, int height, bool menu, int& clientW, int& clientH)
{
    RECT frame = { 0, 0, 0, 0 };
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, menu, 0);
    clientW = std::max(0, width - int(frame.right - frame.left));
    clientH = std::max(0, height - int(frame.bottom - frame.top));
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                     int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam)
{
    (void)dwExStyle; (void)hWndParent; (void)hInstance; (void)lpParam;
    EnsureQtApp();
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
    hWnd->className = lpClassName;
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

    hWnd->frame = new FrameWidget(hWnd);
    hWnd->client = new ClientWidget(hWnd);
    hWnd->frame->setWindowTitle(QString::fromUtf8(lpWindowName ? lpWindowName : ""));
    if (wc.hIconSm || wc.hIcon)
        hWnd->frame->setWindowIcon(IconFromIcon(wc.hIconSm ? wc.hIconSm : wc.hIcon));
    if (wc.hCursor)
        hWnd->client->setCursor(CursorFromIcon(wc.hCursor));
    hWnd->shownCursor = wc.hCursor;
    if (hMenu)
        hWnd->frame->setMenuBar(BuildMenuBar(hMenu, hWnd));
    hWnd->client->setFixedSize(clientW, clientH);
    hWnd->frame->setCentralWidget(hWnd->client);
    hWnd->frame->adjustSize();
    // The fixed size only sets the first layout; the user may resize after.
    hWnd->client->setMinimumSize(0, 0);
    hWnd->client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT)
        hWnd->frame->move(x, y);

    if (SendWindowMessage(hWnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    hWnd->invalid = true;
    SendSize(hWnd, SIZE_RESTORED, clientW, clientH);
    if (dwStyle & WS_VISIBLE)
        hWnd->frame->show();
    return hWnd;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (!Alive(hWnd))
        return FALSE;
    BOOL wasVisible = hWnd->frame->isVisible() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE: hWnd->frame->hide(); break;
    case SW_SHOWMINIMIZED: hWnd->frame->showMinimized(); break;
    default: hWnd->frame->showNormal(); break;
    }
    return wasVisible;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!Alive(hWnd))
        return FALSE;
    hWnd->frame->move(X, Y);
    int menuHeight = hWnd->frame->menuWidget() ? hWnd->frame->menuWidget()->sizeHint().height() : 0;
    int clientW, clientH;
    ClientSizeOf(nWidth, nHeight, hWnd->menu != nullptr, clientW, clientH);
    hWnd->frame->resize(clientW, clientH + (hWnd->menu ? menuHeight : 0));
    // Qt defers the resize events of a hidden window: size the client now.
    hWnd->client->resize(clientW, clientH);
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
    hWnd->frame->hide();
    hWnd->frame->deleteLater();
    hWnd->frame = nullptr;
    hWnd->client = nullptr;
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
    if (hWnd->client && hWnd->client->isVisible())
        hWnd->client->grabMouse();
    return previous;
}

BOOL ReleaseCapture()
{
    if (Alive(captureWindow) && captureWindow->client)
        captureWindow->client->releaseMouse();
    captureWindow = nullptr;
    return TRUE;
}

HWND GetCapture() { return Alive(captureWindow) ? captureWindow : nullptr; }
