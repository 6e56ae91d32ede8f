// window.cpp -- window classes, windows, the message queue, painting,
// pointer capture and cursors, over Qt Widgets.
//
// Messages that Qt delivers for input (mouse, keys, the close box) are
// posted to our own queue, which PeekMessageA hands out; size changes are
// sent straight to the window procedure, as Windows does while it resizes.
// WM_PAINT is synthesised while a window has an invalid region and nothing
// else waits.
#include "platform/qtapp.h"
#include "platform/qtwindow.h"
#include "platform/testing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

//
// Starting Qt
//

bool IsOffscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
}

QApplication* EnsureQtApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;

    PrepareQtEnvironment(true);
    static int argc = 1;
    static char name[] = "leveledit";
    static char* argv[] = { name, nullptr };
    return new QApplication(argc, argv);
}

void PrepareQtEnvironment(bool offscreenWithoutDisplay)
{
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        struct stat st;
        if (stat(dir.c_str(), &st) == 0 && st.st_uid == getuid() && (st.st_mode & 0077) == 0)
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    // With no display to talk to and no platform chosen, run offscreen
    // rather than abort.
    if (offscreenWithoutDisplay && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")
        && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

BOOL HasDisplay()
{
    EnsureQtApp();
    return IsOffscreen() ? FALSE : TRUE;
}

//
// Windows
//

class ClientWidget;
class FrameWidget;

struct HWND__ {
    WNDPROC proc = nullptr;
    bool alive = true;
    bool invalid = false;           // a WM_PAINT is due
    HMENU menu = nullptr;
    HCURSOR classCursor = nullptr;
    HBITMAP__ surface;              // the client area's pixels, which Qt shows
    HDC dc = nullptr;               // the window's own DC, drawing on `surface`
    int lastWidth = -1;             // client size of the last WM_SIZE sent
    int lastHeight = -1;
    FrameWidget* frame = nullptr;
    ClientWidget* client = nullptr;
    qint64 lastFlush = -1000;       // when the surface was last shown, ms
    bool flushPending = false;
    qint64 lastSetCursor = -1000;   // when the program last chose a cursor, ms
    HCURSOR shownCursor = nullptr;  // the cursor the client widget shows
    std::string className;
};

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
static std::deque<MSG> queue;
static std::vector<HWND> windows;   // every window ever created (dead ones stay, marked)
static bool quitPosted = false;
static int quitCode = 0;
static HWND captureWindow = nullptr;
static HCURSOR currentCursor = nullptr;

static qint64 NowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

static bool Alive(HWND hWnd)
{
    if (!hWnd)
        return false;
    for (HWND w : windows)
        if (w == hWnd)
            return w->alive;
    return false;
}

BOOL IsWindow(HWND hWnd) { return Alive(hWnd) ? TRUE : FALSE; }

static LRESULT Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!Alive(hWnd) || !hWnd->proc)
        return 0;
    return hWnd->proc(hWnd, msg, wParam, lParam);
}

void PostWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MSG m = {};
    m.hwnd = hWnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    QPoint p = QCursor::pos();
    m.pt = { p.x(), p.y() };
    queue.push_back(m);
}

// Resizes the client surface; what the old surface held stays at the top
// left, and new area is black.
static void ResizeSurface(HWND hWnd, int width, int height)
{
    HBITMAP__& s = hWnd->surface;
    if (s.width == width && s.height == height)
        return;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), OPAQUE_BITS);
    int w = std::min(width, s.width), h = std::min(height, s.height);
    for (int y = 0; y < h; y++)
        std::copy_n(&s.pixels[size_t(y) * s.width], w, &pixels[size_t(y) * width]);
    s.pixels.swap(pixels);
    s.width = width;
    s.height = height;
}

