// TmxFile.cpp -- Tiled's XML formats: a map (.tmx) and a tileset (.tsx)
// into a TiledMap.
//
// The XML itself is read by platform/xmlread; this file walks the tree.  A
// problem is thrown as a TmxError and caught at the entry points, which put
// the file's name in front of it.
#include "files/tiled/TiledMap.h"

#include "platform/xml/xmlread.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

struct TmxError {
    std::string why;
};

[[noreturn]] void Fail(const XmlElement& at, const std::string& why)
{
    throw TmxError{ "line " + std::to_string(at.line) + ": " + why };
}

std::string Text(const XmlElement& e, const char* key, const char* otherwise = "")
{
    const std::string* value = e.Attribute(key);
    return value ? *value : otherwise;
}

// A number attribute; `otherwise` when it is missing.  Tiled writes whole
// numbers for most things, but positions and sizes of objects may have
// fractions, which the importer refuses with a hint.
double Number(const XmlElement& e, const char* key, double otherwise = 0)
{
    const std::string* value = e.Attribute(key);
    if (!value || value->empty())
        return otherwise;
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(value->c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(number))
        Fail(e, "<" + e.name + "> " + key + "=\"" + *value + "\" is not a number that can be read");
    return number;
}

// A whole-number attribute, within +-2^53 so that it is exact.
int64_t Integer(const XmlElement& e, const char* key, int64_t otherwise = 0)
{
    const double number = Number(e, key, static_cast<double>(otherwise));
    if (number != std::floor(number) || std::fabs(number) > 9007199254740992.0)
        Fail(e, "<" + e.name + "> " + key + "=\"" + Text(e, key) + "\" is not a whole number");
    return static_cast<int64_t>(number);
}

bool Flag(const XmlElement& e, const char* key, bool otherwise)
{
    const std::string* value = e.Attribute(key);
    return value ? *value != "0" && *value != "false" : otherwise;
}

void ReadProperties(const XmlElement& e, TiledProperties& properties)
{
    for (const XmlElement& child : e.children) {
        if (child.name != "properties")
            continue;
        for (const XmlElement& p : child.children) {
            if (p.name != "property")
                continue;
            TiledProperty property;
            property.name = Text(p, "name");
            property.type = Text(p, "type", "string");
            // A text of several lines is written as the element's content.
            const std::string* value = p.Attribute("value");
            property.value = value ? *value : p.text;
            properties.push_back(std::move(property));
        }
    }
}

// The attributes and children of a <tileset>, embedded or the root of a .tsx.
void ReadTilesetBody(const XmlElement& e, TiledTileset& tileset)
{
    tileset.name = Text(e, "name");
    tileset.tileWidth = Integer(e, "tilewidth");
    tileset.tileHeight = Integer(e, "tileheight");
    tileset.spacing = Integer(e, "spacing");
    tileset.margin = Integer(e, "margin");
    tileset.tileCount = Integer(e, "tilecount");
    tileset.columns = Integer(e, "columns");
    tileset.objectAlignment = Text(e, "objectalignment");
    ReadProperties(e, tileset.properties);
    for (const XmlElement& child : e.children) {
        if (child.name == "image") {
            tileset.image = Text(child, "source");
            if (tileset.image.empty())
                Fail(child, "tileset \"" + tileset.name + "\" has an image embedded in the file, which is not read");
            tileset.trans = Text(child, "trans");
            if (!tileset.trans.empty() && tileset.trans[0] == '#')
                tileset.trans.erase(0, 1);
            tileset.imageWidth = Integer(child, "width");
            tileset.imageHeight = Integer(child, "height");
        } else if (child.name == "tileoffset") {
            tileset.tileOffsetX = Integer(child, "x");
            tileset.tileOffsetY = Integer(child, "y");
        } else if (child.name == "tile") {
            TiledTile tile;
            tile.id = Integer(child, "id");
            ReadProperties(child, tile.properties);
            for (const XmlElement& image : child.children)
                if (image.name == "image") {
                    tile.image = Text(image, "source");
                    tile.imageWidth = Integer(image, "width");
                    tile.imageHeight = Integer(image, "height");
                } else if (image.name == "animation" && !image.children.empty()) {
                    tile.firstFrame = Integer(image.children.front(), "tileid");
                }
            tileset.tiles.push_back(std::move(tile));
        }
    }
}

