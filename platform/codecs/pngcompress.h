// pngcompress.h -- a PNG's image data: the rows of a picture, filtered and
// compressed by zlib into one zlib stream.  imagecodec.cpp wraps it in the chunks;
// pngread.cpp reads them back.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

// The eight bytes every PNG begins with, and the largest chunk length PNG
// allows: for the writer's and the reader's.
inline constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
inline constexpr uint32_t MAX_CHUNK = 0x7FFFFFFFu;

// Appends the zlib stream of the picture's filtered rows (8-bit RGB, or
// RGBA with `withAlpha`) to `out`.  Throws std::bad_alloc when memory runs
// out.
void CompressPngRows(const uint32_t* pixels, int width, int height, bool withAlpha, std::string& out);

// The same for a picture of at most 256 colours, as indices into the
// palette it was counted into (pngpalette.h), Depth() bits each.
class PngPalette;
void CompressPngIndexRows(const uint32_t* pixels, int width, int height, const PngPalette& palette,
                          std::string& out);

// The Paeth predictor of the PNG filters, for the writer's and the reader's:
// of the left, upper and upper-left bytes, the one nearest to left + upper -
// upper-left.
inline int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Selects, not branches, so that the row loops stay vector code.
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
