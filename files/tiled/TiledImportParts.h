// TiledImportParts.h -- the pieces of the import of a Tiled map
// (files/tiled/TiledImport.cpp) that its files share: the walk of the layers
// (files/tiled/TiledWalk.cpp) finds the tiles the map draws, as placements, and
// the baker (files/tiled/TiledBake.cpp) makes a strip of the frames they show.
// What a level cannot take is thrown as a Refusal, which the import
// catches and hands back as its error.
#pragma once

#include "files/tiled/TiledImport.h"
#include "files/tiled/TiledMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tiled_import {

// A refusal: the message names the object or layer.
struct Refusal {
    std::string why;
};

// One tile the map draws: a block to be, with what messages and the baker
// need to know of it.  The walk keeps one for each distinct frame, and a
// PlacedBlock for every tile.
struct Placement {
    int64_t x = 0, y = 0, width = 0, height = 0;   // the block, client pixels
    const TiledTileset* tileset = nullptr;
    int64_t tileId = 0;
    uint32_t flips = 0;        // GidFlipH / V / D
    int turns = 0;             // quarter turns clockwise, 0..3
    int64_t powerUp = 0;
    bool blank = false;        // a tile of our export's `blank` tileset
    int64_t blankFrame = 0;    // its frame number (the object's `type`)
    bool scaled = false;       // an object whose size is not its tile's: the frame is stretched to it
    // What it came from, named in messages only when one is written.
    const TiledLayer* layer = nullptr;
    const TiledObject* object = nullptr;   // null for a cell of a tile layer
    int64_t column = 0, row = 0;
};

// A tile the map draws as the level keeps it: a map may draw a million.
// Its numbers are those of its Placement, cut to 16 bits; the walk notes
// the first that does not fit (Walk::outside).
struct PlacedBlock {
    int16_t x = 0, y = 0, width = 0, height = 0, powerUp = 0;
    int16_t ownFrame = 0;   // its frame in a map of our own export: its tile id + 1, or a blank's `type`
    uint32_t frame = 0;     // which of Walk::frames it shows
};

// What the walk of a map's layers makes of it.
struct Walk {
    std::vector<PlacedBlock> blocks;    // every tile drawn, in drawing order
    // Each distinct frame (tile, flips, turn and size) the blocks show, in
    // order of first use: the first placement that shows it.
    std::vector<Placement> frames;
    std::vector<std::string> warnings;  // without the map's name in front
    // The refusal of the first placement, in drawing order, that a level
    // cannot hold, "" for none: a place, size or PowerUpType past 16 bits;
    // a frame of our own export past 16 bits; a tile of no pixels.  The
    // import refuses the first whenever the walk has ended, the other two
    // where it would use them.
    std::string outside, ownFrameOutside, undrawable;
};

std::string Quoted(const std::string& name);
std::string LayerName(const TiledLayer& layer);
std::string ObjectName(const TiledLayer& layer, const TiledObject& object);
// What a placement came from, for messages.
std::string Who(const Placement& p);

// A value that must fit a 16-bit field of the level: Check16 refuses it,
// Outside16 gives the refusal ("" when it fits).
void Check16(int64_t v, const Placement& p, const char* what);
std::string Outside16(int64_t v, const Placement& p, const char* what);

// The tile `id` of an image collection, when it has an image; else null.
const TiledTile* CollectionTile(const TiledTileset& tileset, int64_t id);
// The size of tile `id`: the tileset's, or in an image collection its image's.
void TileSize(const TiledTileset& tileset, int64_t id, int64_t& width, int64_t& height);

// Walks the map's layers bottom first, as Tiled draws them: every tile
// drawn becomes a block, in drawing order, and what is left out or
// changed a line of warnings.  With `strict`, what a level cannot hold is
// refused instead.
void WalkLayers(const TiledMap& map, bool strict, Walk& walk);

// What an import makes of the blocks.
struct Output {
    std::string imageName, maskName;   // the level's header
    bool ownFrames = false;            // each block keeps its frame from our own export (PlacedBlock::ownFrame)
    std::vector<int16_t> frameNumbers; // else the frame number of each of Walk::frames
    std::vector<TiledFile> files;      // written before the level
    std::vector<std::string> warnings; // without the map's name in front
};

// A strip of its own for a map that is not ours: every distinct frame the
// walk found, baked from the tile images (decoded through `images`), and
// the tile set offering them.  The files are named after `levelPath`.
void Bake(const Walk& walk, const std::string& levelPath, TileImageCache& images, Output& out);

} // namespace tiled_import
