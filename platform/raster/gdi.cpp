// gdi.cpp -- device contexts, bitmaps, brushes and the raster copies.
//
// A bitmap is a block of 32-bit 0xFFRRGGBB pixels, or, read from a file
// with a palette, one byte a pixel naming a colour of it; a DC is the
// bitmap it draws on.  Every blit clips its rectangle once, at entry,
// against both the destination and the source image, so the row loops
// below never test a coordinate and never touch a pixel outside either
// image.
//
// Plain C++ with no Qt: the raster core, which any windowing backend can
// reuse.  Showing a surface and writing pictures live elsewhere.
#include "platform/objects.h"
#include "platform/vectorunit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

//
// Objects
//

// Under AddressSanitizer every block comes from the heap, where each access
// is checked against the block's own end.
#if defined(__SANITIZE_ADDRESS__)
#define PIXELS_ON_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXELS_ON_HEAP_ONLY 1
#endif
#endif

#if defined(__linux__) && !defined(PIXELS_ON_HEAP_ONLY)
constexpr size_t PAGE = size_t(4) << 10;
constexpr size_t HUGE_PAGE = size_t(2) << 20;
constexpr size_t HUGE_BLOCK_MIN = size_t(256) << 10;   // below this, the heap

// What a block takes from the system.  Whole 4 KB pages, and whole huge
// pages when that holds at most a quarter more: a back buffer of 784 x 541
// (1.7 MB) then takes one huge page, filled in one fault where 4 KB pages
// cost 425, each several microseconds on a virtual machine.  A block that
// would waste more is not rounded up (a 455 x 255 picture would take 2 MB
// for its 464 KB).
static size_t MappedSize(size_t bytes)
{
    const size_t pages = (bytes + PAGE - 1) & ~(PAGE - 1);
    const size_t huge = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    return huge - pages <= huge / 4 ? huge : pages;
}

// Whether a block is taken as whole huge pages: its pages are then made
// only as it is first written, and the rest of its last one is a tail that
// small pictures are carved from.
static bool TakesHugePages(size_t bytes)
{
    return bytes >= HUGE_BLOCK_MIN && MappedSize(bytes) % HUGE_PAGE == 0;
}

// A block rounded up to whole huge pages has a tail that none of its own
// pixels use: up to a quarter of it (300 KB behind a back buffer).  Small
// pictures (tiles, buttons, their masks) are carved from such tails first,
// in order, so the memory the rounding holds is used, and their pixels are
// written where a huge page is already made.  A tail is not reused piece by
// piece: its huge pages go back to the system once the block and every
// picture carved from it are freed.
struct RoundedBlock {
    char* start;
    size_t size;    // whole huge pages
    size_t used;    // from the start: the block's own pixels, then what was carved
    int live;       // the block itself, and each picture carved from it not yet freed
};
// A plain array, not a vector: pictures held by the program's own globals
// are freed after every destructor of this file has run.  A rounded block
// past the first few is just not carved from.
constexpr int MAX_ROUNDED_BLOCKS = 16;
static RoundedBlock roundedBlocks[MAX_ROUNDED_BLOCKS];
static int roundedCount;

constexpr size_t CARVE_ALIGN = 64;   // a cache line: rows of a picture start aligned

static size_t CarvedSize(size_t bytes)
{
    return (bytes + CARVE_ALIGN - 1) & ~(CARVE_ALIGN - 1);
}

static void* CarveFromTail(size_t bytes)
{
    for (int i = 0; i < roundedCount; i++) {
        RoundedBlock& b = roundedBlocks[i];
        if (b.size - b.used >= CarvedSize(bytes)) {
            char* p = b.start + b.used;
            b.used += CarvedSize(bytes);
            b.live++;
            return p;
        }
    }
    return nullptr;
}

// The rounded block holding `p`, or null.
static RoundedBlock* RoundedBlockOf(const void* p)
{
    const char* c = static_cast<const char*>(p);
    for (int i = 0; i < roundedCount; i++)
        if (c >= roundedBlocks[i].start && c < roundedBlocks[i].start + roundedBlocks[i].size)
            return &roundedBlocks[i];
    return nullptr;
}

