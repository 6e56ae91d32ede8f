// menus.cpp -- the menu tree built from the program's menu templates, and
// the calls that read and change it; the backends show it.
#include "platform/windowing/menus.h"

#include <algorithm>
#include <cstring>

// The table the program handed over at start-up.
static const ResourceEntry* programResources = nullptr;
static int programResourceCount = 0;

void SetProgramResources(const ResourceEntry* table, int count)
{
    // Only the pointer is kept, so the table has to outlive every later lookup.
    programResources = table;
    programResourceCount = count;
}

// The program's menus and dialog boxes are found by their resource id, as
// MAKEINTRESOURCEA gives it.
const ResourceEntry* FindProgramResource(LPCSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    WORD id = WORD(reinterpret_cast<uintptr_t>(name));
    // The first entry with the id wins, whichever kind of resource it holds.
    for (int i = 0; i < programResourceCount; i++)
        if (programResources[i].id == id)
            return &programResources[i];
    return nullptr;
}

// Reads template lines up to the End that closes this level.
static HMENU ReadMenu(const MenuTemplateLine*& line)
{
    HMENU menu = new HMENU__;
    for (; line->kind != MenuLine::End; ++line) {
        HMENU__::Item item;
        item.state = line->flags;
        switch (line->kind) {
        case MenuLine::Separator:
            item.separator = true;
            break;
        case MenuLine::Item:
            item.id = line->id;
            item.text = line->text ? line->text : "";
            break;
        case MenuLine::Popup:
            item.text = line->text ? line->text : "";
            ++line;
            item.sub = ReadMenu(line);
            break;
        case MenuLine::End:
            break;
        }
        menu->items.push_back(item);
    }
    return menu;
}

HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName)
{
    (void)hInstance;
    const ResourceEntry* res = FindProgramResource(lpMenuName);
    if (!res || !res->menu)
        return nullptr;
    // A local pointer, because ReadMenu moves it along; the table entry keeps pointing at the
    // first line.
    const MenuTemplateLine* line = res->menu;
    return ReadMenu(line);
}

BOOL DestroyMenu(HMENU hMenu)
{
    if (!hMenu)
        return FALSE;
    // A menu owns its popups, so the whole tree below it goes too, and handles from GetSubMenu die
    // with it.
    for (auto& item : hMenu->items)
        if (item.sub)
            DestroyMenu(item.sub);
    delete hMenu;
    return TRUE;
}

HMENU__::Item* FindMenuItem(HMENU menu, UINT id, UINT flags)
{
    if (!menu)
        return nullptr;
    // A position counts separators and popups too, and is looked up in this menu alone, never in
    // its popups.
    if (flags & MF_BYPOSITION)
        return id < menu->items.size() ? &menu->items[id] : nullptr;
    for (auto& item : menu->items) {
        // Separators keep id 0 and popups get no id from the template, so both are passed over;
        // otherwise a search for id 0 would stop at them. Popups are searched in place, depth
        // first, so the first match in template order wins.
        if (!item.separator && !item.sub && item.id == id)
            return &item;
        if (item.sub)
            if (auto* found = FindMenuItem(item.sub, id, flags))
                return found;
    }
    return nullptr;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    HMENU__::Item* item = FindMenuItem(hMenu, uIDCheckItem, uCheck & MF_BYPOSITION);
    if (!item)
        return DWORD(-1);
    DWORD previous = item->state & MF_CHECKED;
    // Only the check bit changes; other state such as MF_GRAYED stays as it was.
    item->state = (item->state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    ShowMenuItemChecked(hMenu, item, (uCheck & MF_CHECKED) != 0);
    return previous;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    HMENU__::Item* item = FindMenuItem(hMenu, uId, uFlags);
    if (!item)
        return UINT(-1);
    // A popup's item count sits above the low byte: 3 items and no state flags give 0x300 |
    // MF_POPUP.
    if (item->sub)
        return MF_POPUP | (UINT(item->sub->items.size()) << 8) | item->state;
    return item->state | (item->separator ? MF_SEPARATOR : 0);
}

int GetMenuItemCount(HMENU hMenu)
{
    return hMenu ? int(hMenu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    if (!hMenu || nPos < 0 || size_t(nPos) >= hMenu->items.size())
        return UINT(-1);
    const auto& item = hMenu->items[size_t(nPos)];
    // A popup has no command id and gives -1; a separator gives its 0.
    return item.sub ? UINT(-1) : item.id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    if (!hMenu || nPos < 0 || size_t(nPos) >= hMenu->items.size())
        return nullptr;
    return hMenu->items[size_t(nPos)].sub;
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags)
{
    HMENU__::Item* item = FindMenuItem(hMenu, uIDItem, flags);
    if (!item)
        return 0;
    int length = int(item->text.size());
    if (lpString && cchMax > 0) {
        // One byte is held back for the terminator: a 10-character text with cchMax 5 copies 4 and
        // returns 4. Without a buffer the full length, 10, is returned.
        int n = std::min(length, cchMax - 1);
        std::memcpy(lpString, item->text.data(), size_t(n));
        lpString[n] = 0;
        return n;
    }
    return length;
}
