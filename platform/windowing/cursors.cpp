// cursors.cpp -- stock icons and the cursor the program chose, as both
// window backends keep them; each shows the cursor its own way
// (ShowCursorChosen).
#include "platform/windowing/windows.h"
#include "platform/testing.h"

#include <map>

static HCURSOR currentCursor = nullptr;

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

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR previous = currentCursor;
    currentCursor = hCursor;
    ShowCursorChosen(hCursor);
    return previous;
}

HCURSOR CurrentCursor() { return currentCursor; }