void* AllocatePixels(size_t bytes)
{
    if (bytes < HUGE_BLOCK_MIN) {
        if (void* carved = CarveFromTail(bytes))
            return carved;
        return ::operator new(bytes);
    }
    const size_t size = MappedSize(bytes);
    if (size < HUGE_PAGE) {
        // No huge page fits inside: plain pages, straight from the system,
        // so that a freed surface goes back to it at once.  Every pixel is
        // written soon (a picture read, a fill), so the pages are all made
        // in this one call rather than one fault each on first write.
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        return mapped;
    }
    // Map one huge page more than needed, then unmap the ends so that the
    // block starts on a huge-page boundary: every whole 2 MB of it can then
    // be backed by one huge page (one fault instead of 512), and only the
    // tail, in 4 KB pages, is less.
    void* mapped = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1));
    const size_t head = size_t(aligned - start);   // less than a huge page
    if (head > 0)
        munmap(start, head);
    munmap(aligned + size, HUGE_PAGE - head);
    // A request only: where the system keeps no huge pages, 4 KB pages serve.
    madvise(aligned, size, MADV_HUGEPAGE);
    if (size % HUGE_PAGE == 0 && size > CarvedSize(bytes) && roundedCount < MAX_ROUNDED_BLOCKS)
        roundedBlocks[roundedCount++] = {aligned, size, CarvedSize(bytes), 1};
    return aligned;
}

void FreePixels(void* block, size_t bytes)
{
    if (RoundedBlock* b = RoundedBlockOf(block)) {
        if (--b->live == 0) {
            munmap(b->start, b->size);
            *b = roundedBlocks[--roundedCount];
        }
    } else if (bytes < HUGE_BLOCK_MIN) {
        ::operator delete(block);
    } else {
        munmap(block, MappedSize(bytes));
    }
}
#else
static bool TakesHugePages(size_t) { return false; }
void* AllocatePixels(size_t bytes) { return ::operator new(bytes); }
void FreePixels(void* block, size_t) { ::operator delete(block); }
#endif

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

// One row of a bitmap of at most two colours as pixels (every index 0 or
// 1).  Branch-free, so that it is vector code: an index of 1 turns every
// bit where the colours differ.
WIDEST_VECTOR_UNIT static void ExpandTwoColourRow(uint32_t* __restrict out, const uint8_t* __restrict index,
                                                  uint32_t zero, uint32_t one, int n)
{
    const uint32_t differ = zero ^ one;
    for (int i = 0; i < n; i++)
        out[i] = zero ^ (differ & (0u - index[i]));
}

// One row of a bitmap of more colours: a lookup a pixel, about a cycle
// each.  Plain scalar code: the compiler makes no vector gathers of a loop
// indexed by bytes, so versions for wider vector units would be the same.
// Never inlined, so that a blit's row step (SourceRows::Row) stays small
// enough to be inlined itself.
__attribute__((noinline)) static void ExpandPaletteRow(uint32_t* __restrict out, const uint8_t* __restrict index,
                             const uint32_t* __restrict palette, int n)
{
    for (int i = 0; i < n; i++)
        out[i] = palette[index[i]];
}

// What a row expansion needs of an indexed bitmap, taken once: its palette,
// and whether the two-colour loop serves.
struct Expansion {
    const uint32_t* palette = nullptr;
    bool twoColours = true;   // then palette[0] and palette[1] are all there is
    uint32_t zero = 0, one = 0;

    Expansion() = default;
    explicit Expansion(const HBITMAP__* bm)
        : palette(bm->palette.data()), twoColours(bm->palette.size() <= 2),
          zero(bm->palette[0]), one(bm->palette.back()) {}

    void Row(uint32_t* out, const uint8_t* index, int n) const
    {
        if (twoColours)
            ExpandTwoColourRow(out, index, zero, one, n);
        else
            ExpandPaletteRow(out, index, palette, n);
    }
};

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
static HBITMAP__* Target(HDC hdc)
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

static size_t Area(const HBITMAP__* bm)
{
    return size_t(bm->width) * size_t(bm->height);
}

//
// Window surfaces that hold no picture of their own
//
// The program draws a frame into its back buffer and copies all of it onto
// the window; the surface then stands for the back buffer instead of
// copying it.  Every drawing calls BeforeDrawing once at its entry, so the
// row loops stay plain.  An indexed bitmap (objects.h) goes the same way:
// drawing on it makes its pixels first.

