// paint.cpp -- painting and presenting: a window's client surface, the
// paint cycle, and showing the surface on the page's canvas.
//
// Every window draws on a surface of its own (a bitmap of the raster core,
// which may stand for the frame copied last: objects.h).  The canvas shows
// it when a paint that drew on it ends, the moment the program presents a
// frame, and before the program lets the page run, for what was drawn
// outside a paint.
#include "platform/web/webwindow.h"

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

// The canvas takes bytes R, G, B, A; the surface holds 0xFFRRGGBB words,
// whose bytes in memory are B, G, R, A.
static void ToCanvasBytes(const uint32_t* pixels, size_t count, std::vector<uint32_t>& out)
{
    out.resize(count);
    for (size_t i = 0; i < count; i++) {
        const uint32_t p = pixels[i];
        out[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
}

void ShowSurface(HWND hWnd)
{
    if (!Alive(hWnd) || hWnd != PageWindow() || !hWnd->shown->changed)
        return;
    hWnd->shown->changed = false;
    const HBITMAP__& s = hWnd->surface;
    if (s.width <= 0 || s.height <= 0)
        return;
    static std::vector<uint32_t> bytes;
    const size_t count = size_t(s.width) * size_t(s.height);
    const PixelVector& pixels = s.shows ? s.shows->pixels : s.pixels;
    if (pixels.size() == count) {
        ToCanvasBytes(pixels.data(), count, bytes);
    } else {
        const uint32_t one = s.fill;
        ToCanvasBytes(&one, 1, bytes);
        bytes.assign(count, bytes[0]);
    }
    le_page_present(bytes.data(), s.width, s.height);
}

void SurfaceChanged(HWND hWnd)
{
    if (Alive(hWnd))
        hWnd->shown->changed = true;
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
    ShowSurface(hWnd);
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
