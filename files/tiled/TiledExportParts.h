// TiledExportParts.h -- what the writers of the export (files/tiled/TiledExport.cpp
// for TMX, files/tiled/TiledExportJson.cpp for JSON) share: the layout of the map
// both formats print.
#pragma once

#include "files/tiled/TiledExport.h"

#include <string>
#include <vector>

namespace tiled_export {

struct TilesetSize {
    int width, height;       // the tile size: a block size
    long long count = 0;     // blocks of this size
    int firstGid = 0;
    int columns = 0, tileCount = 0;
};

struct MapLayout {
    int gridWidth = 32, gridHeight = 32;
    long long widthTiles = 1, heightTiles = 1;
    std::vector<TilesetSize> sizes;     // in order of first appearance
    std::vector<int> gids;              // per block
    std::vector<bool> blank;            // per block: draws nothing here
    int blankGid = 0;                   // 0 when no block is blank
    int pictureWidth = 0, pictureHeight = 0;
    std::string canvasPng, tilesPng, blankPng;
    std::string canvasName, tilesName, blankName;
};

// The code point starting at s[i], or -1 when the bytes are not valid UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
long NextCodePoint(const std::string& s, size_t& i);

// A number as both formats print it.
std::string Num(long long v);

// The map as Tiled's JSON plugin writes it.
std::string WriteJson(const TiledExportInput& level, const MapLayout& m);

} // namespace tiled_export
