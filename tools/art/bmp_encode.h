// bmp_encode.h -- the one BMP, ICO and CUR encoder: make_art writes the
// editor's art with it, and the tests build their fixture images with it.
// Pixels are given as 0xRRGGBB words (0xAARRGGBB for icons), rows top to
// bottom.
//
//   std::vector<uint32_t> px = {0xFF0000, 0x00FF00, ...};
//   std::vector<uint8_t> file = bmpw::EncodeBmp(4, 2, px, 8);
//
// Palette depths (1, 4, 8) build their palette from the distinct colours of
// the pixels in order of first appearance, or take the palette they are
// given; more colours than the depth holds is a fault of the caller and
// aborts.  Header only, standard library only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bmpw {

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}

struct BmpOptions {
    bool topDown = false;   // negative height: rows stored top to bottom
    bool rle = false;       // RLE8 for 8-bit, RLE4 for 4-bit
};

// The palette of the pixels, or an abort when it does not fit.
inline std::vector<uint32_t> PaletteOf(const std::vector<uint32_t>& rgb, int bits) {
    std::vector<uint32_t> pal;
    for (uint32_t p : rgb) {
        p &= 0xFFFFFF;
        bool found = false;
        for (uint32_t q : pal) found = found || q == p;
        if (!found) pal.push_back(p);
    }
    if (pal.size() > (size_t(1) << bits)) {
        std::fprintf(stderr, "bmp_encode: %zu colours do not fit %d bits\n", pal.size(), bits);
        std::abort();
    }
    if (pal.empty()) pal.push_back(0);
    return pal;
}

inline int IndexIn(const std::vector<uint32_t>& pal, uint32_t p) {
    p &= 0xFFFFFF;
    for (size_t i = 0; i < pal.size(); i++)
        if (pal[i] == p) return int(i);
    return 0;
}

// One row of pixel data, padded to a multiple of four bytes.
inline std::vector<uint8_t> EncodeRow(const uint32_t* row, int w, int bits, const std::vector<uint32_t>& pal) {
    std::vector<uint8_t> out;
    if (bits <= 8) {
        int perByte = 8 / bits;
        for (int x = 0; x < w; x += perByte) {
            uint8_t byte = 0;
            for (int k = 0; k < perByte; k++) {
                int index = x + k < w ? IndexIn(pal, row[x + k]) : 0;
                byte |= uint8_t(index << (8 - bits * (k + 1)));
            }
            out.push_back(byte);
        }
    } else {
        for (int x = 0; x < w; x++) {
            uint32_t p = row[x];
            uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
            if (bits == 16) {
                Put16(out, uint32_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)));
            } else {
                out.push_back(b);
                out.push_back(g);
                out.push_back(r);
                if (bits == 32) out.push_back(0);
            }
        }
    }
    while (out.size() % 4) out.push_back(0);
    return out;
}

// Run-length encodes one row of palette indices (RLE8, or RLE4 with two
// indices per byte), as runs only, followed by an end of line.
inline void EncodeRleRow(std::vector<uint8_t>& out, const std::vector<int>& idx, int bits) {
    size_t x = 0;
    while (x < idx.size()) {
        size_t n = 1;
        while (x + n < idx.size() && idx[x + n] == idx[x] && n < 255) n++;
        out.push_back(uint8_t(n));
        out.push_back(bits == 8 ? uint8_t(idx[x]) : uint8_t(idx[x] << 4 | idx[x]));
        x += n;
    }
    out.push_back(0);
    out.push_back(0);
}

// The 40-byte BITMAPINFOHEADER at 72 dots per inch.
inline void PutInfoHeader(std::vector<uint8_t>& b, int w, int h, int bits, uint32_t compression,
                          uint32_t imageSize, uint32_t colours) {
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, uint32_t(bits));
    Put32(b, compression);
    Put32(b, imageSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colours);   // colours used
    Put32(b, colours);   // colours important: all of them
}

