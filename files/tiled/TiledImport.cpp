// TiledImport.cpp -- a Tiled map (files/tiled/TiledMap.h) into a level.
//
// The walk (files/tiled/TiledWalk.cpp) turns every tile the map draws into a
// placement, and then one of two ways:
//   - a map levelconvert wrote (its tilesets carry LevelImage / LevelMask)
//     takes its frame numbers from the tile ids and its header names from
//     the properties, so the level comes back byte for byte;
//   - any other map gets a strip baked from the tiles it uses
//     (files/tiled/TiledBake.cpp).
#include "files/tiled/TiledImport.h"

#include "files/CommandLineFiles.h"
#include "files/File_Manager.h"
#include "files/SafeWrite.h"
#include "files/TextFields.h"
#include "files/tiled/TiledImportParts.h"
#include "files/tiled/TiledMap.h"
#include "model/Main.h"

#include <algorithm>
#include <new>
#include <utility>

using namespace tiled_import;

namespace tiled_import {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string LayerName(const TiledLayer& layer)
{
    return "layer " + std::to_string(layer.id) + " " + Quoted(layer.name);
}

// An object by its id and name; older maps have no ids (all 0), so there it
// is named by its place in its layer, from 1.
std::string ObjectName(const TiledLayer& layer, const TiledObject& object)
{
    if (object.id == 0)
        return "layer " + Quoted(layer.name) + ", object " + std::to_string(&object - layer.objects.data() + 1) +
               " (no id)";
    return "object " + std::to_string(object.id) + " " + Quoted(object.Name());
}

// What a placement came from, for messages.
std::string Who(const Placement& p)
{
    if (p.object)
        return ObjectName(*p.layer, *p.object);
    return LayerName(*p.layer) + ", cell " + std::to_string(p.column) + ", " + std::to_string(p.row);
}

std::string Outside16(int64_t v, const Placement& p, const char* what)
{
    if (v >= -32768 && v <= 32767)
        return "";
    return Who(p) + ": " + what + " " + std::to_string(v) + " is outside the 16 bits of a level (-32768 to 32767)";
}

void Check16(int64_t v, const Placement& p, const char* what)
{
    if (v < -32768 || v > 32767)
        throw Refusal{ Outside16(v, p, what) };
}

const TiledTile* CollectionTile(const TiledTileset& tileset, int64_t id)
{
    for (const TiledTile& tile : tileset.tiles)
        if (tile.id == id && !tile.image.empty())
            return &tile;
    return nullptr;
}

// The size of tile `id`: the tileset's, or in an image collection its image's.
void TileSize(const TiledTileset& tileset, int64_t id, int64_t& width, int64_t& height)
{
    width = tileset.tileWidth;
    height = tileset.tileHeight;
    if (tileset.image.empty())
        if (const TiledTile* tile = CollectionTile(tileset, id)) {
            width = tile->imageWidth;
            height = tile->imageHeight;
        }
}

} // namespace tiled_import