static void StopShowing(HBITMAP__* surface)
{
    if (surface->shows) {
        surface->shows->shownBy = nullptr;
        surface->shows = nullptr;
    }
}

static void DropIndices(HBITMAP__* bm)
{
    IndexVector().swap(bm->indices);
    std::vector<uint32_t>().swap(bm->palette);
}

void OwnPixels(HBITMAP__* bm)
{
    if (const HBITMAP__* shown = bm->shows) {
        bm->pixels.assign(shown->pixels.begin(), shown->pixels.end());   // into the spare, if any
        StopShowing(bm);
    } else if (IsIndexed(bm)) {
        bm->pixels.resize(Area(bm));
        const Expansion expand(bm);
        for (int y = 0; y < bm->height; y++) {
            const size_t at = size_t(y) * size_t(bm->width);
            expand.Row(bm->pixels.data() + at, bm->indices.data() + at, bm->width);
        }
        DropIndices(bm);
    } else if (bm->pixels.size() != Area(bm)) {
        bm->pixels.assign(Area(bm), bm->fill);
    }
}

void ReleaseSurface(HBITMAP__* surface)
{
    StopShowing(surface);
    PixelVector().swap(surface->pixels);
    surface->fill = OPAQUE_BITS;
}

// A copy of all of `bm` onto all of a surface of the same size: the
// surface stands for it, and what it held stays as its spare.
static void Show(HBITMAP__* surface, HBITMAP__* bm)
{
    if (surface->shows == bm)
        return;
    if (bm->shownBy)
        OwnPixels(bm->shownBy);   // one surface at a time stands for a bitmap
    StopShowing(surface);
    surface->shows = bm;
    bm->shownBy = surface;
}

// Before anything draws on `bm`.  A window showing it keeps the picture as
// it was: it takes the pixels themselves when `whole` (every pixel is about
// to be overwritten, or the bitmap deleted), handing back its spare; a copy
// otherwise.  Then `bm` gets pixels of its own, unless `whole`: a whole
// fill needs none (FillRect), and an indexed one just drops its indices.
static void BeforeDrawing(HBITMAP__* bm, bool whole)
{
    if (HBITMAP__* surface = bm->shownBy) {
        StopShowing(surface);
        if (whole)
            surface->pixels.swap(bm->pixels);
        else
            surface->pixels.assign(bm->pixels.begin(), bm->pixels.end());
    }
    if (whole) {
        StopShowing(bm);
        DropIndices(bm);
    } else {
        OwnPixels(bm);
    }
}

