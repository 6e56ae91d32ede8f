// paint.cpp -- a window's client surface and the paint cycle, as both
// window backends keep them; each shows the surface its own way
// (SurfaceChanged, PaintEnded).
//
// Every window draws on a surface of its own (a bitmap of the raster core).
// Until something draws on it other than by copying a whole frame, the
// surface holds no pixels: it is one colour, or stands for the frame copied
// last (objects.h), so that the picture is not held over and over.
#include "platform/windowing/windows.h"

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
    if (!Alive(hWnd))
        return FALSE;
    PaintEnded(hWnd);
    return TRUE;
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
