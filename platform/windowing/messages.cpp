// messages.cpp -- the message queue: posting, sending, peeking and
// dispatching window messages.
//
// The backends post the input they are given to this queue, which
// PeekMessageA hands out; size changes are sent straight to the window
// procedure, as Windows does while it resizes.  WM_PAINT is synthesised
// while a window has an invalid region and nothing else waits.
#include "platform/windowing/messages.h"
#include "platform/windowing/windows.h"

#include <chrono>
#include <deque>

static std::deque<MSG> queue;
static bool quitPosted = false;
static int quitCode = 0;

// The time stamp of a message: milliseconds of a clock that never goes back.
static DWORD TickCount()
{
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

LRESULT SendWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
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
    m.time = TickCount();
    m.pt = PointerOnScreen();
    queue.push_back(m);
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

static bool Matches(const MSG& m, HWND hWnd, UINT lo, UINT hi)
{
    if (hWnd && m.hwnd != hWnd)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

BOOL PeekQueued(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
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
    for (HWND w : AllWindows()) {
        if (w->alive && w->invalid && (!hWnd || w == hWnd)
            && Matches(MSG{ w, WM_PAINT, 0, 0, 0, {} }, hWnd, wMsgFilterMin, wMsgFilterMax)) {
            *lpMsg = MSG{};
            lpMsg->hwnd = w;
            lpMsg->message = WM_PAINT;
            lpMsg->time = TickCount();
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
    const LRESULT result = SendWindowMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    MessageDispatched(*lpMsg);
    return result;
}
