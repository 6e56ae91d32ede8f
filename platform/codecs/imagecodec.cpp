// imagecodec.cpp -- the PNG writer and a 24-bit BMP writer.
//
// The writer takes its image data, filtered and compressed, from
// pngcompress.cpp and wraps it in the chunks.  The reader is pngread.cpp.
#include "platform/codecs/imagecodec.h"

#include "platform/codecs/pngcompress.h"
#include "platform/codecs/pngpalette.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The image data goes in one IDAT chunk, written where it is compressed;
// data longer than a chunk may hold is cut into pieces of a gigabyte.
constexpr size_t IDAT_PIECE = size_t(1) << 30;

void PutBig32(std::string& out, uint32_t v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// The CRC that ends a chunk, of its type and data: from `start` to the end of `out`.
void PutChunkCrc(std::string& out, size_t start)
{
    const Bytef* body = reinterpret_cast<const Bytef*>(out.data() + start);
    PutBig32(out, static_cast<uint32_t>(crc32_z(0, body, out.size() - start)));
}

void PutChunk(std::string& out, const char* type, const char* data, size_t size)
{
    PutBig32(out, uint32_t(size));
    const size_t start = out.size();
    out.append(type, 4);
    out.append(data, size);
    PutChunkCrc(out, start);
}

bool AllOpaque(const uint32_t* pixels, size_t count)
{
    uint32_t alphas = 0xFF000000u;
    for (size_t i = 0; i < count; i++)
        alphas &= pixels[i];
    return alphas == 0xFF000000u;
}

// The palette as PLTE, and as tRNS the alphas of its entries up to the last
// that is not opaque, when there is one.
void PutPalette(std::string& out, const PngPalette& palette)
{
    char rgb[3 * 256], alphas[256];
    int withAlpha = 0;   // entries up to the last that is not opaque
    for (int i = 0; i < palette.Count(); i++) {
        const uint32_t c = palette.Colours()[i];
        rgb[3 * i] = char(c >> 16);
        rgb[3 * i + 1] = char(c >> 8);
        rgb[3 * i + 2] = char(c);
        alphas[i] = char(c >> 24);
        if (c >> 24 != 0xFF)
            withAlpha = i + 1;
    }
    PutChunk(out, "PLTE", rgb, 3 * size_t(palette.Count()));
    if (withAlpha > 0)
        PutChunk(out, "tRNS", alphas, size_t(withAlpha));
}

} // namespace

bool EncodePngPixels(const uint32_t* pixels, int width, int height, bool withAlpha, std::string& out,
                     std::string& why)
{
    out.clear();
    why.clear();
    if (!pixels || width <= 0 || height <= 0) {
        why = "there is no picture to write";
        return false;
    }
    // One row must fit a chunk's worth of bytes, and the whole in memory.
    if (uint64_t(width) * 4 + 1 > MAX_CHUNK || uint64_t(width) * uint64_t(height) > (uint64_t(1) << 32)) {
        why = "the picture is too large for a PNG";
        return false;
    }
    char header[13];
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const unsigned char sizes[8] = {static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
                                    static_cast<unsigned char>(w >> 8),  static_cast<unsigned char>(w),
                                    static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(h >> 16),
                                    static_cast<unsigned char>(h >> 8),  static_cast<unsigned char>(h)};
    std::memcpy(header, sizes, 8);
    // The fewest bytes a pixel that keep every pixel as it is: an index
    // into a palette when there are at most 256 colours, else RGB when
    // every pixel is opaque, else RGBA.
    const size_t count = size_t(width) * size_t(height);
    PngPalette palette;
    const bool indexed = palette.Find(pixels, count, withAlpha);
    const bool rgba = !indexed && withAlpha && !AllOpaque(pixels, count);
    header[8] = char(indexed ? palette.Depth() : 8);   // bits per sample
    header[9] = indexed ? 3 : rgba ? 6 : 2;            // palette, RGBA or RGB
    header[10] = header[11] = header[12] = 0;

    try {
        out.assign(reinterpret_cast<const char*>(pngSignature), 8);
        PutChunk(out, "IHDR", header, sizeof header);
        if (indexed)
            PutPalette(out, palette);
        const size_t idat = out.size();
        out.append("\0\0\0\0IDAT", 8);   // the length is known once the data is written
        if (indexed)
            CompressPngIndexRows(pixels, width, height, palette, out);
        else
            CompressPngRows(pixels, width, height, rgba, out);
        const size_t length = out.size() - idat - 8;
        if (length <= MAX_CHUNK) {
            for (int i = 0; i < 4; i++)
                out[idat + size_t(i)] = char(length >> (24 - 8 * i));
            PutChunkCrc(out, idat + 4);
        } else {
            const std::string data = out.substr(idat + 8);
            out.resize(idat);
            for (size_t at = 0; at < data.size(); at += IDAT_PIECE)
                PutChunk(out, "IDAT", data.data() + at, std::min(IDAT_PIECE, data.size() - at));
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        why = "not enough memory to encode the picture";
        return false;
    }
    PutChunk(out, "IEND", "", 0);
    return true;
}

std::string EncodeBmp24(const uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        width = height = 0;
    const size_t rowSize = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t imageSize = rowSize * size_t(height);
    std::string out(54 + imageSize, '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(&out[0]);
    auto put16 = [&](size_t at, uint32_t v) { p[at] = static_cast<unsigned char>(v); p[at + 1] = static_cast<unsigned char>(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    p[0] = 'B';
    p[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);                     // pixels follow the two headers
    put32(14, 40);                     // BITMAPINFOHEADER
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));       // positive: rows bottom-up
    put16(26, 1);                      // planes
    put16(28, 24);                     // bits per pixel
    put32(34, uint32_t(imageSize));
    put32(38, 2835);                   // 72 dpi, as the program's own art
    put32(42, 2835);
    for (int y = 0; y < height; y++) {
        const uint32_t* source = pixels + size_t(height - 1 - y) * size_t(width);
        unsigned char* row = p + 54 + size_t(y) * rowSize;
        for (int x = 0; x < width; x++) {
            row[3 * x] = static_cast<unsigned char>(source[x]);
            row[3 * x + 1] = static_cast<unsigned char>(source[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(source[x] >> 16);
        }
    }
    return out;
}
