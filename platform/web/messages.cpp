// messages.cpp -- the message queue's page side (platform/windowing/
// messages.cpp keeps the queue): the page's input posted into it.
//
// The page calls the exported le_* functions below from its event
// handlers, which run while the program sleeps: they only post.  When the
// queue is empty, PeekMessageA shows what the program drew and lets the
// page run until its next display frame before it answers (through
// Asyncify), so that a loop that peeks without end keeps the page alive and
// runs one pass a display frame, as a desktop loop waits for vertical sync.  WM_PAINT is synthesised while a window
// has an invalid region and nothing else waits.
#include "platform/web/webwindow.h"

#include <emscripten.h>

// Lets the page run until it draws its next frame.  A sleep of 0 would
// come back after the browser's 4 ms timer clamp, some 250 passes a second
// that redraw the same frame; a hidden page draws no frames, so a timer
// wakes the loop a few times a second there.
EM_ASYNC_JS(void, WaitForDisplayFrame, (), {
    await new Promise(function(resolve) {
        requestAnimationFrame(function() { resolve(); });
        setTimeout(resolve, 100);
    });
});

// The page does not say where the pointer is on the screen.
POINT PointerOnScreen()
{
    return { 0, 0 };
}

// A command, a key or the close box may have written a file: a saved
// level is offered to the user, and the browser's storage is brought up to
// date with what the program keeps there.
void MessageDispatched(const MSG& msg)
{
    if (msg.message == WM_COMMAND || msg.message == WM_KEYDOWN || msg.message == WM_CLOSE) {
        OfferDownloads();
        le_page_sync();
    }
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (PeekQueued(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg))
        return TRUE;
    // Nothing waits: show what was drawn outside a paint, and let the page
    // run once, so that its input reaches the queue.  The first time, what
    // start-up wrote (the recovery notice taken) goes to the browser's
    // storage.
    static bool started = false;
    if (!started) {
        started = true;
        le_page_sync();
    }
    if (HWND shown = PageWindow())
        ShowSurface(shown);
    WaitForDisplayFrame();
    return PeekQueued(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

//
// The page's input
//

extern "C" {

// A mouse message with the pointer's client position and the buttons and
// keys held (MK_*), as the page measured them.
EMSCRIPTEN_KEEPALIVE void le_mouse(int message, int keys, int x, int y)
{
    HWND w = PageWindow();
    if (!w)
        return;
    // Windows puts the class cursor back when the pointer moves, unless the
    // program keeps choosing its own (as it does every frame).
    if (UINT(message) == WM_MOUSEMOVE && w->classCursor && w->shownCursor != w->classCursor
        && emscripten_get_now() - w->shown->lastSetCursor > 100) {
        w->shownCursor = w->classCursor;
        ShowCursorOnPage(w->classCursor);
    }
    // Client coordinates travel as two 16-bit halves: 10 pixels left of the
    // window arrives as 65526.
    PostWindowMessage(w, UINT(message), WPARAM(keys), MAKELPARAM(WORD(x & 0xFFFF), WORD(y & 0xFFFF)));
}

// A key pressed: its virtual-key code, and whether it was already down.
EMSCRIPTEN_KEEPALIVE void le_key(int virtualKey, int repeated)
{
    HWND w = PageWindow();
    if (!w || virtualKey <= 0)
        return;
    // lParam: repeat count 1; bit 30 set when the key was already down.
    LPARAM lp = 1 | (repeated ? (LPARAM(1) << 30) : 0);
    PostWindowMessage(w, WM_KEYDOWN, WPARAM(virtualKey), lp);
}

// A menu item chosen.
EMSCRIPTEN_KEEPALIVE void le_command(int id)
{
    if (HWND w = PageWindow())
        PostWindowMessage(w, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
}

// The page's close box.
EMSCRIPTEN_KEEPALIVE void le_close()
{
    if (HWND w = PageWindow())
        PostWindowMessage(w, WM_CLOSE, 0, 0);
}

}