// Before a blit reads `bm`: an indexed bitmap is read as it is, a row at a
// time (SourceRows); any other gets pixels of its own.  Every blit makes its
// destination ready first, so an indexed bitmap blitted onto itself has its
// pixels by the time it is read.
static void BeforeReading(HBITMAP__* bm)
{
    if (!IsIndexed(bm))
        OwnPixels(bm);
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

//
// Blits
//

// A copy rectangle after clipping: w x h pixels from (sx, sy) in the source
// to (dx, dy) in the destination, all of it inside both images.
struct BlitRect {
    int dx, dy, sx, sy, w, h;
    bool operator==(const BlitRect& o) const {
        return dx == o.dx && dy == o.dy && sx == o.sx && sy == o.sy && w == o.w && h == o.h;
    }
};

// Clips one axis: a run of n pixels from s in a source of length sLen to d
// in a destination of length dLen.  Wide arithmetic, so no argument can
// overflow.
static bool ClipAxis(long long& d, long long& s, long long& n, long long dLen, long long sLen)
{
    if (d < 0) { s -= d; n += d; d = 0; }
    if (s < 0) { d -= s; n += s; s = 0; }
    n = std::min({n, dLen - d, sLen - s});
    return n > 0;
}

static bool ClipBlit(const HBITMAP__* dst, const HBITMAP__* src, int x, int y, int cx, int cy,
                     int x1, int y1, BlitRect& r)
{
    long long dx = x, dy = y, sx = x1, sy = y1, w = cx, h = cy;
    if (w <= 0 || h <= 0)
        return false;
    if (!ClipAxis(dx, sx, w, dst->width, src->width) || !ClipAxis(dy, sy, h, dst->height, src->height))
        return false;
    r = BlitRect{int(dx), int(dy), int(sx), int(sy), int(w), int(h)};
    return true;
}

// The row loops: plain, with no aliasing between the rows, so that the
// compiler turns them into vector code.  The loops that combine pixels are
// built for the widest vector unit the machine has (vectorunit.h); copying
// is memcpy's, which already does the same.
LPCSTR BlitVectorUnit()
{
#ifdef HAS_VECTOR_UNIT_CLONES
    // The same order as the clones: the first the processor has.
    __builtin_cpu_init();
#ifndef LEVELEDIT_BLIT_AT_MOST_AVX2
    if (__builtin_cpu_supports("avx512f"))
        return "avx512f";
#endif
    if (__builtin_cpu_supports("avx2"))
        return "avx2";
#endif
    return "default";
}

static void CopyRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    std::memcpy(d, s, size_t(n) * 4);
}
// AndRow and OrRow have external linkage though nothing outside this file
// calls them.  Their addresses are taken (RowOpOf), and GNU ld 2.40 aborts
// with an internal error in elf_x86_64_relocate_section when a program that
// never blits (levelconvert) drops them with --gc-sections while their debug
// information (-g) still names them: it handles a relocation against a
// *local* IFUNC symbol that then has no PLT entry.  A global IFUNC is
// handled, so only RelWithDebInfo and Debian's -g builds needed this.
WIDEST_VECTOR_UNIT void AndRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    for (int i = 0; i < n; i++)
        d[i] &= s[i];
}
WIDEST_VECTOR_UNIT void OrRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    for (int i = 0; i < n; i++)
        d[i] |= s[i];
}
WIDEST_VECTOR_UNIT static void MaskRow(uint32_t* __restrict d, const uint32_t* __restrict m, const uint32_t* __restrict s, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = (d[i] & m[i]) | s[i];
}

typedef void (*RowOp)(uint32_t* __restrict, const uint32_t* __restrict, int);

static RowOp RowOpOf(DWORD rop)
{
    switch (rop) {
    case SRCCOPY: return CopyRow;
    case SRCAND: return AndRow;
    case SRCPAINT: return OrRow;
    default: return nullptr;
    }
}

// The rows of a blit's source rectangle, `w` pixels from (x, y) down: the
// bitmap's own pixels, or an indexed bitmap's indices expanded one row at a
// time into a buffer made once for the blit.  Everything it needs is
// taken at the start, so that a row of 32-bit pixels costs no more than a
// pointer step (the tile blits run a few dozen rows a call).
class SourceRows {
public:
    SourceRows(const HBITMAP__* src, int x, int y, int w) : stride_(size_t(src->width)), w_(w)
    {
        const size_t at = size_t(y) * stride_ + size_t(x);
        if (IsIndexed(src)) {
            indices_ = src->indices.data() + at;
            expand_ = Expansion(src);
            buffer_.resize(size_t(w));
        } else {
            pixels_ = src->pixels.data() + at;
        }
    }
    // Inlined whole into the blit loops, as the two-colour expansion was
    // before there were palettes: out of line, a call a row took 5 to 8 %
    // of a frame of tiles (the compiler splits it off otherwise).
    __attribute__((always_inline)) const uint32_t* Row(int row)
    {
        if (pixels_)
            return pixels_ + size_t(row) * stride_;
        expand_.Row(buffer_.data(), indices_ + size_t(row) * stride_, w_);
        return buffer_.data();
    }

private:
    const uint32_t* pixels_ = nullptr;
    const uint8_t* indices_ = nullptr;
    size_t stride_;
    int w_;
    Expansion expand_;
    std::vector<uint32_t> buffer_;
};

// The destination row `row` of a clipped rectangle.
static uint32_t* DestinationRow(HBITMAP__* dst, const BlitRect& r, int row)
{
    return dst->pixels.data() + size_t(r.dy + row) * dst->width + r.dx;
}

