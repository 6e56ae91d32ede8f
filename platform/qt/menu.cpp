// menu.cpp -- menus built from the program's menu templates, shown as a Qt
// menu bar.  Choosing an item posts WM_COMMAND with its id.
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <cstring>

// The table the program handed over at start-up.
static const ResourceEntry* programResources = nullptr;
static int programResourceCount = 0;

void SetProgramResources(const ResourceEntry* table, int count)
{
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
    const MenuTemplateLine* line = res->menu;
    return ReadMenu(line);
}

BOOL DestroyMenu(HMENU hMenu)
{
    if (!hMenu)
        return FALSE;
    for (auto& item : hMenu->items)
        if (item.sub)
            DestroyMenu(item.sub);
    delete hMenu;
    return TRUE;
}

// Finds an item by command id anywhere below `menu`, or by position in it.
static HMENU__::Item* FindItem(HMENU menu, UINT id, UINT flags)
{
    if (!menu)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return id < menu->items.size() ? &menu->items[id] : nullptr;
    for (auto& item : menu->items) {
        if (!item.separator && !item.sub && item.id == id)
            return &item;
        if (item.sub)
            if (auto* found = FindItem(item.sub, id, flags))
                return found;
    }
    return nullptr;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    HMENU__::Item* item = FindItem(hMenu, uIDCheckItem, uCheck & MF_BYPOSITION);
    if (!item)
        return DWORD(-1);
    DWORD previous = item->state & MF_CHECKED;
    item->state = (item->state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    if (item->action) {
        item->action->setCheckable(true);
        item->action->setChecked(uCheck & MF_CHECKED);
    }
    return previous;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    HMENU__::Item* item = FindItem(hMenu, uId, uFlags);
    if (!item)
        return UINT(-1);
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
    HMENU__::Item* item = FindItem(hMenu, uIDItem, flags);
    if (!item)
        return 0;
    int length = int(item->text.size());
    if (lpString && cchMax > 0) {
        int n = std::min(length, cchMax - 1);
        std::memcpy(lpString, item->text.data(), size_t(n));
        lpString[n] = 0;
        return n;
    }
    return length;
}

// The label and the right-aligned shortcut text of an item.  The shortcut
// text is shown only: it is never bound to a key.
static void SetActionText(QAction* action, const std::string& text)
{
    size_t tab = text.find('\t');
    QString label = QString::fromUtf8(text.substr(0, tab).c_str());
    if (tab != std::string::npos)
        label += QLatin1Char('\t') + QString::fromUtf8(text.substr(tab + 1).c_str());
    action->setText(label);
}

static void FillMenu(QMenu* qmenu, HMENU menu, HWND owner)
{
    for (auto& item : menu->items) {
        if (item.separator) {
            item.action = qmenu->addSeparator();
        } else if (item.sub) {
            QMenu* sub = qmenu->addMenu(QString());
            item.action = sub->menuAction();
            SetActionText(item.action, item.text);
            FillMenu(sub, item.sub, owner);
        } else {
            QAction* action = qmenu->addAction(QString());
            SetActionText(action, item.text);
            UINT id = item.id;
            QObject::connect(action, &QAction::triggered, [owner, id] {
                PostWindowMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
            });
            item.action = action;
        }
        if (item.state & MF_CHECKED) {
            item.action->setCheckable(true);
            item.action->setChecked(true);
        }
        if (item.state & MF_GRAYED)
            item.action->setEnabled(false);
    }
}

// Once a menu has closed (chosen from, or left with Escape) and no other
// menu opened in its place, the window's client area has the keyboard
// again, so the editor's keys act at once.  Qt would keep the keys in the
// menu bar, without a highlight, until a second Escape.
static void KeysBackFromMenu(QMenuBar* bar, HWND owner)
{
    QTimer::singleShot(0, bar, [owner] {
        if (QApplication::activePopupWidget() || !Alive(owner) || !owner->client)
            return;
        owner->client->setFocus(Qt::PopupFocusReason);
    });
}

QMenuBar* BuildMenuBar(HMENU menu, HWND owner)
{
    EnsureQtApp();
    auto* bar = new QMenuBar;
    for (auto& item : menu->items) {
        if (item.sub) {
            QMenu* qmenu = bar->addMenu(QString::fromUtf8(item.text.c_str()));
            item.action = qmenu->menuAction();
            // The items are made when the menu first opens: a window's first
            // frame shows only the titles.
            HMENU sub = item.sub;
            QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, sub, owner] {
                if (qmenu->isEmpty())
                    FillMenu(qmenu, sub, owner);
            });
            QObject::connect(qmenu, &QMenu::aboutToHide, bar, [bar, owner] { KeysBackFromMenu(bar, owner); });
        } else if (item.separator) {
            item.action = bar->addSeparator();
        } else {
            QAction* action = bar->addAction(QString::fromUtf8(item.text.c_str()));
            UINT id = item.id;
            QObject::connect(action, &QAction::triggered, [owner, id] {
                PostWindowMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
            });
            item.action = action;
        }
    }
    return bar;
}
