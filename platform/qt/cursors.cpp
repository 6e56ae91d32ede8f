// cursors.cpp -- the cursor a window shows, and Qt cursors and icons made
// from the icons the image loader decodes (platform/windowing/cursors.cpp
// keeps the stock icons and the cursor chosen).
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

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

// Every window shows the cursor the program chose.
void ShowCursorChosen(HCURSOR hCursor)
{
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
}
