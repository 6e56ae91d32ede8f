// messages.h -- the message queue both window backends share
// (platform/qt/, platform/web/): posting, sending, peeking and dispatching
// window messages.  Where the queue's input comes from, and what a backend
// does while nothing waits, are its own.  Private to platform/; plain C++.
#pragma once

#include "platform/raster/objects.h"

// Messages posted for input wait in the queue; a sent one goes straight to
// the window procedure.
void PostWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// PeekMessageA without the backend's part: what waits in the queue, or the
// quit, or a WM_PAINT synthesised for a window that has an invalid region.
BOOL PeekQueued(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);

// The backend's part (each backend defines them).
POINT PointerOnScreen();                // the pointer where a message is posted (MSG::pt)
void MessageDispatched(const MSG& msg); // after the window procedure has had it
