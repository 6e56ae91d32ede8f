// TmxStream.cpp -- Tiled's XML formats, the half read as a stream: a map
// (.tmx) into a TiledMap, a template (.tx) into a TiledObject.
//
// The XML comes from platform/xml/xmlread.h element by element (TmxReader,
// below): a tile layer's cells and an object group's objects are read as
// they come and never held as elements, while the small parts (a tileset,
// a list of properties, an image layer) are gathered into trees and walked
// by the other half (files/tiled/TmxFile.cpp).
#include "files/tiled/TmxParts.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>

using namespace tmx;

namespace {

// An error within a tile layer's data names the layer: "line 9: why"
// becomes "line 9: layer 2 "packed": why".
TmxError InLayer(const TiledLayer& layer, const TmxError& error)
{
    const size_t colon = error.why.find(": ");
    const std::string named = "layer " + std::to_string(layer.id) + " \"" + layer.name + "\": ";
    return TmxError{ colon == std::string::npos ? named + error.why
                                                : error.why.substr(0, colon + 2) + named + error.why.substr(colon + 2) };
}

// The cells of a <data> or a <chunk> as they come: its text, or its XML
// <tile> children.
struct Cells {
    TiledChunk chunk;
    std::string text;
    std::size_t children = 0;   // elements directly inside: a <tile> each, where they are the data
    std::string badTile;        // the first <tile> that cannot be read: thrown once the count is checked
    long ownerLine = 0;         // where the element that gives the size starts: its faults are told there
};

// The cells once the element has ended, checked against its size.
void FinishCells(Cells& cells, const std::string& encoding, const std::string& compression)
{
    const long ownerLine = cells.ownerLine;
    TiledChunk& chunk = cells.chunk;
    std::string why;
    std::size_t count = 0;
    if (encoding.empty()) {
        if (!CellCount(chunk.width, chunk.height, cells.children, 1, count, why))
            FailAt(ownerLine, why);
        if (!cells.badTile.empty())
            throw TmxError{ cells.badTile };
        if (chunk.gids.size() != count)
            FailAt(ownerLine, "the tile data holds " + std::to_string(chunk.gids.size()) +
                                  " cells where the layer has " + std::to_string(count));
        return;
    }
    // A cell takes at least a digit and a comma in CSV; compressed base64
    // holds at most about a thousand cells in a byte.
    const double bytesPerCell = compression.empty() ? (encoding == "csv" ? 1.0 : 5.0) : 0.004;
    if (!CellCount(chunk.width, chunk.height, cells.text.size(), bytesPerCell, count, why) ||
        !DecodeTileData(cells.text, encoding, compression, count, chunk.gids, why))
        FailAt(ownerLine, why);
    std::string().swap(cells.text);
}

// One XML <tile> of tile data.  Its fault waits for the count to be checked.
void ReadCellTile(const XmlTag& tag, Cells& cells)
{
    try {
        const int64_t gid = XmlAttributes(tag).Integer("gid");
        if (gid < 0 || gid > UINT32_MAX)
            FailAt(tag.Line(), "gid " + std::to_string(gid) + " is not a 32-bit number");
        if (cells.badTile.empty())
            cells.chunk.gids.push_back(static_cast<uint32_t>(gid));
    } catch (const TmxError& error) {
        if (cells.badTile.empty())
            cells.badTile = error.why;
    }
}

// An <object>'s attributes.
void ReadObjectStart(const XmlTag& tag, TiledObject& object)
{
    const XmlAttributes a(tag);
    ReadObjectAttributes(a, object);
    if (a.Has("gid")) {
        const int64_t gid = a.Integer("gid");
        if (gid < 0 || gid > UINT32_MAX)
            FailAt(tag.Line(), "object " + std::to_string(object.id) + " has gid " + std::to_string(gid) +
                             ", not a 32-bit number");
        object.hasGid = true;
        object.gid = static_cast<uint32_t>(gid);
    }
}

// What an element open in the stream is: the root, a group's layers, a
// tile layer and its data, an object group and its objects, or something
// skipped with all it holds.
enum class In { Map, Template, Layers, TileLayer, Data, Chunk, ObjectGroup, Object, ObjectProperties, Property, Skip };

bool Is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// Whether an element of `parent` is gathered into a tree, and read when it ends.
bool Gathered(In parent, const char* name)
{
    switch (parent) {
    case In::Map:
        return Is(name, "properties") || Is(name, "tileset") || Is(name, "imagelayer");
    case In::Layers:
        return Is(name, "properties") || Is(name, "imagelayer");
    case In::TileLayer:
    case In::ObjectGroup:
        return Is(name, "properties");
    case In::Template:
        return Is(name, "tileset");
    default:
        return false;
    }
}

// A map or a template, element by element.  Each element open has a place
// on the stack saying what it is; an element gathered whole (a tileset, a
// list of properties, an image layer) goes into `tree` instead, and is
// read when it ends.
class TmxReader : public XmlHandler {
public:
    // Into `map` (a .tmx) or, with `map` null, into `object` and `tileset`
    // (a .tx).
    TmxReader(const std::string& path, const std::string& folder, TilesetShelf* shelf, TiledMap* map,
              TiledObject* object, TiledTileset* tileset)
        : path(path), folder(folder), shelf(shelf), map(map), txObject(object), txTileset(tileset)
    {
    }

