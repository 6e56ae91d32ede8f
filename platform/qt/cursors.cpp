// cursors.cpp -- stock icons, the cursor a window shows, and Qt cursors and
// icons made from the icons the image loader decodes.
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"
#include "platform/testing.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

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

static QImage ImageOf(HICON icon)
{
    return QImage(reinterpret_cast<const uchar*>(icon->argb.data()), icon->width, icon->height,
                  icon->width * 4, QImage::Format_ARGB32).copy();
}

QCursor CursorFromIcon(HICON icon)
{
    if (!icon || icon->stock || icon->argb.empty())
        return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(ImageOf(icon)), icon->xHotspot, icon->yHotspot);
}

QIcon IconFromIcon(HICON icon)
{
    EnsureQtApp();
    // The system's own icon is the window system's default: no icon of
    // ours.  (Qt's style would read one from a PNG file, loading every
    // image-format plugin installed to do so.)
    if (!icon || icon->stock || icon->argb.empty())
        return QIcon();
    return QIcon(QPixmap::fromImage(ImageOf(icon)));
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR previous = currentCursor;
    currentCursor = hCursor;
    long long now = NowMs();
    for (HWND w : AllWindows()) {
        if (!w->alive || !w->shown->client)
            continue;
        w->shown->lastSetCursor = now;
        if (w->shownCursor != hCursor) {
            w->shownCursor = hCursor;
            w->shown->client->setCursor(CursorFromIcon(hCursor));
        }
    }
    return previous;
}

HCURSOR CurrentCursor() { return currentCursor; }
