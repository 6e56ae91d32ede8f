// TiledExport.h -- a level as a map of the tile editor Tiled, in the shape
// Tiled 1.8.2 itself writes (TMX or JSON), so that a map opened in Tiled and
// saved again comes back unchanged.
//
//   - The grid is the block size most blocks have; the map covers the canvas
//     and every block.  Coordinates stay client pixels.
//   - Layer 1 is the image layer "canvas" (locked, at the canvas position);
//     layer 2 the object layer "blocks" of tile objects in file order
//     (draworder "index"), ids 1..N in line order, anchored bottom-left, each
//     with the int property PowerUpType.
//   - One tileset per block size, all over one PNG made from the strip and
//     its mask (transparent where the mask is white), so that Tiled cuts the
//     same frame the editor does; tile id = frame - 1.  Every tileset keeps
//     the level's header names in the string properties LevelImage and
//     LevelMask, byte for byte.
//   - Blocks that draw nothing here (frame below 1, past the strip, or of no
//     size) are tile objects of the one-tile tileset "blank", whose tile is a
//     1 x 1 transparent PNG; they carry their frame in the int property
//     "type" (and, where a side is 0, which Tiled would replace by the tile's
//     size, the sides in BlockWidth/BlockHeight).
#pragma once

#include "files/tiled/TiledLevel.h"
#include "platform/codecs/imagecodec.h"

#include <cstdint>
#include <string>
#include <vector>

// Everything of a level the map shows.  Pictures are 0xFFRRGGBB as read;
// an empty picture is one that is not there.
struct TiledExportInput {
    std::string imageName, maskName;   // the level's header, byte for byte
    std::vector<LevelBlock> blocks;
    RgbaImage strip, stripMask;        // what the blocks are drawn from
    RgbaImage canvas, canvasMask;      // the canvas picture and its mask
    int canvasX = 0, canvasY = 0, canvasWidth = 0, canvasHeight = 0;
};

enum class TiledFormat { Tmx, Json };

struct TiledExportResult {
    bool ok = false;
    std::string error;              // why the level cannot be exported
    std::vector<TiledFile> files;   // the map first, then its pictures
};

// The format a map file name asks for: ".tmx" or ".json", any case.  False
// for any other name.
bool TiledFormatOf(const std::string& path, TiledFormat& format);

// Builds the map named `mapName` (a file name without folders, e.g.
// "level.tmx") and the pictures it names, "<base>-canvas.png",
// "<base>-tiles.png" and "<base>-blank.png" beside it.  Refuses names that
// are not valid UTF-8 or that XML 1.0 cannot carry, showing them escaped.
TiledExportResult ExportTiledMap(const TiledExportInput& level, const std::string& mapName, TiledFormat format);
