// paint.cpp -- showing a window's client surface on the page's canvas
// (platform/windowing/paint.cpp keeps the surface and the paint cycle).
//
// Every window draws on a surface of its own (a bitmap of the raster core,
// which may stand for the frame copied last: objects.h).  The canvas shows
// it when a paint that drew on it ends, the moment the program presents a
// frame, and before the program lets the page run, for what was drawn
// outside a paint.
#include "platform/web/webwindow.h"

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

// The canvas shows the surface when a paint that drew on it ends.
void PaintEnded(HWND hWnd)
{
    ShowSurface(hWnd);
}