    void Start(const XmlTag& tag) override;
    void Text(const char* text, std::size_t length) override;
    void End() override;

    bool hasObject = false, hasTileset = false;   // what a template held
    long rootLine = 0;
    std::size_t documentBytes = 0;                // the size of the whole document

private:
    struct Open {
        In in;
        TiledLayer* layer;   // the layer it is in, if any
    };

    void Root(const XmlTag& tag);
    void StartLayer(const XmlTag& tag, In parent);
    void StartInLayer(const XmlTag& tag, const Open& at);
    void TreeDone(const XmlElement& e);
    void Push(In in, TiledLayer* layer) { open.push_back({ in, layer }); }

    const std::string& path;
    const std::string folder;
    TilesetShelf* shelf;
    TiledMap* map;
    TiledObject* txObject;
    TiledTileset* txTileset;

    std::vector<Open> open;
    XmlTreeBuilder tree;
    In treeParent = In::Skip;   // what the element gathered into `tree` is in
    TiledLayer* treeLayer = nullptr;

    XmlElement layerTag;        // the open tile layer's own element, without children: its size
    std::string encoding, compression;
    bool dataHasChunks = false;
    Cells dataCells, chunkCells;
    TiledObject* object = nullptr;
    TiledProperty property;
    bool propertyHasValue = false;
    int64_t nextObjectId = 0;   // the map's, 0 when it has none
};

void TmxReader::Root(const XmlTag& tag)
{
    rootLine = tag.Line();
    const char* wanted = map ? "map" : "template";
    if (std::strcmp(tag.name, wanted) != 0)
        FailAt(tag.Line(), "the file holds a <" + std::string(tag.name) + ">, not a Tiled <" + wanted + ">");
    if (map) {
        map->file = path;
        ReadMapAttributes(XmlAttributes(tag), *map);
        const char* next = tag.Attribute("nextobjectid");
        if (!next || !ParseInteger(next, nextObjectId))
            nextObjectId = 0;
    }
    Push(map ? In::Map : In::Template, nullptr);
}

void TmxReader::Start(const XmlTag& tag)
{
    if (tree.Building()) {
        tree.Start(tag);
        return;
    }
    if (open.empty()) {
        Root(tag);
        return;
    }
    const Open at = open.back();
    const char* name = tag.name;
    if (Gathered(at.in, name)) {
        treeParent = at.in;
        treeLayer = at.layer;
        tree.Start(tag);
        return;
    }
    switch (at.in) {
    case In::Map:
    case In::Layers:
        StartLayer(tag, at.in);
        return;
    case In::Template:
        if (Is(name, "object")) {
            object = txObject;
            hasObject = true;
            ReadObjectStart(tag, *object);
            Push(In::Object, nullptr);
            return;
        }
        break;
    case In::ObjectGroup:
        if (Is(name, "object")) {
            at.layer->objects.emplace_back();
            object = &at.layer->objects.back();
            ReadObjectStart(tag, *object);
            Push(In::Object, at.layer);
            return;
        }
        break;
    case In::Object:
        if (Is(name, "properties")) {
            Push(In::ObjectProperties, at.layer);
            return;
        }
        if (ShapeNamed(name) != TiledShape::None) {
            object->shape = ShapeNamed(name);
            object->given |= GivenShape;
        }
        break;
    case In::ObjectProperties:
        if (Is(name, "property")) {
            const XmlAttributes a(tag);
            property.name = a.Text("name");
            property.type = a.Text("type", "string");
            // A text of several lines is written as the element's content.
            const char* value = tag.Attribute("value");
            propertyHasValue = value != nullptr;
            property.value = value ? value : "";
            Push(In::Property, at.layer);
            return;
        }
        break;
    case In::TileLayer:
    case In::Data:
    case In::Chunk:
        try {
            StartInLayer(tag, at);
        } catch (const TmxError& error) {
            throw InLayer(*at.layer, error);
        }
        return;
    case In::Property:
    case In::Skip:
        break;
    }
    Push(In::Skip, at.layer);
}

// A child of the map or of a group: a layer, or something skipped.
void TmxReader::StartLayer(const XmlTag& tag, In parent)
{
    std::vector<TiledLayer>& layers = parent == In::Map ? map->layers : open.back().layer->layers;
    const char* name = tag.name;
    In in = In::Skip;
    TiledLayer::Kind kind = TiledLayer::Tiles;
    if (Is(name, "layer")) {
        in = In::TileLayer;
    } else if (Is(name, "objectgroup")) {
        in = In::ObjectGroup;
        kind = TiledLayer::Objects;
    } else if (Is(name, "group")) {
        in = In::Layers;
        kind = TiledLayer::Group;
    }
    if (in == In::Skip) {
        Push(In::Skip, nullptr);
        return;
    }
    layers.emplace_back();
    TiledLayer& layer = layers.back();
    layer.kind = kind;
    ReadLayerAttributes(XmlAttributes(tag), true, layer);
    if (kind == TiledLayer::Objects) {
        layer.drawOrder = XmlAttributes(tag).Text("draworder", "topdown");
        // Tiled numbers a map's objects from 1 and writes the next free id,
        // so no group holds more: room for that many is made at once, not
        // copied at each step as the group grows (room never written takes
        // no memory).  A document has bytes for fewer than that many.
        const int64_t most = static_cast<int64_t>(documentBytes / 16);
        layer.objects.reserve(static_cast<std::size_t>(std::max<int64_t>(0, std::min(nextObjectId, most))));
    }
    if (kind == TiledLayer::Tiles) {
        // Its size is read when its data turns out to be the layer's own.
        layerTag = XmlElement();
        layerTag.name = tag.name;
        layerTag.line = tag.Line();
        for (const char* const* a = tag.attributes; a && a[0]; a += 2)
            layerTag.attributes.emplace_back(a[0], a[1]);
    }
    Push(in, &layer);
}

// A child of a tile layer, of its <data> or of a <chunk>.
void TmxReader::StartInLayer(const XmlTag& tag, const Open& at)
{
    const char* name = tag.name;
    if (at.in == In::TileLayer && Is(name, "data")) {
        const XmlAttributes a(tag);
        encoding = a.Text("encoding");
        compression = a.Text("compression");
        dataHasChunks = false;
        dataCells = Cells();
        dataCells.ownerLine = layerTag.line;
        Push(In::Data, at.layer);
        return;
    }
    if (at.in == In::Data && Is(name, "chunk")) {
        dataHasChunks = true;
        chunkCells = Cells();
        chunkCells.ownerLine = tag.Line();
        ReadChunkAttributes(XmlAttributes(tag), false, chunkCells.chunk);
        Push(In::Chunk, at.layer);
        return;
    }
    if (at.in == In::Data || at.in == In::Chunk) {
        Cells& cells = at.in == In::Chunk ? chunkCells : dataCells;
        cells.children++;
        if (encoding.empty() && Is(name, "tile"))
            ReadCellTile(tag, cells);
    }
    Push(In::Skip, at.layer);
}

void TmxReader::Text(const char* text, std::size_t length)
{
    if (tree.Building()) {
        tree.Text(text, length);
        return;
    }
    const In in = open.empty() ? In::Skip : open.back().in;
    if (in == In::Data && !encoding.empty())
        dataCells.text.append(text, length);
    else if (in == In::Chunk && !encoding.empty())
        chunkCells.text.append(text, length);
    else if (in == In::Property && !propertyHasValue)
        property.value.append(text, length);
}

void TmxReader::End()
{
    if (tree.Building()) {
        tree.End();
        if (!tree.Building())
            TreeDone(tree.Tree());
        return;
    }
    const Open at = open.back();
    open.pop_back();
    try {
        if (at.in == In::Chunk) {
            FinishCells(chunkCells, encoding, compression);
            at.layer->chunks.push_back(std::move(chunkCells.chunk));
        } else if (at.in == In::Data && !dataHasChunks) {
            ReadChunkAttributes(XmlAttributes(layerTag), true, dataCells.chunk);
            FinishCells(dataCells, encoding, compression);
            at.layer->chunks.push_back(std::move(dataCells.chunk));
        }
    } catch (const TmxError& error) {
        throw InLayer(*at.layer, error);
    }
    // A group much smaller than the room made for it gives the rest back.
    if (at.in == In::ObjectGroup && at.layer->objects.capacity() > 2 * at.layer->objects.size())
        at.layer->objects.shrink_to_fit();
    if (at.in == In::Property)
        AddObjectProperty(*object, std::move(property));
}

// An element gathered whole has ended.
void TmxReader::TreeDone(const XmlElement& e)
{
    if (e.name == "properties") {
        ReadPropertyList(e, treeParent == In::Map ? map->properties : treeLayer->properties);
    } else if (e.name == "tileset" && map) {
        map->tilesets.emplace_back();
        ReadTilesetElement(e, path, folder, shelf, map->tilesets.back());
    } else if (e.name == "tileset") {
        ReadTilesetElement(e, path, folder, nullptr, *txTileset);
        hasTileset = true;
    } else if (e.name == "imagelayer") {
        std::vector<TiledLayer>& layers = treeParent == In::Map ? map->layers : treeLayer->layers;
        layers.emplace_back();
        TiledLayer& layer = layers.back();
        layer.kind = TiledLayer::Image;
        ReadLayerAttributes(XmlAttributes(e), true, layer);
        ReadProperties(e, layer.properties);
        for (const XmlElement& image : e.children)
            if (image.name == "image")
                layer.image = XmlAttributes(image).Text("source");
    }
}

// The bytes of a map file, piece by piece.
class FileSource : public XmlSource {
public:
    explicit FileSource(std::ifstream& in) : in(in) {}
    bool Read(char* buffer, std::size_t most, std::size_t& got, std::string& why) override
    {
        in.read(buffer, static_cast<std::streamsize>(most));
        got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) {
            why = "read error";
            return false;
        }
        return true;
    }

private:
    std::ifstream& in;
};

