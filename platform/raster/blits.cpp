// blits.cpp -- the raster copies, and the pixels of a bitmap made when a
// drawing first needs them.
//
// Every blit clips its rectangle once, at entry, against both the
// destination and the source image, so the row loops below never test a
// coordinate and never touch a pixel outside either image.
//
// Plain C++ with no Qt, like the rest of the raster core.
#include "platform/codecs/vectorunit.h"
#include "platform/raster/blitloops.h"
#include "platform/raster/objects.h"
#include "platform/raster/raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

// One row of a bitmap of at most two colours as pixels (every index 0x00
// or 0xFF, objects.h).  Branch-free, so that it is vector code: an index
// read as a signed byte widens to a word of all clear or all set bits, and
// set bits turn every bit where the colours differ.
WIDEST_VECTOR_UNIT static void ExpandTwoColourRow(uint32_t* __restrict out, const int8_t* __restrict index,
                                                  uint32_t zero, uint32_t one, int n)
{
    const uint32_t differ = zero ^ one;
    for (int i = 0; i < n; i++)
        out[i] = zero ^ (differ & uint32_t(index[i]));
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
            ExpandTwoColourRow(out, reinterpret_cast<const int8_t*>(index), zero, one, n);
        else
            ExpandPaletteRow(out, index, palette, n);
    }
};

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

// Whether `bm` has its own width * height pixels already, so that
// OwnPixels has nothing to do: the case of every blit after a bitmap's
// first.  Tested inline, so that each of the thousands of tiles a frame
// draws makes no call for it.
static bool HasOwnPixels(const HBITMAP__* bm)
{
    return !bm->shows && bm->pixels.size() == Area(bm);
}

// Before anything draws on `bm`.  A window showing it keeps the picture as
// it was: it takes the pixels themselves when `whole` (every pixel is about
// to be overwritten, or the bitmap deleted), handing back its spare; a copy
// otherwise.  Then `bm` gets pixels of its own, unless `whole`: a whole
// fill needs none (FillRect), and an indexed one just drops its indices.
void BeforeDrawing(HBITMAP__* bm, bool whole)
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
    } else if (!HasOwnPixels(bm)) {
        OwnPixels(bm);
    }
}

// Before a blit reads `bm`: an indexed bitmap is read as it is, a row at a
// time (SourceRows); any other gets pixels of its own.  Every blit makes its
// destination ready first, so an indexed bitmap blitted onto itself has its
// pixels by the time it is read.
static void BeforeReading(HBITMAP__* bm)
{
    if (!IsIndexed(bm) && !HasOwnPixels(bm))
        OwnPixels(bm);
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
// The masked blit's loops (blitloops.h), a rectangle a call.
WIDEST_VECTOR_UNIT static void MaskRows(uint32_t* d, size_t dStep, const uint32_t* m, size_t mStep,
                                        const uint32_t* s, size_t sStep, int w, int h)
{
    MaskLoop(d, dStep, m, mStep, s, sStep, w, h);
}
WIDEST_VECTOR_UNIT static void TwoColourMaskRows(uint32_t* d, size_t dStep, const int8_t* m, size_t mStep,
                                                 uint32_t zero, uint32_t one, const uint32_t* s, size_t sStep,
                                                 int w, int h)
{
    TwoColourMaskLoop(d, dStep, m, mStep, zero, one, s, sStep, w, h);
}
WIDEST_VECTOR_UNIT static void BlackWhitePaletteRows(uint32_t* d, size_t dStep, const int8_t* m, size_t mStep,
                                                     const uint8_t* s, size_t sStep, const uint32_t* palette,
                                                     int w, int h)
{
    BlackWhitePaletteLoop(d, dStep, m, mStep, s, sStep, palette, w, h);
}
WIDEST_VECTOR_UNIT static void BlackWhiteMaskRows(uint32_t* d, size_t dStep, const int8_t* m, size_t mStep,
                                                  const uint32_t* s, size_t sStep, int w, int h)
{
    BlackWhiteMaskLoop(d, dStep, m, mStep, s, sStep, w, h);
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

// Where a clipped rectangle starts in its source's pixels or indices.
static size_t SourceOffset(const HBITMAP__* src, const BlitRect& r)
{
    return size_t(r.sy) * size_t(src->width) + size_t(r.sx);
}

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

// Whether an indexed bitmap is a mask of black (index 0x00) and white
// (0xFF), as every mask the program ships is (images.cpp orders its colours
// so).
static bool IsBlackAndWhite(const HBITMAP__* bm)
{
    const std::vector<uint32_t>& colours = bm->palette;   // empty unless indexed
    return colours.size() == 2 && colours[0] == OPAQUE_BITS && colours[1] == 0xFFFFFFFFu;
}

// The mask's pass and the image's in one sweep, over a rectangle both
// cover alike.  A 32-bit image through a 32-bit mask or a mask of two
// colours, and an indexed image through a black and white mask (the
// canvas), take one call for the whole rectangle, with no row expanded
// into memory; any other pair has its indexed rows expanded one at a time.
static void MaskedRows(HBITMAP__* dst, const HBITMAP__* mask, const HBITMAP__* image, const BlitRect& r)
{
    uint32_t* d = DestinationRow(dst, r, 0);
    const size_t dStep = size_t(dst->width), mStep = size_t(mask->width), sStep = size_t(image->width);
    const size_t m = SourceOffset(mask, r), s = SourceOffset(image, r);
    if (!IsIndexed(image) && !IsIndexed(mask)) {
        MaskRows(d, dStep, mask->pixels.data() + m, mStep, image->pixels.data() + s, sStep, r.w, r.h);
    } else if (!IsIndexed(image) && mask->palette.size() <= 2) {
        // The indices as signed bytes: 0x00 and 0xFF widen to the words of
        // all clear and all set bits that pick between the two colours.
        const int8_t* bits = reinterpret_cast<const int8_t*>(mask->indices.data()) + m;
        if (IsBlackAndWhite(mask))
            BlackWhiteMaskRows(d, dStep, bits, mStep, image->pixels.data() + s, sStep, r.w, r.h);
        else
            TwoColourMaskRows(d, dStep, bits, mStep, mask->palette[0], mask->palette.back(),
                              image->pixels.data() + s, sStep, r.w, r.h);
    } else if (IsIndexed(image) && image->palette.size() > 2 && IsBlackAndWhite(mask)) {
        BlackWhitePaletteRows(d, dStep, reinterpret_cast<const int8_t*>(mask->indices.data()) + m, mStep,
                              image->indices.data() + s, sStep, image->palette.data(), r.w, r.h);
    } else {
        SourceRows masks(mask, r.sx, r.sy, r.w), images(image, r.sx, r.sy, r.w);
        for (int row = 0; row < r.h; row++)
            MaskRows(DestinationRow(dst, r, row), 0, masks.Row(row), 0, images.Row(row), 0, r.w, 1);
    }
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
        MaskedRows(dst, mask, image, rm);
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
        return ColorrefFromPixel(IndexedPixel(bm, i));
    if (bm->pixels.size() != Area(bm))
        return ColorrefFromPixel(bm->fill);
    return ColorrefFromPixel(bm->pixels[i]);
}