// A BMP file of 1, 4, 8, 16 (5-5-5), 24 or 32 bits per pixel with the given
// palette (empty above 8 bits).
inline std::vector<uint8_t> EncodeBmpWithPalette(int w, int h, const std::vector<uint32_t>& rgb, int bits,
                                                 const std::vector<uint32_t>& pal, BmpOptions opt = {}) {
    std::vector<uint8_t> data;
    for (int r = 0; r < h; r++) {
        int y = opt.topDown ? r : h - 1 - r;
        const uint32_t* row = rgb.data() + size_t(y) * w;
        if (opt.rle) {
            std::vector<int> idx;
            for (int x = 0; x < w; x++) idx.push_back(IndexIn(pal, row[x]));
            EncodeRleRow(data, idx, bits);
        } else {
            std::vector<uint8_t> enc = EncodeRow(row, w, bits, pal);
            data.insert(data.end(), enc.begin(), enc.end());
        }
    }
    if (opt.rle) {
        data.push_back(0);   // end of bitmap
        data.push_back(1);
    }

    uint32_t offBits = 14 + 40 + uint32_t(pal.size()) * 4;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offBits + uint32_t(data.size()));
    Put32(b, 0);
    Put32(b, offBits);
    uint32_t compression = opt.rle ? (bits == 8 ? 1u : 2u) : 0u;   // BI_RLE8, BI_RLE4, BI_RGB
    PutInfoHeader(b, w, opt.topDown ? -h : h, bits, compression, uint32_t(data.size()), uint32_t(pal.size()));
    for (uint32_t p : pal) Put32(b, p);   // B, G, R, 0 in file order
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A BMP file whose palette, at 8 bits or fewer, is the pixels' own colours.
inline std::vector<uint8_t> EncodeBmp(int w, int h, const std::vector<uint32_t>& rgb, int bits,
                                      BmpOptions opt = {}) {
    std::vector<uint32_t> pal;
    if (bits <= 8) pal = PaletteOf(rgb, bits);
    return EncodeBmpWithPalette(w, h, rgb, bits, pal, opt);
}

// An .ico (cursor = false) or .cur file whose entries are 32-bit images with
// an AND mask taken from the alpha (alpha 0 = transparent).  Each image is a
// DIB of twice its height: the colour rows, then the mask rows.  In a cursor
// the entry's planes and bit-count fields hold the hot spot.
struct IconImage {
    int w = 0, h = 0;
    int xHot = 0, yHot = 0;          // stored only in a .cur
    std::vector<uint32_t> argb;
};

inline std::vector<uint8_t> EncodeIconImage(const IconImage& im) {
    int maskStride = ((im.w + 31) / 32) * 4;
    std::vector<uint8_t> d;
    PutInfoHeader(d, im.w, im.h * 2, 32, 0, uint32_t(im.w * im.h * 4 + maskStride * im.h), 0);
    for (int y = im.h - 1; y >= 0; y--)
        for (int x = 0; x < im.w; x++) Put32(d, im.argb[size_t(y) * im.w + x]);
    for (int y = im.h - 1; y >= 0; y--) {
        std::vector<uint8_t> row(size_t(maskStride), 0);
        for (int x = 0; x < im.w; x++)
            if ((im.argb[size_t(y) * im.w + x] >> 24) == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        d.insert(d.end(), row.begin(), row.end());
    }
    return d;
}

inline std::vector<uint8_t> EncodeIcon(const std::vector<IconImage>& images, bool cursor) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const IconImage& im : images) bodies.push_back(EncodeIconImage(im));
    std::vector<uint8_t> b;
    Put16(b, 0);
    Put16(b, cursor ? 2 : 1);
    Put16(b, uint32_t(images.size()));
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); i++) {
        const IconImage& im = images[i];
        b.push_back(uint8_t(im.w >= 256 ? 0 : im.w));
        b.push_back(uint8_t(im.h >= 256 ? 0 : im.h));
        b.push_back(0);   // no palette
        b.push_back(0);
        Put16(b, cursor ? uint32_t(im.xHot) : 1u);
        Put16(b, cursor ? uint32_t(im.yHot) : 32u);
        Put32(b, uint32_t(bodies[i].size()));
        Put32(b, offset);
        offset += uint32_t(bodies[i].size());
    }
    for (const auto& d : bodies) b.insert(b.end(), d.begin(), d.end());
    return b;
}

}  // namespace bmpw
