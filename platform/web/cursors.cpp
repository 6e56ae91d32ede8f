// cursors.cpp -- the cursor the canvas shows and the page's icon, made
// from the icons the image loader decodes (platform/windowing/cursors.cpp
// keeps the stock icons and the cursor chosen).
#include "platform/web/webwindow.h"

#include <emscripten.h>

// The icon's 0xAARRGGBB words as the bytes R, G, B, A a canvas takes;
// empty for a stock icon, which the browser's own stands for.
static std::vector<uint32_t> CanvasBytes(HICON icon)
{
    std::vector<uint32_t> bytes;
    if (!icon || icon->stock || icon->argb.empty())
        return bytes;
    bytes.reserve(icon->argb.size());
    for (uint32_t p : icon->argb)
        bytes.push_back((p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16));
    return bytes;
}

void ShowCursorOnPage(HCURSOR cursor)
{
    const std::vector<uint32_t> bytes = CanvasBytes(cursor);
    if (bytes.empty())
        le_page_cursor(nullptr, 0, 0, 0, 0);
    else
        le_page_cursor(bytes.data(), cursor->width, cursor->height, cursor->xHotspot, cursor->yHotspot);
}

void ShowIconOnPage(HICON icon)
{
    const std::vector<uint32_t> bytes = CanvasBytes(icon);
    if (!bytes.empty())
        le_page_icon(bytes.data(), icon->width, icon->height);
}

// The page's window is the only one shown: it takes the cursor.
void ShowCursorChosen(HCURSOR hCursor)
{
    HWND shown = PageWindow();
    if (shown)
        shown->shown->lastSetCursor = emscripten_get_now();
    if (shown && shown->shownCursor != hCursor) {
        shown->shownCursor = hCursor;
        ShowCursorOnPage(hCursor);
    }
}
