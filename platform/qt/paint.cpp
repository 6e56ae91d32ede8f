// paint.cpp -- painting and presenting: a window's client surface, the
// paint cycle, and showing the surface on screen.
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

#include <algorithm>

// Resizes the client surface; what the old surface held stays at the top
// left, and new area is black.
void ResizeSurface(HWND hWnd, int width, int height)
{
    HBITMAP__& s = hWnd->surface;
    if (s.width == width && s.height == height)
        return;
    // One colour stays one colour when the new area is black as well, or
    // there is none; otherwise the pixels are made and cut or grown.
    const bool oneColour = !s.shows && s.pixels.empty();
    if (oneColour && (s.fill == OPAQUE_BITS || (width <= s.width && height <= s.height))) {
        s.width = width;
        s.height = height;
        return;
    }
    OwnPixels(&s);
    PixelVector pixels(size_t(width) * size_t(height), OPAQUE_BITS);
    int w = std::min(width, s.width), h = std::min(height, s.height);
    for (int y = 0; y < h; y++)
        std::copy_n(&s.pixels[size_t(y) * s.width], w, &pixels[size_t(y) * width]);
    s.pixels.swap(pixels);
    s.width = width;
    s.height = height;
}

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

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    (void)lpRect; (void)bErase;
    if (!Alive(hWnd))
        return FALSE;
    hWnd->invalid = true;
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!Alive(hWnd))
        return FALSE;
    if (hWnd->invalid)
        SendWindowMessage(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint)
{
    if (!Alive(hWnd))
        return nullptr;
    hWnd->invalid = false;
    if (lpPaint) {
        *lpPaint = PAINTSTRUCT{};
        lpPaint->hdc = hWnd->dc;
        lpPaint->rcPaint = { 0, 0, hWnd->surface.width, hWnd->surface.height };
    }
    return hWnd->dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    (void)lpPaint;
    return Alive(hWnd) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    if (!Alive(hWnd) || !lpRect)
        return FALSE;
    *lpRect = { 0, 0, hWnd->surface.width, hWnd->surface.height };
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    return Alive(hWnd) ? hWnd->dc : nullptr;
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    return (Alive(hWnd) && hDC == hWnd->dc) ? 1 : 0;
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
