// objects.h -- what the handles of win32.h point at.  Private to platform/;
// free of Qt so that the drawing code stays plain C++.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels are 32-bit 0xFFRRGGBB words, the layout of QImage::Format_RGB32.
// The top byte is always 0xFF; the raster operations keep it so, because
// AND and OR of two 0xFF bytes give 0xFF.
constexpr uint32_t OPAQUE_BITS = 0xFF000000u;
inline uint32_t PixelFromColorref(COLORREF c) {
    return OPAQUE_BITS | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF ColorrefFromPixel(uint32_t p) {
    return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
}

enum class GdiKind { Bitmap, Brush };

struct GdiObject {
    GdiKind kind;
    bool stock;        // stock objects are never deleted
};

// The largest bitmap the layer makes or decodes: 64 M pixels (256 MB).
// Anything bigger is a corrupt header or a mistake, not a picture.
constexpr long long MAX_BITMAP_PIXELS = 64ll * 1024 * 1024;

// Storage for pixels (hugepages.cpp).  A block of 256 KB or more (a window
// surface, a back buffer, a large picture) comes straight from the system
// and goes back to it when freed; every whole 2 MB of a block that large
// may be one huge page (one fault where 4 KB pages cost 512).  A block is
// rounded up to whole huge pages only when that holds at most a quarter
// more than its pixels use.  Smaller blocks come from the ordinary heap.
void* AllocatePixels(size_t bytes);
void FreePixels(void* block, size_t bytes);

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreePixels(p, n * sizeof(T)); }
    template <class U> bool operator==(const PixelAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const PixelAllocator<U>&) const { return false; }
};
using PixelVector = std::vector<uint32_t, PixelAllocator<uint32_t>>;
using IndexVector = std::vector<uint8_t, PixelAllocator<uint8_t>>;

struct HBITMAP__ : GdiObject {
    int width = 0;
    int height = 0;
    PixelVector pixels;             // width * height, rows top to bottom
    int selectCount = 0;            // memory DCs it is selected into; DeleteObject refuses while > 0

    // A window's surface need not hold its picture itself: the program
    // draws each frame into a back buffer and copies all of it onto the
    // window, so a surface that copied it too would hold the same picture a
    // third time (Qt keeps one more).  Such a surface has no pixels of its
    // own and is either one colour (`fill`) or stands for the bitmap it
    // `shows`, which points back through `shownBy`; it may keep its old
    // pixels as a spare meanwhile, so that going back and forth takes no
    // new memory.  A shown bitmap hands its picture to the surface before
    // it changes or goes away: when it is filled whole, the surface takes
    // its very pixels and it is left one colour with none, like a surface.
    //
    // A picture read from a BMP file with a palette (1, 4 or 8 bits a
    // pixel: a mask, or a picture of few colours such as the map area's)
    // has no pixels either: it keeps one byte a pixel, the index of its
    // colour in its `palette`: a quarter of the memory, so that even a
    // picture as large as the map area's may fit in the tail of the back
    // buffer's huge page (AllocatePixels) and take no new memory at all.
    // The blits and GetPixel read it as it is; anything else that draws on
    // it or reads it first makes its pixels and drops the indices, so a
    // bitmap is indexed only until it is first changed.  A picture of two
    // colours or one (every mask) keeps each index as a byte of all clear
    // or all set bits, 0x00 for palette[0] and 0xFF for palette[1], which
    // a blit widens into a mask of the same bits with no lookup
    // (images.cpp's CompactPalette, blits.cpp).
    //
    // A new bitmap starts as one colour with no pixels too, black, since it
    // is most often filled whole or read into before anything else (a large
    // one has its block taken, unwritten: gdi.cpp's CreateCompatibleBitmap).
    //
    // Pixels are made (blits.cpp's OwnPixels) before anything reads or draws
    // on them any other way; from then on a bitmap has its width * height
    // pixels, until a surface takes them as above.
    uint32_t fill = OPAQUE_BITS;    // every pixel, while there are none and nothing is shown
    HBITMAP__* shows = nullptr;     // the bitmap whose pixels are these
    HBITMAP__* shownBy = nullptr;   // the surface standing for this bitmap
    IndexVector indices;            // width * height while indexed, else none
    std::vector<uint32_t> palette;  // while indexed, the pixel of each index (IndexedPixel)
};

struct HBRUSH__ : GdiObject {
    uint32_t pixel = OPAQUE_BITS;
};

struct HDC__ {
    HBITMAP__* bitmap = nullptr;    // the selected bitmap; null or empty draws nothing
    HWND window = nullptr;          // a window's DC draws onto its client surface
    void (*surfaceChanged)(HWND) = nullptr;   // and tells its window after each drawing
};
// A memory DC starts with a shared stock bitmap of 0 x 0 pixels selected, so
// that SelectObject hands back something that can be selected again.  A
// window DC (CreateWindowDC) draws on a surface the window owns: the DC does
// not count as a selection of it, and SelectObject into it is refused.

// A cursor or icon decoded from a .cur or .ico file (or a stock one).
struct HICON__ {
    int width = 0;
    int height = 0;
    int xHotspot = 0;
    int yHotspot = 0;
    std::vector<uint32_t> argb;     // 0xAARRGGBB, width * height
    bool stock = false;
    int stockId = 0;                // IDI_APPLICATION, ... for stock ones
};

// gdi.cpp: the bitmap a DC draws on, with its pixels at hand (null when
// none, or when it has no pixels).
HBITMAP__* BitmapOf(HDC hdc);
// Whether a bitmap holds palette indices rather than pixels (above).
inline bool IsIndexed(const HBITMAP__* bm)
{
    return !bm->indices.empty();
}
// The pixel `i` of an indexed bitmap, from its palette (every index names
// a colour of it).
inline uint32_t IndexedPixel(const HBITMAP__* bm, size_t i)
{
    const uint8_t index = bm->indices[i];
    if (bm->palette.size() <= 2)
        return index == 0 ? bm->palette[0] : bm->palette.back();
    return bm->palette[index];
}
// blits.cpp: gives a bitmap that has none its own width * height pixels:
// those it shows, its palette's, or its one colour.
void OwnPixels(HBITMAP__* bm);
// gdi.cpp: an indexed bitmap of cx x cy pixels, every index `first`, for
// a reader to fill in with indices into `palette` (1 to 256 pixels); null
// for a size CreateCompatibleBitmap refuses.
HBITMAP CreateIndexedBitmap(int cx, int cy, std::vector<uint32_t> palette, uint8_t first);
// blits.cpp: a surface whose window is gone: it lets go of its pixels and of
// the bitmap it shows.
void ReleaseSurface(HBITMAP__* surface);
// gdi.cpp: a new DC drawing on a window's client surface.
// `changed` is called after every drawing into the surface (paint.cpp's
// SurfaceChanged shows it on screen), so the raster core needs no window code.
HDC CreateWindowDC(HWND hWnd, HBITMAP__* surface, void (*changed)(HWND));
// paint.cpp: the client surface of a window changed; show it on screen.
void SurfaceChanged(HWND hWnd);
