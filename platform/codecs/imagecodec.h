// imagecodec.h -- PNG in both directions and a 24-bit BMP writer, in plain
// C++ over zlib, so that both builds (Qt and Win32) write the same bytes and
// read the same pictures.  Knows nothing of levels or tiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pixels are 0xAARRGGBB, rows top-down (the layout of our bitmaps, platform/raster/objects.h).
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// A compressed PNG of the pixels (alpha ignored unless `withAlpha`): indexed
// when they have at most 256 colours, else 8-bit RGB when every one is
// opaque, else RGBA.  False with `why` set on failure.
bool EncodePngPixels(const uint32_t* pixels, int width, int height, bool withAlpha, std::string& out,
                     std::string& why);

// Any PNG (every colour type and bit depth, palette + tRNS, Adam7) into RGBA.  Refuses sizes past a limit the
// caller gives (bytes of decoded pixels), so a hostile file cannot take much memory.
bool DecodePng(const unsigned char* data, size_t size, RgbaImage& image, std::string& why, size_t maxPixelBytes);

// A 24-bit bottom-up BMP of the pixels (alpha ignored), as Paint writes it.
std::string EncodeBmp24(const uint32_t* pixels, int width, int height);
