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

// One tile the map draws, in drawing order: a block to be.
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

std::string Quoted(const std::string& name);
std::string LayerName(const TiledLayer& layer);
std::string ObjectName(const TiledLayer& layer, const TiledObject& object);
// What a placement came from, for messages.
std::string Who(const Placement& p);

// A value that must fit a 16-bit field of the level.
void Check16(int64_t v, const Placement& p, const char* what);

// The tile `id` of an image collection, when it has an image; else null.
const TiledTile* CollectionTile(const TiledTileset& tileset, int64_t id);
// The size of tile `id`: the tileset's, or in an image collection its image's.
void TileSize(const TiledTileset& tileset, int64_t id, int64_t& width, int64_t& height);

// Walks the map's layers bottom first, as Tiled draws them: every tile
// drawn becomes a placement, in drawing order, and what is left out or
// changed a line of `warnings` (without the map's name in front).  With
// `strict`, what a level cannot hold is refused instead.
void WalkLayers(const TiledMap& map, bool strict, std::vector<Placement>& placements,
                std::vector<std::string>& warnings);

// What an import makes of the placements.
struct Output {
    std::string imageName, maskName;   // the level's header
    std::vector<LevelBlock> blocks;    // the placements' frames, in their order
    std::vector<TiledFile> files;      // written before the level
    std::vector<std::string> warnings; // without the map's name in front
};

// A strip of its own for a map that is not ours: every distinct frame the
// placements show, baked from the tile images (decoded through `images`),
// and the tile set offering them.  The files are named after `levelPath`.
void Bake(const std::vector<Placement>& placements, const std::string& levelPath, TileImageCache& images,
          Output& out);

} // namespace tiled_import