static void SendSize(HWND hWnd, WPARAM kind, int width, int height)
{
    if (kind != SIZE_MINIMIZED && width == hWnd->lastWidth && height == hWnd->lastHeight)
        return;
    if (kind != SIZE_MINIMIZED) {
        hWnd->lastWidth = width;
        hWnd->lastHeight = height;
    }
    hWnd->invalid = true;   // CS_HREDRAW | CS_VREDRAW: redraw all after a size change
    Send(hWnd, WM_SIZE, kind, MAKELPARAM(WORD(width), WORD(height)));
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
        const HBITMAP__& s = hwnd->surface;
        if (s.pixels.empty())
            return;
        QImage image(reinterpret_cast<const uchar*>(s.pixels.data()), s.width, s.height,
                     s.width * 4, QImage::Format_RGB32);
        QPainter(this).drawImage(0, 0, image);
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
    void mousePressEvent(QMouseEvent* e) override
    {
        UINT msg = e->button() == Qt::LeftButton ? WM_LBUTTONDOWN
                 : e->button() == Qt::RightButton ? WM_RBUTTONDOWN : 0;
        if (msg)
            PostWindowMessage(hwnd, msg, MouseKeys(e->buttons(), e->modifiers()),
                              PackPoint(e->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        UINT msg = e->button() == Qt::LeftButton ? WM_LBUTTONUP
                 : e->button() == Qt::RightButton ? WM_RBUTTONUP : 0;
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
                Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
                hwnd->lastWidth = hwnd->lastHeight = 0;
            } else {
                SendSize(hwnd, SIZE_RESTORED, hwnd->client->width(), hwnd->client->height());
            }
        }
        QMainWindow::changeEvent(e);
    }
};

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

// The frame the window manager draws around a window is not known before it
// is shown, so a window's outer size is taken to include the usual Windows
// frame: 8-pixel borders, a 23-pixel caption and a 20-pixel menu bar.  An
// 800 x 600 window thus has a client area of 784 x 541 everywhere.
constexpr int FRAME_BORDER = 8;
constexpr int FRAME_CAPTION = 23;
constexpr int FRAME_MENU = 20;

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

    int clientW = std::max(0, nWidth - 2 * FRAME_BORDER);
    int clientH = std::max(0, nHeight - FRAME_CAPTION - 2 * FRAME_BORDER - (hMenu ? FRAME_MENU : 0));

    // Until the first frame is presented the client shows the class background.
    ResizeSurface(hWnd, clientW, clientH);
    RECT all = { 0, 0, clientW, clientH };
    hWnd->dc = CreateWindowDC(hWnd, &hWnd->surface);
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

    if (Send(hWnd, WM_CREATE, 0, 0) == -1) {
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
    int clientW = std::max(0, nWidth - 2 * FRAME_BORDER);
    int clientH = std::max(0, nHeight - FRAME_CAPTION - 2 * FRAME_BORDER - (hWnd->menu ? FRAME_MENU : 0));
    hWnd->frame->resize(clientW, clientH + (hWnd->menu ? menuHeight : 0));
    // Qt defers the resize events of a hidden window: size the client now.
    hWnd->client->resize(clientW, clientH);
    ResizeSurface(hWnd, clientW, clientH);
    SendSize(hWnd, SIZE_RESTORED, clientW, clientH);
    if (bRepaint)
        hWnd->invalid = true;
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!Alive(hWnd))
        return FALSE;
    if (hWnd->invalid)
        Send(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL DestroyWindow(HWND hWnd)
{
    if (!Alive(hWnd))
        return FALSE;
    Send(hWnd, WM_DESTROY, 0, 0);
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
    return TRUE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    (void)wParam; (void)lParam;
    switch (Msg) {
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    }
    return 0;
}

void PostQuitMessage(int nExitCode)
{
    quitPosted = true;
    quitCode = nExitCode;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd && !Alive(hWnd))
        return FALSE;
    PostWindowMessage(hWnd, Msg, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Send(hWnd, Msg, wParam, lParam);
}

static bool Matches(const MSG& m, HWND hWnd, UINT lo, UINT hi)
{
    if (hWnd && m.hwnd != hWnd)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    EnsureQtApp();
    // Never blocks: handle what Qt has for us and look.
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, hWnd, wMsgFilterMin, wMsgFilterMax))
            continue;
        *lpMsg = *it;
        if (wRemoveMsg & PM_REMOVE)
            queue.erase(it);
        return TRUE;
    }
    if (quitPosted && !hWnd) {
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = WPARAM(quitCode);
        if (wRemoveMsg & PM_REMOVE)
            quitPosted = false;
        return TRUE;
    }
    for (HWND w : windows) {
        if (w->alive && w->invalid && (!hWnd || w == hWnd)
            && Matches(MSG{ w, WM_PAINT, 0, 0, 0, {} }, hWnd, wMsgFilterMin, wMsgFilterMax)) {
            *lpMsg = MSG{};
            lpMsg->hwnd = w;
            lpMsg->message = WM_PAINT;
            lpMsg->time = GetTickCount();
            return TRUE;
        }
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    return lpMsg && lpMsg->message == WM_KEYDOWN ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    return Send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

//
// Painting
//

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    (void)lpRect; (void)bErase;
    if (!Alive(hWnd))
        return FALSE;
    hWnd->invalid = true;
    return TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint)
{
    if (!Alive(hWnd))
        return nullptr;
    hWnd->invalid = false;
    if (lpPaint) {
        *lpPaint = PAINTSTRUCT{};
        lpPaint->hdc = hWnd->dc;
        lpPaint->rcPaint = { 0, 0, hWnd->surface.width, hWnd->surface.height };
    }
    return hWnd->dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    (void)lpPaint;
    if (!Alive(hWnd))
        return FALSE;
    // For start-up measurements: LEVELEDIT_QUIT_AFTER_PAINTS=N ends the
    // message loop after the N-th paint.
    static long quitAfter = [] {
        const char* v = std::getenv("LEVELEDIT_QUIT_AFTER_PAINTS");
        return v ? std::strtol(v, nullptr, 10) : 0L;
    }();
    static long paints = 0;
    if (quitAfter > 0 && ++paints == quitAfter)
        PostQuitMessage(0);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    if (!Alive(hWnd) || !lpRect)
        return FALSE;
    *lpRect = { 0, 0, hWnd->surface.width, hWnd->surface.height };
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    return Alive(hWnd) ? hWnd->dc : nullptr;
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    return (Alive(hWnd) && hDC == hWnd->dc) ? 1 : 0;
}