// A map of `bytes` bytes from `source`.
bool ReadTmx(XmlSource& source, std::size_t bytes, const std::string& path, const std::string& folder,
             TiledMap& map, std::string& why, TilesetShelf* shelf)
{
    TilesetShelf own;
    try {
        map = TiledMap();
        TmxReader reader(path, folder, shelf ? shelf : &own, &map, nullptr, nullptr);
        reader.documentBytes = bytes;
        if (!ReadXmlStream(source, reader, why)) {
            why = path + ": " + why;
            return false;
        }
        if (!ResolveTemplates(map, folder, why))
            return false;
    } catch (const TmxError& error) {
        why = Named(path, error.why);
        return false;
    } catch (const std::bad_alloc&) {
        map = TiledMap();
        why = path + ": out of memory";
        return false;
    }
    return true;
}

} // namespace

bool ReadTmxText(const char* data, std::size_t size, const std::string& path, const std::string& folder, TiledMap& map,
                 std::string& why, TilesetShelf* shelf)
{
    XmlMemorySource source(data, size);
    return ReadTmx(source, size, path, folder, map, why, shelf);
}

// The file is read in pieces as it is parsed: a map of 20 MB is never in
// memory whole.
bool ReadTmxMap(const std::string& path, TiledMap& map, std::string& why, TilesetShelf* shelf)
{
    std::ifstream in;
    if (!OpenRegularFile(path, in, why)) {
        why = path + ": " + why;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff bytes = in.tellg();
    in.seekg(0, std::ios::beg);
    FileSource source(in);
    return ReadTmx(source, bytes > 0 ? static_cast<std::size_t>(bytes) : 0, path, FolderOf(path), map, why, shelf);
}

bool ReadTxFile(const std::string& path, TiledObject& object, TiledTileset& tileset, bool& hasTileset,
                std::string& why)
{
    std::string bytes;
    hasTileset = false;
    if (!ReadMapFile(path, bytes, why))
        return false;
    try {
        TmxReader reader(path, FolderOf(path), nullptr, nullptr, &object, &tileset);
        XmlMemorySource source(bytes.data(), bytes.size());
        if (!ReadXmlStream(source, reader, why)) {
            why = path + ": " + why;
            return false;
        }
        hasTileset = reader.hasTileset;
        if (!reader.hasObject)
            FailAt(reader.rootLine, "the template holds no <object>");
    } catch (const TmxError& error) {
        why = Named(path, error.why);
        return false;
    } catch (const std::bad_alloc&) {
        why = path + ": out of memory";
        return false;
    }
    return true;
}
