// qtwindow.h -- windows, menus and the message queue over Qt Widgets.
// Private to platform/.
#pragma once

#include "platform/objects.h"

#include <string>
#include <vector>

class QAction;
class QCursor;
class QIcon;
class QMenuBar;
class QWidget;

// A menu: the tree LoadMenuA builds from a template.  Qt actions are made
// for it when it is given to a window.
struct HMENU__ {
    struct Item {
        UINT id = 0;
        std::string text;          // label, "\t", shortcut text
        UINT state = 0;            // MF_CHECKED, MF_GRAYED
        bool separator = false;
        HMENU__* sub = nullptr;    // a popup's items
        QAction* action = nullptr; // its Qt action once shown in a menu bar
    };
    std::vector<Item> items;
};

// menu.cpp: a Qt menu bar for a menu; choosing an item posts WM_COMMAND.
QMenuBar* BuildMenuBar(HMENU menu, HWND owner);

// window.cpp
void PostWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
QWidget* TopLevelOf(HWND hWnd);     // the Qt window of a HWND, or null
QCursor CursorFromIcon(HICON icon); // a Qt cursor with the icon's hot spot
QIcon IconFromIcon(HICON icon);
bool IsOffscreen();                 // the offscreen platform: dialogs never block