// The cells of a <data> or <chunk>: XML <tile> children, or its text.
void ReadCells(const XmlElement& data, const std::string& encoding, const std::string& compression,
               TiledChunk& chunk, const XmlElement& owner)
{
    std::string why;
    std::size_t count = 0;
    if (encoding.empty()) {
        // XML <tile> elements: each is there, so counting them costs nothing.
        if (!CellCount(chunk.width, chunk.height, data.children.size(), 1, count, why))
            Fail(owner, why);
        chunk.gids.reserve(count);
        for (const XmlElement& tile : data.children) {
            if (tile.name != "tile")
                continue;
            const int64_t gid = Integer(tile, "gid");
            if (gid < 0 || gid > UINT32_MAX)
                Fail(tile, "gid " + std::to_string(gid) + " is not a 32-bit number");
            chunk.gids.push_back(static_cast<uint32_t>(gid));
        }
        if (chunk.gids.size() != count)
            Fail(owner, "the tile data holds " + std::to_string(chunk.gids.size()) + " cells where the layer has " +
                            std::to_string(count));
        return;
    }
    // A cell takes at least a digit and a comma in CSV; compressed base64
    // holds at most about a thousand cells in a byte.
    const double bytesPerCell = compression.empty() ? (encoding == "csv" ? 1.0 : 5.0) : 0.004;
    if (!CellCount(chunk.width, chunk.height, data.text.size(), bytesPerCell, count, why) ||
        !DecodeTileData(data.text, encoding, compression, count, chunk.gids, why))
        Fail(owner, why);
}

void ReadLayers(const XmlElement& parent, std::vector<TiledLayer>& layers);

// Chunks lie within 32 bits of cells, so that their pixels fit 64.
void CheckChunkPosition(const XmlElement& chunk, int64_t cell)
{
    if (cell < INT32_MIN || cell > INT32_MAX)
        Fail(chunk, "a chunk at cell " + std::to_string(cell) + " lies too far out");
}

void ReadLayerCommon(const XmlElement& e, TiledLayer& layer)
{
    layer.id = Integer(e, "id");
    layer.name = Text(e, "name");
    layer.visible = Flag(e, "visible", true);
    layer.opacity = Number(e, "opacity", 1);
    layer.tint = Text(e, "tintcolor");
    layer.offsetX = Number(e, "offsetx");
    layer.offsetY = Number(e, "offsety");
    layer.parallaxX = Number(e, "parallaxx", 1);
    layer.parallaxY = Number(e, "parallaxy", 1);
    ReadProperties(e, layer.properties);
}

void ReadTileLayer(const XmlElement& e, TiledLayer& layer)
{
    for (const XmlElement& data : e.children) {
        if (data.name != "data")
            continue;
        const std::string encoding = Text(data, "encoding"), compression = Text(data, "compression");
        bool chunks = false;
        for (const XmlElement& c : data.children) {
            if (c.name != "chunk")
                continue;
            chunks = true;
            TiledChunk chunk;
            chunk.x = Integer(c, "x");
            CheckChunkPosition(c, chunk.x);
            chunk.y = Integer(c, "y");
            CheckChunkPosition(c, chunk.y);
            chunk.width = Integer(c, "width");
            chunk.height = Integer(c, "height");
            ReadCells(c, encoding, compression, chunk, c);
            layer.chunks.push_back(std::move(chunk));
        }
        if (!chunks) {
            TiledChunk chunk;
            chunk.width = Integer(e, "width");
            chunk.height = Integer(e, "height");
            ReadCells(data, encoding, compression, chunk, e);
            layer.chunks.push_back(std::move(chunk));
        }
    }
}

