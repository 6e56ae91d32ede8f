// paint.cpp -- showing a window's client surface on screen
// (platform/windowing/paint.cpp keeps the surface and the paint cycle).
//
// Every window draws on a surface of its own (a bitmap of the raster core);
// Qt shows that surface in the client widget, no faster than the display
// refreshes.  Until something draws on it other than by copying a whole
// frame, the surface holds no pixels: it is one colour, or stands for the
// frame copied last (objects.h), so that the picture is not held three
// times over (back buffer, surface, Qt's own).
#include "platform/qt/qtwindow.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

void ShowSurface(QWidget* client, const HBITMAP__& s)
{
    if (s.width <= 0 || s.height <= 0)
        return;
    const PixelVector& pixels = s.shows ? s.shows->pixels : s.pixels;
    QPainter painter(client);
    if (pixels.size() != size_t(s.width) * size_t(s.height)) {
        painter.fillRect(0, 0, s.width, s.height, QColor(QRgb(s.fill)));
        return;
    }
    // The pixels already have QImage's RGB32 layout; wrap them without a copy.
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), s.width, s.height,
                 s.width * 4, QImage::Format_RGB32);
    painter.drawImage(0, 0, image);
}

// Qt shows the surface from the client widget's paint events, which
// SurfaceChanged asks for: nothing is left to do when a paint ends.
void PaintEnded(HWND hWnd)
{
    (void)hWnd;
}

// The surface is shown on screen no faster than the display refreshes, so
// a loop that presents as fast as it can does not flood the display server.
constexpr long long FLUSH_INTERVAL_MS = 16;

void SurfaceChanged(HWND hWnd)
{
    if (!Alive(hWnd) || !hWnd->shown->client)
        return;
    long long now = NowMs();
    if (now - hWnd->shown->lastFlush >= FLUSH_INTERVAL_MS) {
        hWnd->shown->lastFlush = now;
        hWnd->shown->client->update();
        return;
    }
    if (hWnd->shown->flushPending)
        return;
    hWnd->shown->flushPending = true;
    QTimer::singleShot(int(FLUSH_INTERVAL_MS - (now - hWnd->shown->lastFlush)), hWnd->shown->client, [hWnd] {
        hWnd->shown->flushPending = false;
        hWnd->shown->lastFlush = NowMs();
        if (hWnd->alive && hWnd->shown->client)
            hWnd->shown->client->update();
    });
}
