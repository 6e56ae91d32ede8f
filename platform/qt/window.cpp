// window.cpp -- windows over Qt Widgets (platform/windowing/windows.cpp
// keeps the classes, the windows made and pointer capture).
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


//
// The widgets of a window
//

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
            && NowMs() - hwnd->shown->lastSetCursor > 100) {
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
        if (e->type() == QEvent::WindowStateChange && hwnd->alive && hwnd->shown->client) {
            if (windowState() & Qt::WindowMinimized) {
                SendWindowMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
                hwnd->lastWidth = hwnd->lastHeight = 0;
            } else {
                SendSize(hwnd, SIZE_RESTORED, hwnd->shown->client->width(), hwnd->shown->client->height());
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
    return Alive(hWnd) ? hWnd->shown->frame : nullptr;
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                     int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam)
{
    (void)dwExStyle; (void)hWndParent; (void)hInstance; (void)lpParam;
    EnsureQtApp();
    const WNDCLASSEXA* found = FindWindowClass(lpClassName);
    if (!found)
        return nullptr;
    const WNDCLASSEXA& wc = *found;
    HWND hWnd = MakeWindow(wc, lpClassName, hMenu, new WindowShown, nWidth, nHeight);
    const int clientW = hWnd->surface.width, clientH = hWnd->surface.height;

    hWnd->shown->frame = new FrameWidget(hWnd);
    hWnd->shown->client = new ClientWidget(hWnd);
    hWnd->shown->frame->setWindowTitle(QString::fromUtf8(lpWindowName ? lpWindowName : ""));
    if (wc.hIconSm || wc.hIcon)
        hWnd->shown->frame->setWindowIcon(IconFromIcon(wc.hIconSm ? wc.hIconSm : wc.hIcon));
    if (wc.hCursor)
        hWnd->shown->client->setCursor(CursorFromIcon(wc.hCursor));
    if (hMenu)
        hWnd->shown->frame->setMenuBar(BuildMenuBar(hMenu, hWnd));
    hWnd->shown->client->setFixedSize(clientW, clientH);
    hWnd->shown->frame->setCentralWidget(hWnd->shown->client);
    hWnd->shown->frame->adjustSize();
    // The fixed size only sets the first layout; the user may resize after.
    hWnd->shown->client->setMinimumSize(0, 0);
    hWnd->shown->client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT)
        hWnd->shown->frame->move(x, y);

    if (!SendCreate(hWnd, clientW, clientH))
        return nullptr;
    if (dwStyle & WS_VISIBLE)
        hWnd->shown->frame->show();
    return hWnd;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (!Alive(hWnd))
        return FALSE;
    BOOL wasVisible = hWnd->shown->frame->isVisible() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE: hWnd->shown->frame->hide(); break;
    case SW_SHOWMINIMIZED: hWnd->shown->frame->showMinimized(); break;
    default: hWnd->shown->frame->showNormal(); break;
    }
    return wasVisible;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!Alive(hWnd))
        return FALSE;
    hWnd->shown->frame->move(X, Y);
    int menuHeight = hWnd->shown->frame->menuWidget() ? hWnd->shown->frame->menuWidget()->sizeHint().height() : 0;
    int clientW, clientH;
    ClientSizeOf(nWidth, nHeight, hWnd->menu != nullptr, clientW, clientH);
    hWnd->shown->frame->resize(clientW, clientH + (hWnd->menu ? menuHeight : 0));
    // Qt defers the resize events of a hidden window: size the client now.
    hWnd->shown->client->resize(clientW, clientH);
    ResizeSurface(hWnd, clientW, clientH);
    SendSize(hWnd, SIZE_RESTORED, clientW, clientH);
    if (bRepaint)
        hWnd->invalid = true;
    return TRUE;
}


void ShowClassIcon(HWND hWnd, HICON icon)
{
    hWnd->shown->frame->setWindowIcon(IconFromIcon(icon));
}

void ShowClassCursor(HWND hWnd, HCURSOR cursor)
{
    if (cursor)
        hWnd->shown->client->setCursor(CursorFromIcon(cursor));
    else
        hWnd->shown->client->unsetCursor();
}

void HideDestroyedWindow(HWND hWnd)
{
    hWnd->shown->frame->hide();
    hWnd->shown->frame->deleteLater();
    hWnd->shown->frame = nullptr;
    hWnd->shown->client = nullptr;
}

//
// Pointer capture
//

void ShowCapture(HWND hWnd)
{
    if (hWnd->shown->client && hWnd->shown->client->isVisible())
        hWnd->shown->client->grabMouse();
}

void ShowCaptureReleased(HWND hWnd)
{
    if (Alive(hWnd) && hWnd->shown->client)
        hWnd->shown->client->releaseMouse();
}
