// TiledAttributes.cpp -- what the TMX and JSON readers read alike
// (files/tiled/TiledAttributes.h).
#include "files/tiled/TiledAttributes.h"

#include <cmath>
#include <utility>

// Tries Exact first, whose result is returned as it is, with no limit at 2^53. Otherwise the
// value, or `otherwise` when Number falls back on it, goes through a double and must pass the test
// below.
int64_t TiledAttributes::Integer(const char* key, int64_t otherwise) const
{
    int64_t exact = 0;
    if (Exact(key, exact))
        return exact;
    const double number = Number(key, static_cast<double>(otherwise));
    // Past 2^53 (9007199254740992) a double no longer holds every whole number, so a larger one
    // may already be rounded. 32.0 passes as 32 and 32.5 fails; NaN fails the first comparison and
    // infinity the second.
    if (number != std::floor(number) || std::fabs(number) > 9007199254740992.0)
        Fail(Shown(key) + " is not a whole number");
    return static_cast<int64_t>(number);
}

// Sizes are checked only for being whole numbers, so zero or negative ones reach the caller.
void ReadMapAttributes(const TiledAttributes& a, TiledMap& map)
{
    map.orientation = a.Text("orientation", "orthogonal");
    map.renderOrder = a.Text("renderorder", "right-down");
    map.infinite = a.Flag("infinite", false);
    map.width = a.Integer("width");
    map.height = a.Integer("height");
    map.tileWidth = a.Integer("tilewidth");
    map.tileHeight = a.Integer("tileheight");
}

void ReadTilesetAttributes(const TiledAttributes& a, TiledTileset& tileset)
{
    tileset.name = a.Text("name");
    tileset.tileWidth = a.Integer("tilewidth");
    tileset.tileHeight = a.Integer("tileheight");
    tileset.spacing = a.Integer("spacing");
    tileset.margin = a.Integer("margin");
    tileset.tileCount = a.Integer("tilecount");
    tileset.columns = a.Integer("columns");
    tileset.objectAlignment = a.Text("objectalignment");
}

// `shownUnsaid` decides what silence means: true gives a visible layer of opacity 1, false a
// hidden one of opacity 0. A stated value wins either way.
void ReadLayerAttributes(const TiledAttributes& a, bool shownUnsaid, TiledLayer& layer)
{
    layer.id = a.Integer("id");
    layer.name = a.Text("name");
    layer.visible = a.Flag("visible", shownUnsaid);
    layer.opacity = a.Number("opacity", shownUnsaid ? 1 : 0);
    layer.tint = a.Text("tintcolor");
    layer.offsetX = a.Number("offsetx");
    layer.offsetY = a.Number("offsety");
    // Parallax is a factor, so its neutral value is 1, not 0.
    layer.parallaxX = a.Number("parallaxx", 1);
    layer.parallaxY = a.Number("parallaxy", 1);
}

void ReadObjectAttributes(const TiledAttributes& a, TiledObject& object)
{
    object.id = a.Integer("id");
    // Most objects of a big map have neither a name nor a template.
    std::string name = a.Text("name");
    if (!name.empty())
        object.Extras().name = std::move(name);
    object.x = a.Number("x");
    object.y = a.Number("y");
    object.width = a.Number("width");
    object.height = a.Number("height");
    object.rotation = a.Number("rotation");
    object.visible = a.Flag("visible", true);
    std::string templateFile = a.Text("template");
    if (templateFile.empty())
        return;   // what it states matters only against a template
    object.Extras().templateFile = std::move(templateFile);
    // Has tells a stated value from a default: a rotation stated as 0 still sets GivenRotation.
    // Width or height alone sets GivenSize for both. The gid is only noted here, not stored.
    object.given |= (a.Has("name") ? GivenName : 0) | (a.Has("width") || a.Has("height") ? GivenSize : 0) |
                    (a.Has("rotation") ? GivenRotation : 0) | (a.Has("visible") ? GivenVisible : 0) |
                    (a.Has("gid") ? GivenGid : 0);
}

namespace {

// Chunks lie within 32 bits of cells, so that their pixels fit 64.
void CheckChunkPosition(const TiledAttributes& a, int64_t cell)
{
    // 2147483647 is accepted, 2147483648 fails.
    if (cell < INT32_MIN || cell > INT32_MAX)
        a.Fail("a chunk at cell " + std::to_string(cell) + " lies too far out");
}

} // namespace

void ReadChunkAttributes(const TiledAttributes& a, bool atOrigin, TiledChunk& chunk)
{
    // With `atOrigin`, x and y are neither read nor changed.
    if (!atOrigin) {
        chunk.x = a.Integer("x");
        CheckChunkPosition(a, chunk.x);
        chunk.y = a.Integer("y");
        CheckChunkPosition(a, chunk.y);
    }
    chunk.width = a.Integer("width");
    chunk.height = a.Integer("height");
}

// Returns the joined path of the tile set's own file, or an empty string when no source is named.
// `file` and `folder` are set to the arguments in both cases, not to the source's place.
std::string ReadTilesetReference(const TiledAttributes& a, const std::string& path, const std::string& folder,
                                 TiledTileset& tileset)
{
    tileset.firstGid = a.Integer("firstgid");
    tileset.file = path;
    tileset.folder = folder;
    const std::string source = a.Text("source");
    return source.empty() ? source : JoinPath(folder, source);
}
