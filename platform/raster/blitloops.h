// blitloops.h -- the masked blit's inner loops (blits.cpp).  Private to
// platform/raster/ and its tests.
//
// Each loop runs over a whole clipped rectangle of w x h pixels, so that a
// tile of 32 rows costs one call, not one a row: the program draws
// thousands of small tiles a frame.  Every source and the destination give
// their first pixel and the step from one row to the next (the bitmap's
// width).  The loops are plain, with no aliasing between the rows, so that
// the compiler makes vector code of them.
//
// A rectangle's columns are swept in two parts: as many whole groups of 32
// as it holds, then the few left over, if any.  A loop whose count is a
// known multiple of every vector step (32 is the widest any unit takes
// here) has no leftover pixels to finish after its vector steps, so a row
// of a 32-pixel tile runs its vector steps and nothing else: 3 to 5 % of
// a tile's time, measured in the DrawTile benchmark.
//
// They are always inlined, so that each caller builds them for its own
// vector unit: blits.cpp for the widest the machine has (vectorunit.h), and
// the tests for each unit in turn, to check every version of them.
#pragma once

#include <cstddef>
#include <cstdint>

#define BLIT_LOOP __attribute__((always_inline)) inline

// The columns of a row in whole groups of 32 (WholeColumns), and those left.
BLIT_LOOP int WholeColumns(int w)
{
    return w & ~31;
}

// The mask's pass and the image's in one sweep: d = (d AND m) OR s, all
// three 32-bit pixels.
BLIT_LOOP void MaskColumns(uint32_t* __restrict d, size_t dStep, const uint32_t* __restrict m, size_t mStep,
                           const uint32_t* __restrict s, size_t sStep, int w, int h)
{
    for (int y = 0; y < h; y++, d += dStep, m += mStep, s += sStep)
        for (int x = 0; x < w; x++)
            d[x] = (d[x] & m[x]) | s[x];
}
BLIT_LOOP void MaskLoop(uint32_t* d, size_t dStep, const uint32_t* m, size_t mStep, const uint32_t* s,
                        size_t sStep, int w, int h)
{
    const int whole = WholeColumns(w);
    MaskColumns(d, dStep, m, mStep, s, sStep, whole, h);
    if (whole < w)
        MaskColumns(d + whole, dStep, m + whole, mStep, s + whole, sStep, w - whole, h);
}

// The same from a mask of at most two colours kept as indices (objects.h),
// read as signed bytes: 0x00 for `zero` and 0xFF (-1) for `one`.  Each
// widens in registers to a word of all clear or all set bits, and set bits
// turn every bit where the two colours differ.  So no row of the mask is
// ever expanded into memory.
BLIT_LOOP void TwoColourMaskColumns(uint32_t* __restrict d, size_t dStep, const int8_t* __restrict m,
                                    size_t mStep, uint32_t zero, uint32_t one, const uint32_t* __restrict s,
                                    size_t sStep, int w, int h)
{
    const uint32_t differ = zero ^ one;
    for (int y = 0; y < h; y++, d += dStep, m += mStep, s += sStep)
        for (int x = 0; x < w; x++)
            d[x] = (d[x] & (zero ^ (differ & uint32_t(m[x])))) | s[x];
}
BLIT_LOOP void TwoColourMaskLoop(uint32_t* d, size_t dStep, const int8_t* m, size_t mStep, uint32_t zero,
                                 uint32_t one, const uint32_t* s, size_t sStep, int w, int h)
{
    const int whole = WholeColumns(w);
    TwoColourMaskColumns(d, dStep, m, mStep, zero, one, s, sStep, whole, h);
    if (whole < w)
        TwoColourMaskColumns(d + whole, dStep, m + whole, mStep, zero, one, s + whole, sStep, w - whole, h);
}

// The same from a mask of black (0x00) and white (0xFF), as every mask the
// program ships is: black clears a pixel and white keeps it, so the index
// widened is the mask itself, and a tile takes about a tenth less time
// than with the two-colour loop's AND and XOR more.  The pixels are the
// same: black's top byte (0xFF000000) is no concern, as the image's pixel
// ORed in has its own top byte set (objects.h).
BLIT_LOOP void BlackWhiteMaskColumns(uint32_t* __restrict d, size_t dStep, const int8_t* __restrict m,
                                     size_t mStep, const uint32_t* __restrict s, size_t sStep, int w, int h)
{
    for (int y = 0; y < h; y++, d += dStep, m += mStep, s += sStep)
        for (int x = 0; x < w; x++)
            d[x] = (d[x] & uint32_t(m[x])) | s[x];
}
BLIT_LOOP void BlackWhiteMaskLoop(uint32_t* d, size_t dStep, const int8_t* m, size_t mStep, const uint32_t* s,
                                  size_t sStep, int w, int h)
{
    const int whole = WholeColumns(w);
    BlackWhiteMaskColumns(d, dStep, m, mStep, s, sStep, whole, h);
    if (whole < w)
        BlackWhiteMaskColumns(d + whole, dStep, m + whole, mStep, s + whole, sStep, w - whole, h);
}

// The same with an image of more colours kept as indices (the canvas
// picture): each of its pixels is looked up in its palette.  The compiler
// makes no vector gathers of the lookups, so groups of 32 columns would
// gain nothing here.
BLIT_LOOP void BlackWhitePaletteLoop(uint32_t* __restrict d, size_t dStep, const int8_t* __restrict m, size_t mStep,
                                     const uint8_t* __restrict s, size_t sStep, const uint32_t* __restrict palette,
                                     int w, int h)
{
    for (int y = 0; y < h; y++, d += dStep, m += mStep, s += sStep)
        for (int x = 0; x < w; x++)
            d[x] = (d[x] & uint32_t(m[x])) | palette[s[x]];
}

#undef BLIT_LOOP