void ReadObject(const XmlElement& e, TiledObject& object)
{
    object.id = Integer(e, "id");
    object.name = Text(e, "name");
    object.x = Number(e, "x");
    object.y = Number(e, "y");
    object.width = Number(e, "width");
    object.height = Number(e, "height");
    object.rotation = Number(e, "rotation");
    object.visible = Flag(e, "visible", true);
    object.templateFile = Text(e, "template");
    object.given = (e.Attribute("name") ? GivenName : 0) |
                   (e.Attribute("width") || e.Attribute("height") ? GivenSize : 0) |
                   (e.Attribute("rotation") ? GivenRotation : 0) | (e.Attribute("visible") ? GivenVisible : 0) |
                   (e.Attribute("gid") ? GivenGid : 0);
    if (e.Attribute("gid")) {
        const int64_t gid = Integer(e, "gid");
        if (gid < 0 || gid > UINT32_MAX)
            Fail(e, "object " + std::to_string(object.id) + " has gid " + std::to_string(gid) +
                        ", not a 32-bit number");
        object.hasGid = true;
        object.gid = static_cast<uint32_t>(gid);
    }
    for (const XmlElement& child : e.children)
        if (child.name == "ellipse" || child.name == "point" || child.name == "polygon" ||
            child.name == "polyline" || child.name == "text") {
            object.shape = child.name;
            object.given |= GivenShape;
        }
    ReadProperties(e, object.properties);
}

void ReadLayers(const XmlElement& parent, std::vector<TiledLayer>& layers)
{
    for (const XmlElement& e : parent.children) {
        TiledLayer layer;
        if (e.name == "layer") {
            layer.kind = TiledLayer::Tiles;
            ReadLayerCommon(e, layer);
            try {
                ReadTileLayer(e, layer);
            } catch (const TmxError& error) {
                // "line 9: why" becomes "line 9: layer 2 "packed": why".
                const size_t colon = error.why.find(": ");
                const std::string named = "layer " + std::to_string(layer.id) + " \"" + layer.name + "\": ";
                throw TmxError{ colon == std::string::npos ? named + error.why
                                                           : error.why.substr(0, colon + 2) + named +
                                                                 error.why.substr(colon + 2) };
            }
        } else if (e.name == "objectgroup") {
            layer.kind = TiledLayer::Objects;
            ReadLayerCommon(e, layer);
            layer.drawOrder = Text(e, "draworder", "topdown");
            layer.objects.reserve(e.children.size());
            for (const XmlElement& o : e.children)
                if (o.name == "object") {
                    layer.objects.emplace_back();
                    ReadObject(o, layer.objects.back());
                }
        } else if (e.name == "imagelayer") {
            layer.kind = TiledLayer::Image;
            ReadLayerCommon(e, layer);
            for (const XmlElement& image : e.children)
                if (image.name == "image")
                    layer.image = Text(image, "source");
        } else if (e.name == "group") {
            layer.kind = TiledLayer::Group;
            ReadLayerCommon(e, layer);
            ReadLayers(e, layer.layers);
        } else {
            continue;
        }
        layers.push_back(std::move(layer));
    }
}

void ReadMap(const XmlElement& root, const std::string& path, const std::string& folder, TiledMap& map,
             TilesetShelf& shelf)
{
    if (root.name != "map")
        Fail(root, "the file holds a <" + root.name + ">, not a Tiled <map>");
    map.file = path;
    map.orientation = Text(root, "orientation", "orthogonal");
    map.renderOrder = Text(root, "renderorder", "right-down");
    map.infinite = Flag(root, "infinite", false);
    map.width = Integer(root, "width");
    map.height = Integer(root, "height");
    map.tileWidth = Integer(root, "tilewidth");
    map.tileHeight = Integer(root, "tileheight");
    ReadProperties(root, map.properties);
    for (const XmlElement& e : root.children) {
        if (e.name != "tileset")
            continue;
        TiledTileset tileset;
        tileset.firstGid = Integer(e, "firstgid");
        tileset.file = path;
        tileset.folder = folder;
        const std::string source = Text(e, "source");
        if (!source.empty()) {
            std::string why;
            if (!ReadExternalTileset(JoinPath(folder, source), tileset, why, &shelf))
                throw TmxError{ why };
        } else {
            ReadTilesetBody(e, tileset);
        }
        map.tilesets.push_back(std::move(tileset));
    }
    ReadLayers(root, map.layers);
    std::string why;
    if (!ResolveTemplates(map, folder, why))
        throw TmxError{ why };
}

