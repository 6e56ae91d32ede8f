// TiledLevel.cpp -- the level's side of the converter (files/tiled/TiledLevel.h).
#include "files/tiled/TiledLevel.h"

#include "model/Main.h"

// Values go in by position, so their order must match LevelBlock's declaration; all six are short,
// and a swapped pair would still compile.
LevelBlock BlockOf(const Sprite& s)
{
    return LevelBlock{ s.x, s.y, s.type, s.PowerUpType, s.width, s.height };
}

// Going through BlockOf and back keeps these six fields and drops whatever else the Sprite held.
Sprite SpriteOf(const LevelBlock& b)
{
    Sprite s{};
    s.x = b.x;
    s.y = b.y;
    s.type = b.type;
    s.PowerUpType = b.PowerUpType;
    s.width = b.width;
    s.height = b.height;
    return s;
}

RgbaImage PixelsOfDc(HDC dc, int width, int height)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    // Widened before multiplying, so the product is not computed in int.
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A COLORREF holds red in its low byte, so red and blue trade places: 0x00332211
            // becomes 0xFF112233.
            const COLORREF c = GetPixel(dc, x, y);
            image.pixels[static_cast<size_t>(y) * width + x] =
                0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    return image;
}
