// TiledImport.h -- a map of the tile editor Tiled (TMX or JSON) into a level.
#pragma once

#include "files/tiled/TiledLevel.h"

#include <memory>
#include <string>
#include <vector>

struct ImportResult {
    bool ok = false;
    std::string error;
    std::vector<std::string> warnings;
    // What the import would write, when ok: the baked strip, its mask and
    // the tile set first (for a map that needs them), the level last.
    // ImportReadMap writes none of them.  The level's name is as given
    // ("-": standard output), the others beside it.
    std::vector<TiledFile> files;
};

// Decoded tile images by the file they were read from, kept for the maps of
// one run so that an image several maps name (or one map names in several
// spellings) is decoded once.  A run makes one with NewTileImageCache and
// passes it in ImportOptions::images to each import.
struct TileImageCache;
struct TileImageCacheDeleter {
    void operator()(TileImageCache* cache) const;
};
using TileImageCacheOwner = std::unique_ptr<TileImageCache, TileImageCacheDeleter>;
TileImageCacheOwner NewTileImageCache();

// How an import treats what a level cannot hold.
struct ImportOptions {
    bool strict = false;                 // refuse the map rather than leave it out
    TileImageCache* images = nullptr;    // shared by the maps of one run; null: the import's own
};

// Reads MAP (.tmx, or .json / .tmj, chosen by extension) and writes LEVEL
// (.lvl) and, when the map needs them, the baked images and tile set beside
// it, all of them or none (WriteFilesWhole).  Writes nothing at all when it
// refuses.  What the level cannot hold is left out, one line of `warnings`
// (starting with the map's name) for each kind and layer; `options.strict`
// refuses such a map instead.
//
// A map written by levelconvert (its tilesets carry the properties
// LevelImage and LevelMask) keeps the level's header names and frame
// numbers.  Any other map gets a strip of its own: every distinct tile it
// uses, flipped and turned as used, becomes a frame of LEVEL_tiles.bmp with
// its mask LEVEL_tiles_mask.bmp, and LEVEL.til offers the frames of the
// most-used block size as a palette.
ImportResult ImportMap(const std::string& mapPath, const std::string& levelPath, const ImportOptions& options = {});

struct TiledMap;

// The same for a map already read (ReadTiledMap, ReadTiledText), except
// that it writes nothing: the files come back in the result, for the
// caller to write together.  LEVEL may be "-", standard output.  The strip, its mask and the tile set a map that
// is not ours needs are named after `bakedPath` as they would be after LEVEL
// and written into its folder; with `bakedPath` empty (a map from standard
// input or a pipe written to standard output) such a map is refused.
ImportResult ImportReadMap(const TiledMap& map, const std::string& levelPath, const std::string& bakedPath,
                           const ImportOptions& options = {});

// The files an import of `map` reads: the map, its external tilesets and
// their images, so that a caller can refuse to write over any of them.
std::vector<std::string> ImportInputs(const TiledMap& map);