// The surface is shown on screen no faster than the display refreshes, so
// a loop that presents as fast as it can does not flood the display server.
constexpr qint64 FLUSH_INTERVAL_MS = 16;

void SurfaceChanged(HWND hWnd)
{
    if (!Alive(hWnd) || !hWnd->client)
        return;
    qint64 now = NowMs();
    if (now - hWnd->lastFlush >= FLUSH_INTERVAL_MS) {
        hWnd->lastFlush = now;
        hWnd->client->update();
        return;
    }
    if (hWnd->flushPending)
        return;
    hWnd->flushPending = true;
    QTimer::singleShot(int(FLUSH_INTERVAL_MS - (now - hWnd->lastFlush)), hWnd->client, [hWnd] {
        hWnd->flushPending = false;
        hWnd->lastFlush = NowMs();
        if (hWnd->alive && hWnd->client)
            hWnd->client->update();
    });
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

//
// Cursors and icons
//

static HICON StockIcon(int id)
{
    // Stock icons live as long as the process, past every static that may
    // still hold one at exit.
    static auto* stock = new std::map<int, HICON__*>;
    HICON__*& slot = (*stock)[id];
    if (!slot) {
        slot = new HICON__;
        slot->stock = true;
        slot->stockId = id;
    }
    return slot;
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (hInstance || !IS_INTRESOURCE(lpIconName))
        return nullptr;
    return StockIcon(int(reinterpret_cast<uintptr_t>(lpIconName)));
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    if (hInstance || !IS_INTRESOURCE(lpCursorName))
        return nullptr;
    return StockIcon(0x10000 + int(reinterpret_cast<uintptr_t>(lpCursorName)));
}

static QImage ImageOf(HICON icon)
{
    return QImage(reinterpret_cast<const uchar*>(icon->argb.data()), icon->width, icon->height,
                  icon->width * 4, QImage::Format_ARGB32).copy();
}

QCursor CursorFromIcon(HICON icon)
{
    if (!icon || icon->stock || icon->argb.empty())
        return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(ImageOf(icon)), icon->xHotspot, icon->yHotspot);
}

QIcon IconFromIcon(HICON icon)
{
    EnsureQtApp();
    if (!icon || icon->stock || icon->argb.empty())
        return QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
    return QIcon(QPixmap::fromImage(ImageOf(icon)));
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR previous = currentCursor;
    currentCursor = hCursor;
    qint64 now = NowMs();
    for (HWND w : windows) {
        if (!w->alive || !w->client)
            continue;
        w->lastSetCursor = now;
        if (w->shownCursor != hCursor) {
            w->shownCursor = hCursor;
            w->client->setCursor(CursorFromIcon(hCursor));
        }
    }
    return previous;
}

HCURSOR CurrentCursor() { return currentCursor; }

HMENU GetMenu(HWND hWnd) { return Alive(hWnd) ? hWnd->menu : nullptr; }
