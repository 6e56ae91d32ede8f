// TmxFile.cpp -- Tiled's XML formats: a map (.tmx) and a tileset (.tsx)
// into a TiledMap.
//
// The XML itself is read by platform/xmlread; this file walks the tree.  A
// problem is thrown as a TmxError and caught at the entry points, which put
// the file's name in front of it.
#include "files/tiled/TiledMap.h"

#include "files/tiled/TiledAttributes.h"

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

// An element's attributes, for the readers both formats share.
class XmlAttributes : public TiledAttributes {
public:
    explicit XmlAttributes(const XmlElement& element) : e(element) {}

    bool Has(const char* key) const override { return e.Attribute(key) != nullptr; }

    std::string Text(const char* key, const char* otherwise = "") const override
    {
        const std::string* value = e.Attribute(key);
        return value ? *value : otherwise;
    }

    // Tiled writes whole numbers for most things, but positions and sizes
    // of objects may have fractions, which the importer refuses with a
    // hint.  An empty attribute is a missing one.
    double Number(const char* key, double otherwise = 0) const override
    {
        const std::string* value = e.Attribute(key);
        if (!value || value->empty())
            return otherwise;
        errno = 0;
        char* end = nullptr;
        const double number = std::strtod(value->c_str(), &end);
        if (*end != '\0' || errno == ERANGE || !std::isfinite(number))
            Fail(Shown(key) + " is not a number that can be read");
        return number;
    }

    bool Flag(const char* key, bool otherwise) const override
    {
        const std::string* value = e.Attribute(key);
        return value ? *value != "0" && *value != "false" : otherwise;
    }

    [[noreturn]] void Fail(const std::string& why) const override { ::Fail(e, why); }

protected:
    std::string Shown(const char* key) const override { return "<" + e.name + "> " + key + "=\"" + Text(key) + "\""; }

private:
    const XmlElement& e;
};

void ReadProperties(const XmlElement& e, TiledProperties& properties)
{
    for (const XmlElement& child : e.children) {
        if (child.name != "properties")
            continue;
        for (const XmlElement& p : child.children) {
            if (p.name != "property")
                continue;
            TiledProperty property;
            property.name = XmlAttributes(p).Text("name");
            property.type = XmlAttributes(p).Text("type", "string");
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
    ReadTilesetAttributes(XmlAttributes(e), tileset);
    ReadProperties(e, tileset.properties);
    for (const XmlElement& child : e.children) {
        if (child.name == "image") {
            tileset.image = XmlAttributes(child).Text("source");
            if (tileset.image.empty())
                Fail(child, "tileset \"" + tileset.name + "\" has an image embedded in the file, which is not read");
            tileset.trans = XmlAttributes(child).Text("trans");
            if (!tileset.trans.empty() && tileset.trans[0] == '#')
                tileset.trans.erase(0, 1);
            tileset.imageWidth = XmlAttributes(child).Integer("width");
            tileset.imageHeight = XmlAttributes(child).Integer("height");
        } else if (child.name == "tileoffset") {
            tileset.tileOffsetX = XmlAttributes(child).Integer("x");
            tileset.tileOffsetY = XmlAttributes(child).Integer("y");
        } else if (child.name == "tile") {
            TiledTile tile;
            tile.id = XmlAttributes(child).Integer("id");
            ReadProperties(child, tile.properties);
            for (const XmlElement& image : child.children)
                if (image.name == "image") {
                    tile.image = XmlAttributes(image).Text("source");
                    tile.imageWidth = XmlAttributes(image).Integer("width");
                    tile.imageHeight = XmlAttributes(image).Integer("height");
                } else if (image.name == "animation" && !image.children.empty()) {
                    tile.firstFrame = XmlAttributes(image.children.front()).Integer("tileid");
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
            const int64_t gid = XmlAttributes(tile).Integer("gid");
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

void ReadLayerCommon(const XmlElement& e, TiledLayer& layer)
{
    ReadLayerAttributes(XmlAttributes(e), true, layer);
    ReadProperties(e, layer.properties);
}

void ReadTileLayer(const XmlElement& e, TiledLayer& layer)
{
    for (const XmlElement& data : e.children) {
        if (data.name != "data")
            continue;
        const XmlAttributes a(data);
        const std::string encoding = a.Text("encoding"), compression = a.Text("compression");
        bool chunks = false;
        for (const XmlElement& c : data.children) {
            if (c.name != "chunk")
                continue;
            chunks = true;
            TiledChunk chunk;
            ReadChunkAttributes(XmlAttributes(c), false, chunk);
            ReadCells(c, encoding, compression, chunk, c);
            layer.chunks.push_back(std::move(chunk));
        }
        if (!chunks) {
            TiledChunk chunk;
            ReadChunkAttributes(XmlAttributes(e), true, chunk);
            ReadCells(data, encoding, compression, chunk, e);
            layer.chunks.push_back(std::move(chunk));
        }
    }
}

void ReadObject(const XmlElement& e, TiledObject& object)
{
    ReadObjectAttributes(XmlAttributes(e), object);
    if (e.Attribute("gid")) {
        const int64_t gid = XmlAttributes(e).Integer("gid");
        if (gid < 0 || gid > UINT32_MAX)
            Fail(e, "object " + std::to_string(object.id) + " has gid " + std::to_string(gid) +
                        ", not a 32-bit number");
        object.hasGid = true;
        object.gid = static_cast<uint32_t>(gid);
    }
    for (const XmlElement& child : e.children)
        if (ShapeNamed(child.name) != TiledShape::None) {
            object.shape = ShapeNamed(child.name);
            object.given |= GivenShape;
        }
    TiledProperties properties;
    ReadProperties(e, properties);
    for (TiledProperty& property : properties)
        AddObjectProperty(object, std::move(property));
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
            layer.drawOrder = XmlAttributes(e).Text("draworder", "topdown");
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
                    layer.image = XmlAttributes(image).Text("source");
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
    ReadMapAttributes(XmlAttributes(root), map);
    ReadProperties(root, map.properties);
    for (const XmlElement& e : root.children) {
        if (e.name != "tileset")
            continue;
        TiledTileset tileset;
        const std::string source = ReadTilesetReference(XmlAttributes(e), path, folder, tileset);
        if (!source.empty()) {
            std::string why;
            if (!ReadExternalTileset(source, tileset, why, &shelf))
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

bool ReadTmxMap(const std::string& path, TiledMap& map, std::string& why, TilesetShelf* shelf)
{
    std::string bytes;
    if (!ReadMapFile(path, bytes, why))
        return false;
    return ReadTmxText(bytes.data(), bytes.size(), path, FolderOf(path), map, why, shelf);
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
                const std::string source = ReadTilesetReference(XmlAttributes(e), path, FolderOf(path), tileset);
                if (!source.empty()) {
                    if (!ReadExternalTileset(source, tileset, why))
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
