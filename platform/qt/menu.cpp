// menu.cpp -- the program's menus (platform/windowing/menus.cpp builds
// them from its templates), shown as a Qt menu bar.  Choosing an item posts WM_COMMAND with its id.
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>


// The Qt action an item is shown as, once it is in a menu bar.
static QAction* ActionOf(const HMENU__::Item& item)
{
    return static_cast<QAction*>(item.shown);
}

void ShowMenuItemChecked(HMENU menu, HMENU__::Item* item, bool checked)
{
    (void)menu;
    if (QAction* action = ActionOf(*item)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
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
            item.shown = qmenu->addSeparator();
        } else if (item.sub) {
            QMenu* sub = qmenu->addMenu(QString());
            item.shown = sub->menuAction();
            SetActionText(ActionOf(item), item.text);
            FillMenu(sub, item.sub, owner);
        } else {
            QAction* action = qmenu->addAction(QString());
            SetActionText(action, item.text);
            UINT id = item.id;
            QObject::connect(action, &QAction::triggered, [owner, id] {
                PostWindowMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
            });
            item.shown = action;
        }
        if (item.state & MF_CHECKED) {
            ActionOf(item)->setCheckable(true);
            ActionOf(item)->setChecked(true);
        }
        if (item.state & MF_GRAYED)
            ActionOf(item)->setEnabled(false);
    }
}

// Once a menu has closed (chosen from, or left with Escape) and no other
// menu opened in its place, the window's client area has the keyboard
// again, so the editor's keys act at once.  Qt would keep the keys in the
// menu bar, without a highlight, until a second Escape.
static void KeysBackFromMenu(QMenuBar* bar, HWND owner)
{
    QTimer::singleShot(0, bar, [owner] {
        if (QApplication::activePopupWidget() || !Alive(owner) || !owner->shown->client)
            return;
        owner->shown->client->setFocus(Qt::PopupFocusReason);
    });
}

QMenuBar* BuildMenuBar(HMENU menu, HWND owner)
{
    EnsureQtApp();
    auto* bar = new QMenuBar;
    for (auto& item : menu->items) {
        if (item.sub) {
            QMenu* qmenu = bar->addMenu(QString::fromUtf8(item.text.c_str()));
            item.shown = qmenu->menuAction();
            // The items are made when the menu first opens: a window's first
            // frame shows only the titles.
            HMENU sub = item.sub;
            QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, sub, owner] {
                if (qmenu->isEmpty())
                    FillMenu(qmenu, sub, owner);
            });
            QObject::connect(qmenu, &QMenu::aboutToHide, bar, [bar, owner] { KeysBackFromMenu(bar, owner); });
        } else if (item.separator) {
            item.shown = bar->addSeparator();
        } else {
            QAction* action = bar->addAction(QString::fromUtf8(item.text.c_str()));
            UINT id = item.id;
            QObject::connect(action, &QAction::triggered, [owner, id] {
                PostWindowMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
            });
            item.shown = action;
        }
    }
    return bar;
}
