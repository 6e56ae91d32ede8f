// qtwindow.h -- windows, menus and the message queue over Qt Widgets.
// Private to platform/, and free of Qt headers: the Qt classes are only
// named here.
#pragma once

#include "platform/raster/objects.h"
#include "platform/windowing/dialogs.h"
#include "platform/windowing/windows.h"

#include <string>
#include <vector>

class QCursor;
class QIcon;
class QMainWindow;
class QMenuBar;
class QWidget;

// What shows a window (platform/windowing/windows.h keeps the rest of
// it): the Qt widgets window.cpp makes.
struct WindowShown {
    QMainWindow* frame = nullptr;   // frame, caption and menu bar
    QWidget* client = nullptr;      // shows the surface, turns input into messages
    long long lastFlush = -1000;    // when the surface was last shown, ms
    bool flushPending = false;
    long long lastSetCursor = -1000; // when the program last chose a cursor, ms
};

// qtstart.cpp
bool IsOffscreen();                 // the offscreen platform: dialogs never block
long long NowMs();                  // milliseconds since the layer first looked

// window.cpp
QWidget* TopLevelOf(HWND hWnd);     // the Qt window of a HWND, or null

// paint.cpp
void ShowSurface(QWidget* client, const HBITMAP__& surface);   // from its paint event

// cursors.cpp
QCursor CursorFromIcon(HICON icon); // a Qt cursor with the icon's hot spot
QIcon IconFromIcon(HICON icon);

// dialogs.cpp
void GiveKeysBack(HWND owner);      // after a modal dialog, the owner has the keyboard

// menu.cpp
QMenuBar* BuildMenuBar(HMENU menu, HWND owner);  // choosing an item posts WM_COMMAND
