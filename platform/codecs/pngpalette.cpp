// pngpalette.cpp -- counting a picture's colours, up to 256.
#include "platform/codecs/pngpalette.h"

#include <cstring>

bool PngPalette::Find(const uint32_t* pixels, size_t pixelCount, bool withAlpha)
{
    opaque = withAlpha ? 0 : 0xFF000000u;
    // A picture of many colours mostly shows more than 256 of them in a
    // first look at every 61st pixel (a prime, so that the look does not
    // keep to a few columns): on levelrender's frames, which have about
    // 900 colours, that costs a twelfth of the full count.
    Clear();
    for (size_t i = 0; i < pixelCount; i += 61)
        if (!Add(pixels[i] | opaque))
            return false;
    Clear();
    // Drawn pictures come in runs of one colour: a pixel like the one
    // before it needs no look-up.
    uint32_t last = 0;
    bool any = false;
    for (size_t i = 0; i < pixelCount; i++) {
        const uint32_t colour = pixels[i] | opaque;
        if (any && colour == last)
            continue;
        if (!Add(colour))
            return false;
        last = colour;
        any = true;
    }
    return true;
}

void PngPalette::Clear()
{
    std::memset(used, 0, sizeof used);
    count = 0;
}

// Enters a colour not yet seen; false when the palette is full.
bool PngPalette::Add(uint32_t colour)
{
    size_t slot = Slot(colour);
    while (used[slot]) {
        if (keys[slot] == colour)
            return true;
        slot = (slot + 1) % SLOTS;
    }
    if (count == 256)
        return false;
    used[slot] = true;
    keys[slot] = colour;
    indices[slot] = static_cast<uint8_t>(count);
    colours[count++] = colour;
    return true;
}
