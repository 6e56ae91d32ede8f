// menu.cpp -- the program's menus (platform/windowing/menus.cpp builds
// them from its templates), shown as the page's HTML menu bar.  Choosing an item posts WM_COMMAND with its id
// (messages.cpp's le_command).
#include "platform/web/webwindow.h"

#include <cstdio>

// Whether `menu` is the bar of the window the page shows, or lies in it.
static bool OnPage(HMENU menu, const HMENU__::Item* item)
{
    HWND shown = PageWindow();
    if (!shown || !shown->menu)
        return false;
    return menu == shown->menu || FindMenuItem(shown->menu, item->id, 0) == item;
}

// The page's menu bar is the only menu shown: the check mark moves there
// when the item is in it.
void ShowMenuItemChecked(HMENU menu, HMENU__::Item* item, bool checked)
{
    if (!item->sub && !item->separator && OnPage(menu, item))
        le_page_check_item(int(item->id), checked ? 1 : 0);
}

//
// The menu as the page builds it: JSON, an array of items, each
// {"text": ..., "items": [...]} for a popup, {"separator": 1}, or
// {"text": ..., "id": N} for a command; "checked" and "grayed" when set.
// The text keeps "&" before the mnemonic and "\t" before the shortcut text.
//

static void AppendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

static void AppendItems(std::string& out, HMENU menu)
{
    out += '[';
    bool first = true;
    for (const auto& item : menu->items) {
        if (!first)
            out += ',';
        first = false;
        if (item.separator) {
            out += "{\"separator\":1}";
            continue;
        }
        out += "{\"text\":";
        AppendJsonString(out, item.text);
        if (item.sub) {
            out += ",\"items\":";
            AppendItems(out, item.sub);
        } else {
            out += ",\"id\":" + std::to_string(item.id);
        }
        if (item.state & MF_CHECKED)
            out += ",\"checked\":1";
        if (item.state & MF_GRAYED)
            out += ",\"grayed\":1";
        out += '}';
    }
    out += ']';
}

std::string MenuBarText(HMENU menu)
{
    std::string out;
    AppendItems(out, menu);
    return out;
}
