// qtwindow.h -- windows, menus and the message queue over Qt Widgets.
// Private to platform/, and free of Qt headers: the Qt classes are only
// named here.
#pragma once

#include "platform/raster/objects.h"
#include "platform/windowing/menus.h"

#include <string>
#include <vector>

class QCursor;
class QIcon;
class QMainWindow;
class QMenuBar;
class QWidget;

// A window: its procedure, its client surface and the Qt widgets that show
// it (window.cpp makes them).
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
    QMainWindow* frame = nullptr;   // frame, caption and menu bar
    QWidget* client = nullptr;      // shows the surface, turns input into messages
    long long lastFlush = -1000;    // when the surface was last shown, ms
    bool flushPending = false;
    long long lastSetCursor = -1000; // when the program last chose a cursor, ms
    HCURSOR shownCursor = nullptr;  // the cursor the client widget shows
    std::string className;
};

// qtstart.cpp
bool IsOffscreen();                 // the offscreen platform: dialogs never block
long long NowMs();                  // milliseconds since the layer first looked

// window.cpp
bool Alive(HWND hWnd);              // a window that exists and is not destroyed
const std::vector<HWND>& AllWindows();  // every window made, dead ones marked
QWidget* TopLevelOf(HWND hWnd);     // the Qt window of a HWND, or null

// messages.cpp
void PostWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// paint.cpp
void ResizeSurface(HWND hWnd, int width, int height);
void ShowSurface(QWidget* client, const HBITMAP__& surface);   // from its paint event

// cursors.cpp
QCursor CursorFromIcon(HICON icon); // a Qt cursor with the icon's hot spot
QIcon IconFromIcon(HICON icon);

// dialogs.cpp
void GiveKeysBack(HWND owner);      // after a modal dialog, the owner has the keyboard

// menu.cpp
QMenuBar* BuildMenuBar(HMENU menu, HWND owner);  // choosing an item posts WM_COMMAND
