// TiledLevel.h -- what the converter's two directions share on the level's
// side: the blocks, the files a conversion makes, and the pixels of a
// picture the level's code has loaded.
#pragma once

#include "platform/codecs/imagecodec.h"
#include "platform/win32.h"

#include <string>
#include <vector>

struct Sprite;

// One line of a level file, in file order: the part of a Sprite a level
// file holds.
struct LevelBlock {
    short x, y, type, PowerUpType, width, height;
};

LevelBlock BlockOf(const Sprite& sprite);
// A Sprite as a level file's reader makes it: the rest zero.
Sprite SpriteOf(const LevelBlock& block);

// A file a conversion makes: where it goes and its bytes.  An export names
// its files beside the map; an import gives the path of each.
struct TiledFile {
    std::string name;
    std::string bytes;
};

// The pixels of `width` x `height` of the picture selected into `dc`, as
// 0xFFRRGGBB: how both directions read a bitmap the level's code loaded.
RgbaImage PixelsOfDc(HDC dc, int width, int height);