// Parses `size` bytes as XML; false with `why` naming `path`.
bool ParseXml(const char* data, std::size_t size, const std::string& path, XmlElement& root, std::string& why)
{
    if (ReadXml(data, size, root, why))
        return true;
    why = path + ": " + why;
    return false;
}

} // namespace

bool ReadTmxText(const char* data, std::size_t size, const std::string& path, const std::string& folder, TiledMap& map,
                 std::string& why, TilesetShelf* shelf)
{
    TilesetShelf own;
    try {
        map = TiledMap();
        XmlElement root;
        if (!ParseXml(data, size, path, root, why))
            return false;
        ReadMap(root, path, folder, map, shelf ? *shelf : own);
    } catch (const TmxError& error) {
        // An external tileset's error already names its own file.
        why = error.why.compare(0, 5, "line ") == 0 ? path + ": " + error.why : error.why;
        return false;
    } catch (const std::bad_alloc&) {
        map = TiledMap();
        why = path + ": out of memory";
        return false;
    }
    return true;
}

bool ReadTmxMap(const std::string& path, TiledMap& map, std::string& why)
{
    std::string bytes;
    if (!ReadMapFile(path, bytes, why))
        return false;
    return ReadTmxText(bytes.data(), bytes.size(), path, FolderOf(path), map, why);
}

bool ReadTsxFile(const std::string& path, TiledTileset& tileset, std::string& why)
{
    try {
        std::string bytes;
        XmlElement root;
        if (!ReadMapFile(path, bytes, why, MaxTilesetBytes))
            return false;
        if (!ParseXml(bytes.data(), bytes.size(), path, root, why))
            return false;
        if (root.name != "tileset")
            Fail(root, "the file holds a <" + root.name + ">, not a Tiled <tileset>");
        tileset.file = path;
        tileset.folder = FolderOf(path);
        ReadTilesetBody(root, tileset);
    } catch (const TmxError& error) {
        why = path + ": " + error.why;
        return false;
    } catch (const std::bad_alloc&) {
        why = path + ": out of memory";
        return false;
    }
    return true;
}

bool ReadTxFile(const std::string& path, TiledObject& object, TiledTileset& tileset, bool& hasTileset,
                std::string& why)
{
    std::string bytes;
    XmlElement root;
    hasTileset = false;
    if (!ReadMapFile(path, bytes, why) || !ParseXml(bytes.data(), bytes.size(), path, root, why))
        return false;
    try {
        if (root.name != "template")
            Fail(root, "the file holds a <" + root.name + ">, not a Tiled <template>");
        bool hasObject = false;
        for (const XmlElement& e : root.children) {
            if (e.name == "tileset") {
                tileset.firstGid = Integer(e, "firstgid");
                const std::string source = Text(e, "source");
                tileset.file = path;
                tileset.folder = FolderOf(path);
                if (!source.empty()) {
                    if (!ReadExternalTileset(JoinPath(FolderOf(path), source), tileset, why))
                        return false;
                } else {
                    ReadTilesetBody(e, tileset);
                }
                hasTileset = true;
            } else if (e.name == "object") {
                ReadObject(e, object);
                hasObject = true;
            }
        }
        if (!hasObject)
            Fail(root, "the template holds no <object>");
    } catch (const TmxError& error) {
        why = path + ": " + error.why;
        return false;
    }
    return true;
}