namespace {

// Our own export: frames straight from the tile ids, header from the
// tilesets' properties.  False when the map is not one of ours.
bool FromOurExport(const Walk& walk, const TiledMap& map, Output& out)
{
    const TiledProperty* image = nullptr;
    const TiledProperty* mask = nullptr;
    for (const TiledTileset& tileset : map.tilesets) {
        const TiledProperty* i = FindProperty(tileset.properties, "LevelImage");
        const TiledProperty* m = FindProperty(tileset.properties, "LevelMask");
        if (!i || !m || (image && (i->value != image->value || m->value != mask->value)))
            return false;
        image = i;
        mask = m;
    }
    if (!image)
        return false;
    for (const Placement& p : walk.frames)
        if (p.flips || p.turns)
            return false;
    if (image->value.size() > static_cast<size_t>(NameMaxLength) ||
        mask->value.size() > static_cast<size_t>(NameMaxLength))
        throw Refusal{ "the LevelImage or LevelMask property is longer than 254 characters" };
    if (!walk.ownFrameOutside.empty())
        throw Refusal{ walk.ownFrameOutside };
    out.imageName = image->value;
    out.maskName = mask->value;
    out.ownFrames = true;
    return true;
}

// The blocks of the level and the files it needs, with the warnings (each
// starting with the map's name).  Throws a Refusal.
void MakeLevel(const TiledMap& map, const std::string& bakedPath, const ImportOptions& options, Walk& walk,
               Output& out, std::vector<std::string>& warnings)
{
    if (map.orientation != "orthogonal")
        throw Refusal{ "the map is " + map.orientation + "; a level is drawn orthogonally" };
    if (map.tileWidth < 1 || map.tileHeight < 1 || map.tileWidth > 32767 || map.tileHeight > 32767)
        throw Refusal{ "the map's grid of " + std::to_string(map.tileWidth) + " x " +
                       std::to_string(map.tileHeight) + " pixels is not one a level can hold (1 to 32767)" };
    WalkLayers(map, options.strict, walk);
    if (!walk.outside.empty())
        throw Refusal{ walk.outside };
    if (!FromOurExport(walk, map, out)) {
        if (bakedPath.empty() && !walk.blocks.empty())
            throw Refusal{ "the map needs a strip of its own tiles, named after the level, and a level written "
                           "to standard output from a map without a name of its own has none; give --output "
                           "a file name" };
        TileImageCacheOwner own;
        if (!options.images)
            own = NewTileImageCache();
        Bake(walk, bakedPath, options.images ? *options.images : *own, out);
    }
    for (const std::vector<std::string>* lines : { &walk.warnings, &out.warnings })
        for (const std::string& line : *lines)
            warnings.push_back(map.file + ": " + line);
}

} // namespace

ImportResult ImportMap(const std::string& mapPath, const std::string& levelPath, const ImportOptions& options)
{
    TiledMap map;
    ImportResult result;
    if (!ReadTiledMap(mapPath, map, result.error))
        return result;
    result = ImportReadMap(map, levelPath, levelPath, options);
    if (!result.ok)
        return result;
    std::vector<FileToWrite> files;
    for (const TiledFile& file : result.files)
        files.push_back({ file.name, file.bytes, &file == &result.files.back() });
    std::string failed;
    const std::string why = WriteFilesWhole(files, failed);
    if (!why.empty()) {
        result.ok = false;
        result.error = "Cannot write " + failed + ": " + why;
    }
    return result;
}

ImportResult ImportReadMap(const TiledMap& map, const std::string& levelPath, const std::string& bakedPath,
                           const ImportOptions& options)
{
    const std::string& mapPath = map.file;
    ImportResult result;
    Walk walk;
    Output out;
    try {
        MakeLevel(map, bakedPath, options, walk, out, result.warnings);
    } catch (const Refusal& refusal) {
        result.warnings.clear();
        result.error = mapPath + ": " + refusal.why;
        return result;
    } catch (const std::bad_alloc&) {
        result.warnings.clear();
        result.error = mapPath + ": out of memory";
        return result;
    }

    // The files, the level last.  Kept until all are made, so that a
    // refusal or a lack of memory hands back none.
    std::vector<TiledFile> files;
    try {
        files = std::move(out.files);
        files.push_back({ levelPath, std::string() });
        const auto record = [&](std::size_t i, short* r) {
            const PlacedBlock& b = walk.blocks[i];
            const short fields[6] = { b.x, b.y, out.ownFrames ? b.ownFrame : out.frameNumbers[b.frame], b.powerUp,
                                      b.width, b.height };
            std::copy(fields, fields + 6, r);
        };
        const std::string why = LevelRecordsBytes(out.imageName, out.maskName, walk.blocks.size(), record,
                                                  files.back().bytes);
        if (!why.empty()) {
            result.error = "Cannot write " + (levelPath == StandardStream ? "standard output" : levelPath) + ": " + why;
            return result;
        }
    } catch (const std::bad_alloc&) {
        result.error = mapPath + ": out of memory";
        return result;
    }
    result.files = std::move(files);
    result.ok = true;
    return result;
}

std::vector<std::string> ImportInputs(const TiledMap& map)
{
    std::vector<std::string> inputs{ map.file };
    for (const TiledTileset& tileset : map.tilesets) {
        inputs.push_back(tileset.file);
        if (!tileset.image.empty())
            inputs.push_back(JoinPath(tileset.folder, tileset.image));
        for (const TiledTile& tile : tileset.tiles)
            if (!tile.image.empty())
                inputs.push_back(JoinPath(tileset.folder, tile.image));
    }
    return inputs;
}