// Applies one raster operation over a clipped rectangle.
static void BlitRows(HBITMAP__* dst, const HBITMAP__* src, const BlitRect& r, RowOp op)
{
    if (IsIndexed(src)) {   // so not `dst`, which was made ready to draw on first
        SourceRows rows(src, r.sx, r.sy, r.w);
        for (int row = 0; row < r.h; row++)
            op(DestinationRow(dst, r, row), rows.Row(row), r.w);
        return;
    }
    const uint32_t* srcPixels = src->pixels.data();
    int srcStride = src->width;
    int sx = r.sx, sy = r.sy;

    // A bitmap blitted onto itself: take the source rectangle aside first,
    // so that the result is as if every source pixel were read before any
    // destination pixel is written.
    std::vector<uint32_t> copy;
    if (src == dst) {
        copy.resize(size_t(r.w) * r.h);
        for (int row = 0; row < r.h; row++)
            std::memcpy(copy.data() + size_t(row) * r.w, srcPixels + size_t(r.sy + row) * srcStride + r.sx,
                        size_t(r.w) * 4);
        srcPixels = copy.data();
        srcStride = r.w;
        sx = sy = 0;
    }

    for (int row = 0; row < r.h; row++) {
        uint32_t* d = DestinationRow(dst, r, row);
        const uint32_t* s = srcPixels + size_t(sy + row) * srcStride + sx;
        op(d, s, r.w);
    }
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    HBITMAP__* dst = Target(hdc);
    HBITMAP__* src = Target(hdcSrc);
    RowOp op = RowOpOf(rop);
    if (!hdc || !hdcSrc || !op)
        return FALSE;

    BlitRect r;
    if (!dst || !src || !ClipBlit(dst, src, x, y, cx, cy, x1, y1, r))
        return TRUE;   // nothing lies inside both images
    // A whole frame copied onto a window: the window shows the frame's own
    // pixels rather than a copy of them.
    const bool wholeFrame = hdc->window && !hdcSrc->window && rop == SRCCOPY
        && r == BlitRect{0, 0, 0, 0, dst->width, dst->height}
        && src->width == dst->width && src->height == dst->height && src->pixels.size() == Area(src);
    if (wholeFrame) {
        Show(dst, src);
    } else {
        BeforeDrawing(dst, false);
        BeforeReading(src);
        BlitRows(dst, src, r, op);
    }
    if (hdc->window && hdc->surfaceChanged)
        hdc->surfaceChanged(hdc->window);
    return TRUE;
}

BOOL MaskedBitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcMask, HDC hdcImage, int x1, int y1)
{
    HBITMAP__* dst = Target(hdc);
    if (!dst)
        return hdc ? TRUE : FALSE;
    HBITMAP__* mask = Target(hdcMask);
    HBITMAP__* image = Target(hdcImage);

    BlitRect rm, ri;
    bool maskPass = mask && ClipBlit(dst, mask, x, y, cx, cy, x1, y1, rm);
    bool imagePass = image && ClipBlit(dst, image, x, y, cx, cy, x1, y1, ri);
    if (!maskPass && !imagePass)
        return TRUE;
    BeforeDrawing(dst, false);
    if (maskPass)
        BeforeReading(mask);
    if (imagePass)
        BeforeReading(image);

    if (maskPass && imagePass && rm == ri && mask != dst && image != dst) {
        // Both sources cover the same pixels: AND and OR in one sweep.
        SourceRows masks(mask, rm.sx, rm.sy, rm.w), images(image, ri.sx, ri.sy, ri.w);
        for (int row = 0; row < rm.h; row++)
            MaskRow(DestinationRow(dst, rm, row), masks.Row(row), images.Row(row), rm.w);
    } else {
        if (maskPass)
            BlitRows(dst, mask, rm, AndRow);
        if (imagePass)
            BlitRows(dst, image, ri, OrRow);
    }
    if (hdc->window && hdc->surfaceChanged)
        hdc->surfaceChanged(hdc->window);
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    const HBITMAP__* bm = Target(hdc);
    if (!bm || x < 0 || y < 0 || x >= bm->width || y >= bm->height)
        return CLR_INVALID;
    // Read where the picture is, without making pixels for it.
    const size_t i = size_t(y) * bm->width + x;
    if (bm->shows)
        return ColorrefFromPixel(bm->shows->pixels[i]);
    if (IsIndexed(bm))
        return ColorrefFromPixel(bm->palette[bm->indices[i]]);
    if (bm->pixels.size() != Area(bm))
        return ColorrefFromPixel(bm->fill);
    return ColorrefFromPixel(bm->pixels[i]);
}
