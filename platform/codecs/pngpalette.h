// pngpalette.h -- the colours of a picture that has at most 256 of them, so
// that its PNG can hold each pixel as an index into a palette (one byte or
// less) instead of three or four bytes: zlib then has a third as much to
// compress, or less.  imagecodec.cpp writes the palette, pngcompress.cpp
// the indices.
#pragma once

#include <cstddef>
#include <cstdint>

class PngPalette {
public:
    // Collects the colours of `count` pixels (0xAARRGGBB; alpha taken as
    // opaque unless `withAlpha`) in the order they first appear, so that the
    // same pixels give the same palette.  False at the 257th colour.
    bool Find(const uint32_t* pixels, size_t count, bool withAlpha);

    int Count() const { return count; }
    const uint32_t* Colours() const { return colours; }
    // Bits an index takes: 1, 2, 4 or 8, the fewest that hold every index.
    int Depth() const { return count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8; }

    // The index of a pixel's colour, which Find has seen.
    uint8_t IndexOf(uint32_t pixel) const
    {
        const uint32_t colour = pixel | opaque;
        size_t slot = Slot(colour);
        while (keys[slot] != colour)
            slot = (slot + 1) % SLOTS;
        return indices[slot];
    }

private:
    // An open-addressing table at most a quarter full, so that a look-up
    // seldom takes more than one probe.
    static constexpr size_t SLOTS = 1024;
    static size_t Slot(uint32_t colour) { return (colour * 0x9E3779B1u) >> 22; }
    void Clear();
    bool Add(uint32_t colour);

    uint32_t keys[SLOTS];
    uint8_t indices[SLOTS];
    bool used[SLOTS];
    uint32_t colours[256];
    int count = 0;
    uint32_t opaque = 0;   // 0xFF000000 when alpha is ignored
};
