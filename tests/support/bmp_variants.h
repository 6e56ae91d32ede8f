// bmp_variants.h -- BMP files laid out byte by byte, of the kinds other
// programs write: OS/2 core headers with 3-byte palette entries, info
// headers of 40, 52, 56, 108 and 124 bytes, colour masks, palettes of any
// declared size, and run-length streams written by hand.  Nothing is
// checked or made consistent beyond the file header's offsets, so a file
// may be as odd as a test needs.
//
//   bmpv::Bmp f;
//   f.bits = 16;
//   f.compression = bmpv::BI_BITFIELDS;
//   f.masks = {0xF800, 0x07E0, 0x001F};
//   f.width = 2;
//   f.pixels = bmpv::Row({0xFFFF, 0x07E0}, 2);
//   std::vector<uint8_t> bytes = bmpv::Encode(f);
#pragma once

#include <cstdint>
#include <vector>

namespace bmpv {

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

struct Bmp {
    uint32_t headerSize = 40;        // 12: OS/2 core header; 40, 52, 56, 108, 124: info headers
    int32_t width = 1, height = 1;   // a negative height stores the rows top to bottom
    uint16_t bits = 24;
    uint32_t compression = BI_RGB;   // info headers only
    std::vector<uint32_t> masks;     // red, green, blue (, alpha): inside a header of 52 bytes
                                     // or more, right after a 40-byte one
    uint32_t coloursUsed = 0;        // the palette size an info header declares; 0: as many as the depth indexes
    std::vector<uint32_t> palette;   // 0xRRGGBB, stored in 3 bytes after a core header, in 4 after the others
    std::vector<uint8_t> pixels;     // the pixel data as stored, right after the palette
};

inline void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) b.push_back(uint8_t(v >> (8 * i)));
}

// One row of pixel values of `bytes` bytes each, little-endian, padded to a
// multiple of four bytes.
inline std::vector<uint8_t> Row(const std::vector<uint32_t>& values, int bytes) {
    std::vector<uint8_t> row;
    for (uint32_t v : values) Put(row, v, bytes);
    while (row.size() % 4) row.push_back(0);
    return row;
}

inline std::vector<uint8_t> Encode(const Bmp& f) {
    std::vector<uint8_t> info;
    if (f.headerSize == 12) {
        Put(info, 12, 4);
        Put(info, uint32_t(f.width), 2);
        Put(info, uint32_t(f.height), 2);
        Put(info, 1, 2);
        Put(info, f.bits, 2);
    } else {
        Put(info, f.headerSize, 4);
        Put(info, uint32_t(f.width), 4);
        Put(info, uint32_t(f.height), 4);
        Put(info, 1, 2);
        Put(info, f.bits, 2);
        Put(info, f.compression, 4);
        Put(info, uint32_t(f.pixels.size()), 4);
        Put(info, 2835, 4);
        Put(info, 2835, 4);
        Put(info, f.coloursUsed, 4);
        Put(info, 0, 4);
        for (uint32_t m : f.masks)
            if (f.headerSize == 40 || info.size() + 4 <= f.headerSize) Put(info, m, 4);
        if (info.size() < f.headerSize) info.resize(f.headerSize, 0);
    }
    for (uint32_t p : f.palette) Put(info, p, f.headerSize == 12 ? 3 : 4);   // B, G, R (, 0)

    std::vector<uint8_t> b = {'B', 'M'};
    const uint32_t offBits = 14 + uint32_t(info.size());
    Put(b, offBits + uint32_t(f.pixels.size()), 4);
    Put(b, 0, 4);
    Put(b, offBits, 4);
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), f.pixels.begin(), f.pixels.end());
    return b;
}

}  // namespace bmpv
