// menus.h -- the menu tree both window backends share (platform/qt/,
// platform/web/): LoadMenuA builds it from the program's menu templates,
// and the menu calls read and change it.  How a menu is shown is the
// backend's own.  Private to platform/; plain C++, no Qt, no page.
#pragma once

#include "platform/raster/objects.h"

#include <string>
#include <vector>

// A menu: the tree LoadMenuA builds from a template.  A backend shows it
// when it is given to a window.
struct HMENU__ {
    struct Item {
        UINT id = 0;
        std::string text;          // label, "\t", shortcut text
        UINT state = 0;            // MF_CHECKED, MF_GRAYED
        bool separator = false;
        HMENU__* sub = nullptr;    // a popup's items
        void* shown = nullptr;     // what the backend shows it as, if it keeps one (Qt: its QAction)
    };
    std::vector<Item> items;
};

// The program's menus and dialog boxes, by their MAKEINTRESOURCEA id.
const ResourceEntry* FindProgramResource(LPCSTR name);

// An item by command id anywhere below `menu`, or by position in it
// (MF_BYPOSITION in `flags`); null when there is none.
HMENU__::Item* FindMenuItem(HMENU menu, UINT id, UINT flags);

// The backend's part of CheckMenuItem: the item's state is already set;
// a menu shown shows the new check mark.
void ShowMenuItemChecked(HMENU menu, HMENU__::Item* item, bool checked);
