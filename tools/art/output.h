// output.h -- how make_art's pictures become files: BMP strips and masks,
// cursors and icons (through the shared encoder, bmp_encode.h), a PNG, text.
#pragma once

#include "tools/art/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Writes a file, making its folder; a failure is reported on stderr and
// remembered for the exit status.
void writeFile(const std::string& path, const std::vector<uint8_t>& data);
void writeText(const std::string& path, const std::string& text);
bool writeFailed();

// An image strip in the form the editor loads: opaque pixels in colour,
// transparent pixels black; the mask white where transparent.
struct Strip {
    int w = 0, h = 0;
    std::vector<uint32_t> image;  // 0xRRGGBB
    std::vector<uint32_t> mask;   // 0xFFFFFF where transparent, 0 where opaque
};

Strip split(const Picture& p);

// The strip as an 8-bit BMP when its colours fit a palette, else a 24-bit
// one, and its mask as a 1-bit BMP (black, white).
void writeStrip(const std::string& root, const std::string& image, const std::string& mask, const Strip& s);

// A cursor (.cur) or icon (.ico) file of 32-bit images with their masks.
struct IconPicture {
    Picture pic;
    int hotX = 0, hotY = 0;   // stored only in a cursor
};

std::vector<uint8_t> iconFile(const std::vector<IconPicture>& images, bool cursor);

// A PNG file of a picture, for the desktop entry's icon.
std::vector<uint8_t> pngFile(const Picture& p);

}  // namespace art
