// gdi.cpp -- device contexts, bitmaps, brushes and filling rectangles.
//
// A bitmap is a block of 32-bit 0xFFRRGGBB pixels, or, read from a file
// with a palette, one byte a pixel naming a colour of it; a DC is the
// bitmap it draws on.  The raster copies are blits.cpp's, and the pixels'
// storage hugepages.cpp's.
//
// Plain C++ with no Qt: the raster core, which any windowing backend can
// reuse.  Showing a surface and writing pictures live elsewhere.
#include "platform/raster/objects.h"
#include "platform/raster/raster.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

//
// Objects
//

// A black bitmap.  It has no pixels yet, only its one colour (objects.h):
// a new bitmap is most often filled whole before anything else (a back
// buffer) or read into (a picture), and its pixels are made once, by the
// first drawing that needs them, not written black first.
static HBITMAP__* NewBitmap(int width, int height, bool stock)
{
    HBITMAP__* bm = new HBITMAP__;
    bm->kind = GdiKind::Bitmap;
    bm->stock = stock;
    bm->width = width;
    bm->height = height;
    return bm;
}

static HBRUSH__* NewBrush(COLORREF color, bool stock)
{
    HBRUSH__* br = new HBRUSH__;
    br->kind = GdiKind::Brush;
    br->stock = stock;
    br->pixel = PixelFromColorref(color);
    return br;
}

// The bitmap every fresh memory DC starts with: 0 x 0, shared, never deleted.
static HBITMAP__* StockEmptyBitmap()
{
    static HBITMAP__* empty = NewBitmap(0, 0, true);
    return empty;
}

// The bitmap a DC draws on, as it is: it may have no pixels of its own
// (objects.h says when).
HBITMAP__* Target(HDC hdc)
{
    if (!hdc || !hdc->bitmap || hdc->bitmap->width <= 0 || hdc->bitmap->height <= 0)
        return nullptr;
    return hdc->bitmap;
}

HBITMAP__* BitmapOf(HDC hdc)
{
    HBITMAP__* bm = Target(hdc);
    if (bm)
        OwnPixels(bm);
    return bm;
}

HDC CreateWindowDC(HWND hWnd, HBITMAP__* surface, void (*changed)(HWND))
{
    HDC dc = new HDC__;
    dc->bitmap = surface;
    dc->surfaceChanged = changed;
    dc->window = hWnd;
    return dc;
}

HDC CreateCompatibleDC(HDC)
{
    // Every DC here draws 32-bit pixels, so whatever it is compatible with
    // makes no difference.
    HDC dc = new HDC__;
    dc->bitmap = StockEmptyBitmap();
    return dc;
}

static bool BitmapSizeFits(int cx, int cy)
{
    return cx > 0 && cy > 0 && (long long)cx * cy <= MAX_BITMAP_PIXELS;
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy)
{
    if (!BitmapSizeFits(cx, cy))
        return nullptr;
    HBITMAP__* bm = NewBitmap(cx, cy, false);   // black
    // A bitmap as large as a back buffer takes its block at once, though it
    // writes no pixel yet: the block's pages are made only as the pixels
    // are first drawn, and the pictures read meanwhile (a program makes its
    // back buffer before it reads them) are carved from the block's tail
    // rather than taking pages of their own.  Without the block, the
    // pixels are simply taken later.
    try {
        if (TakesHugePages(Area(bm) * sizeof(uint32_t)))
            bm->pixels.reserve(Area(bm));
    } catch (const std::bad_alloc&) {
    }
    return bm;
}

HBITMAP CreateIndexedBitmap(int cx, int cy, std::vector<uint32_t> palette, uint8_t first)
{
    if (!BitmapSizeFits(cx, cy) || palette.empty() || palette.size() > 256)
        return nullptr;
    std::unique_ptr<HBITMAP__> bm(NewBitmap(cx, cy, false));
    bm->indices.assign(Area(bm.get()), first);
    bm->palette = std::move(palette);
    return bm.release();
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    if (!hdc || !h)
        return nullptr;
    GdiObject* obj = static_cast<GdiObject*>(h);
    if (obj->kind != GdiKind::Bitmap || hdc->window)
        return nullptr;   // only memory DCs take bitmaps; brushes are passed to FillRect directly

    HBITMAP__* bm = static_cast<HBITMAP__*>(obj);
    HBITMAP__* old = hdc->bitmap;
    if (bm == old)
        return old;
    if (!bm->stock && bm->selectCount > 0)
        return nullptr;   // a bitmap lives in one DC at a time

    if (old && !old->stock)
        old->selectCount--;
    if (!bm->stock)
        bm->selectCount++;
    hdc->bitmap = bm;
    return old;
}

int GetObjectA(HANDLE h, int c, LPVOID pv)
{
    if (!h)
        return 0;
    GdiObject* obj = static_cast<GdiObject*>(h);
    if (obj->kind != GdiKind::Bitmap)
        return 0;
    if (!pv)
        return int(sizeof(BITMAP));

    const HBITMAP__* bm = static_cast<const HBITMAP__*>(obj);
    BITMAP info = {};
    info.bmType = 0;         // always 0 for a bitmap
    info.bmWidth = bm->width;
    info.bmHeight = bm->height;
    info.bmWidthBytes = bm->width * 4;
    info.bmPlanes = 1;
    info.bmBitsPixel = 32;
    info.bmBits = nullptr;   // like a device-dependent bitmap: the bits are not handed out
    // A short buffer gets the leading fields, as a 32-bit caller's 24-byte
    // record does.
    int n = std::clamp(c, 0, int(sizeof(BITMAP)));
    std::memcpy(pv, &info, size_t(n));
    return n;
}

BOOL DeleteObject(HGDIOBJ ho)
{
    if (!ho)
        return FALSE;
    GdiObject* obj = static_cast<GdiObject*>(ho);
    if (obj->stock)
        return TRUE;
    if (obj->kind == GdiKind::Bitmap) {
        HBITMAP__* bm = static_cast<HBITMAP__*>(obj);
        if (bm->selectCount > 0)
            return FALSE;
        BeforeDrawing(bm, true);   // a window showing it keeps the picture
        delete bm;
    } else {
        delete static_cast<HBRUSH__*>(obj);
    }
    return TRUE;
}

BOOL DeleteDC(HDC hdc)
{
    if (!hdc)
        return FALSE;
    // The bitmap still selected is freed from the DC, not deleted; a window
    // DC never counted its surface.
    if (!hdc->window && hdc->bitmap && !hdc->bitmap->stock)
        hdc->bitmap->selectCount--;
    delete hdc;
    return TRUE;
}

//
// Brushes
//

HGDIOBJ GetStockObject(int i)
{
    static HBRUSH__* const brushes[] = {
        NewBrush(RGB(255, 255, 255), true),   // WHITE_BRUSH
        NewBrush(RGB(192, 192, 192), true),   // LTGRAY_BRUSH
        NewBrush(RGB(128, 128, 128), true),   // GRAY_BRUSH
        NewBrush(RGB(64, 64, 64), true),      // DKGRAY_BRUSH
        NewBrush(RGB(0, 0, 0), true),         // BLACK_BRUSH
    };
    if (i < WHITE_BRUSH || i > BLACK_BRUSH)
        return nullptr;
    return brushes[i];
}

// The system colours, indexed by COLOR_*: the default Windows scheme.
static const COLORREF SystemColors[] = {
    RGB(200, 200, 200),   // 0 COLOR_SCROLLBAR
    RGB(0, 0, 0),         // 1 COLOR_BACKGROUND
    RGB(153, 180, 209),   // 2 COLOR_ACTIVECAPTION
    RGB(191, 205, 219),   // 3 COLOR_INACTIVECAPTION
    RGB(240, 240, 240),   // 4 COLOR_MENU
    RGB(255, 255, 255),   // 5 COLOR_WINDOW
    RGB(100, 100, 100),   // 6 COLOR_WINDOWFRAME
    RGB(0, 0, 0),         // 7 COLOR_MENUTEXT
    RGB(0, 0, 0),         // 8 COLOR_WINDOWTEXT
    RGB(0, 0, 0),         // 9 COLOR_CAPTIONTEXT
    RGB(180, 180, 180),   // 10 COLOR_ACTIVEBORDER
    RGB(244, 247, 252),   // 11 COLOR_INACTIVEBORDER
    RGB(171, 171, 171),   // 12 COLOR_APPWORKSPACE
    RGB(0, 120, 215),     // 13 COLOR_HIGHLIGHT
    RGB(255, 255, 255),   // 14 COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),   // 15 COLOR_BTNFACE
    RGB(160, 160, 160),   // 16 COLOR_BTNSHADOW
    RGB(109, 109, 109),   // 17 COLOR_GRAYTEXT
    RGB(0, 0, 0),         // 18 COLOR_BTNTEXT
};
constexpr int SystemColorCount = int(sizeof(SystemColors) / sizeof(SystemColors[0]));

HBRUSH GetSysColorBrush(int nIndex)
{
    static HBRUSH__* brushes[SystemColorCount] = {};
    if (nIndex < 0 || nIndex >= SystemColorCount)
        return nullptr;
    if (!brushes[nIndex])
        brushes[nIndex] = NewBrush(SystemColors[nIndex], true);
    return brushes[nIndex];
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return NewBrush(color, false);
}

// A brush argument may also be a system colour index + 1, as in
// (HBRUSH)(COLOR_WINDOW + 1): no real object lives at such a small address.
static const HBRUSH__* BrushFromArgument(HBRUSH hbr)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hbr);
    if (value == 0)
        return nullptr;
    if (value <= uintptr_t(SystemColorCount))
        return GetSysColorBrush(int(value) - 1);
    if (value < 0x10000)
        return nullptr;
    return hbr;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    HBITMAP__* bm = Target(hDC);
    const HBRUSH__* brush = BrushFromArgument(hbr);
    if (!hDC || !lprc || !brush)
        return 0;
    if (!bm)
        return 1;

    int left = std::max<LONG>(lprc->left, 0);
    int top = std::max<LONG>(lprc->top, 0);
    int right = std::min<LONG>(lprc->right, bm->width);
    int bottom = std::min<LONG>(lprc->bottom, bm->height);
    if (left >= right || top >= bottom)
        return 1;

    const uint32_t pixel = brush->pixel;
    BeforeDrawing(bm, left == 0 && top == 0 && right == bm->width && bottom == bm->height);
    if (bm->pixels.size() != Area(bm)) {
        // All of it, with no pixels at hand: one colour needs none.  A
        // block of the bitmap's own size stays for its pixels, unwritten
        // (CreateCompatibleBitmap); any other goes.
        if (bm->pixels.capacity() != Area(bm))
            PixelVector().swap(bm->pixels);
        bm->pixels.clear();
        bm->fill = pixel;
    } else {
        for (int y = top; y < bottom; y++) {
            uint32_t* row = bm->pixels.data() + size_t(y) * bm->width;
            std::fill(row + left, row + right, pixel);
        }
    }
    if (hDC->window && hDC->surfaceChanged)
        hDC->surfaceChanged(hDC->window);
    return 1;
}
