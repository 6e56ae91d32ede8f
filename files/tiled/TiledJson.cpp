// TiledJson.cpp -- Tiled's JSON formats: the values of a map, and a tileset
// or a template file, into a TiledMap's parts.
//
// nlohmann's parser reads the text; this file picks the keys.  A map's text
// is streamed by files/tiled/TiledJsonMap.cpp, which hands its layers and
// the rest here as they end (files/tiled/TiledJsonParts.h); a tileset's or a
// template's file is small, and read here whole.  A problem is thrown as a
// JsonError and caught at the entry points, which put the file's name in
// front of it.
#include "files/tiled/TiledJsonParts.h"

#include "files/tiled/TiledAttributes.h"

#include <cmath>
#include <cstring>

using namespace tiled_json;

namespace {

// Gives null alike for a value that is not an object, a missing key and an explicit null, so
// callers treat all three as "not given". The pointer leads into `object` itself and is good only
// while that value lives unchanged.
const json* Member(const json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The same in a list of members, where the last of two of a name counts.
const json* Member(const JsonMembers& members, const char* key)
{
    const std::size_t length = std::strlen(key);
    // Going backwards makes the first match the last one written. A null there counts as missing
    // even when an earlier member of the same name held a value: x = 1 followed by x = null gives
    // null.
    for (auto m = members.rbegin(); m != members.rend(); ++m)
        if (m->first.size() == length && m->first.compare(key) == 0)
            return m->second.is_null() ? nullptr : &m->second;
    return nullptr;
}

// An object's members, for the readers both formats share: a value's, or
// a list's.
class JsonAttributes : public TiledAttributes {
public:
    // Keeps a pointer, not a copy, so the value must outlive this reader. Each constructor sets
    // just one of the two pointers, and Find chooses by whether `object` is set.
    explicit JsonAttributes(const json& value) : object(&value) {}
    explicit JsonAttributes(const JsonMembers& list) : members(&list) {}

    // The member `key`, or null when it is missing or null.
    const json* Find(const char* key) const { return object ? Member(*object, key) : Member(*members, key); }

    bool Has(const char* key) const override { return Find(key) != nullptr; }

    std::string Text(const char* key, const char* otherwise = "") const override
    {
        const json* value = Find(key);
        if (!value)
            return otherwise;
        // The default stands in only for a missing or null member. A value of the wrong type is an
        // error, so 5 where a string belongs is refused and not turned into text.
        if (!value->is_string())
            Fail(Shown(key) + " is not a string");
        return value->get<std::string>();
    }

    double Number(const char* key, double otherwise = 0) const override
    {
        const json* value = Find(key);
        if (!value)
            return otherwise;
        if (!value->is_number())
            Fail(Shown(key) + " is not a number");
        const double number = value->get<double>();
        if (!std::isfinite(number))
            Fail(Shown(key) + " is not a finite number");
        return number;
    }

    bool Flag(const char* key, bool otherwise) const override
    {
        const json* value = Find(key);
        if (!value)
            return otherwise;
        // Only JSON's own true and false pass; 1 or "true" is refused.
        if (!value->is_boolean())
            Fail(Shown(key) + " is not true or false");
        return value->get<bool>();
    }

    // Throws without the file's name, which the entry points add. Because it never returns, the
    // getters above can go on to convert the value right after their check.
    [[noreturn]] void Fail(const std::string& why) const override { throw JsonError{ why }; }

protected:
    std::string Shown(const char* key) const override { return std::string("\"") + key + "\""; }

    // False, with `exact` left as it was, when the member is missing or is not written as an
    // integer; 3.0 is a floating-point number to the parser and also gives false.
    bool Exact(const char* key, int64_t& exact) const override
    {
        const json* value = Find(key);
        if (!value || !value->is_number_integer())
            return false;
        // The parser keeps non-negative integers as unsigned 64-bit values. 9223372036854775807
        // still fits, but 9223372036854775808 would turn negative in the conversion below, so it
        // is refused first.
        if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(INT64_MAX))
            Fail(Shown(key) + " is " + value->dump() + ", too large");
        exact = value->get<int64_t>();
        return true;
    }

private:
    const json* object = nullptr;
    const JsonMembers* members = nullptr;
};

// What an object is called in messages: "layer 3 \"walls\"".
std::string WhereIn(const JsonAttributes& a, const char* kind)
{
    std::string where = kind;
    const json* id = a.Find("id");
    // Id and name are looked up with Find and quietly skipped when they have the wrong type. This
    // text is built while another error is being reported, and Text would throw a new one in its
    // place.
    if (id && id->is_number_integer())
        where += " " + id->dump();
    const json* name = a.Find("name");
    if (name && name->is_string())
        where += " \"" + name->get<std::string>() + "\"";
    return where;
}

// The array `value` (the member `key`, or null), or an empty one.
const json& ListOf(const json* value, const char* key)
{
    // Static because a reference to it is returned; a local array would be gone by the time the
    // caller loops over it.
    static const json empty = json::array();
    if (!value)
        return empty;
    if (!value->is_array())
        throw JsonError{ std::string("\"") + key + "\" is not a list" };
    return *value;
}

const json& List(const json& object, const char* key) { return ListOf(Member(object, key), key); }

// Appends to `properties` in the order of the text and merges no duplicates.
void ReadProperties(const JsonAttributes& a, TiledProperties& properties)
{
    for (const json& p : ListOf(a.Find("properties"), "properties")) {
        TiledProperty property;
        property.name = JsonAttributes(p).Text("name");
        property.type = JsonAttributes(p).Text("type", "string");
        // Every value is kept as text: a string as it is, anything else as its JSON spelling, so
        // true becomes "true" and 12 becomes "12". A missing or null value becomes the empty
        // string.
        const json* value = Member(p, "value");
        if (!value)
            property.value.clear();
        else if (value->is_string())
            property.value = value->get<std::string>();
        else
            property.value = value->dump();
        properties.push_back(std::move(property));
    }
}

// Leaves tile.id to the caller, because the two forms of the tile list keep the id in different
// places.
void ReadTile(const json& e, TiledTile& tile)
{
    tile.image = JsonAttributes(e).Text("image");
    tile.imageWidth = JsonAttributes(e).Integer("imagewidth");
    tile.imageHeight = JsonAttributes(e).Integer("imageheight");
    const json& animation = List(e, "animation");
    // Only the first frame of an animation is kept. Without one, firstFrame keeps the value the
    // tile was created with.
    if (!animation.empty())
        tile.firstFrame = JsonAttributes(animation[0]).Integer("tileid");
    ReadProperties(JsonAttributes(e), tile.properties);
}

// Serves tilesets embedded in a map or template as well as tileset files. It does not set the file
// or folder; the caller does that.
void ReadTilesetBody(const json& t, TiledTileset& tileset)
{
    ReadTilesetAttributes(JsonAttributes(t), tileset);
    tileset.image = JsonAttributes(t).Text("image");
    tileset.imageWidth = JsonAttributes(t).Integer("imagewidth");
    tileset.imageHeight = JsonAttributes(t).Integer("imageheight");
    tileset.trans = JsonAttributes(t).Text("transparentcolor");
    // The colour is kept without its leading mark: "#ff00ff" is stored as "ff00ff".
    if (!tileset.trans.empty() && tileset.trans[0] == '#')
        tileset.trans.erase(0, 1);
    if (const json* offset = Member(t, "tileoffset")) {
        tileset.tileOffsetX = JsonAttributes(*offset).Integer("x");
        tileset.tileOffsetY = JsonAttributes(*offset).Integer("y");
    }
    ReadProperties(JsonAttributes(t), tileset.properties);
    const json* tiles = Member(t, "tiles");
    if (tiles && tiles->is_object()) {
        // Tiled before 1.2 kept the tiles in an object keyed by id.
        for (const auto& e : tiles->items()) {
            TiledTile tile;
            const std::string& key = e.key();
            // At most nine digits keeps std::stoll from overflowing, and the test for an empty key
            // keeps it from throwing an exception that is not a JsonError. "12" passes; "-1", "1a"
            // and a ten-digit key are refused.
            if (key.empty() || key.size() > 9 || key.find_first_not_of("0123456789") != std::string::npos)
                throw JsonError{ "the tile id \"" + key + "\" is not a number" };
            tile.id = std::stoll(key);
            ReadTile(e.value(), tile);
            tileset.tiles.push_back(std::move(tile));
        }
        return;
    }
    // Reached when "tiles" is a list or missing; List refuses any other type.
    for (const json& e : List(t, "tiles")) {
        TiledTile tile;
        tile.id = JsonAttributes(e).Integer("id");
        ReadTile(e, tile);
        tileset.tiles.push_back(std::move(tile));
    }
}

// The cells of a layer or a chunk: a list of numbers, streamed into
// `cells`, or base64 text.
void ReadCells(const json& owner, JsonCells& cells, const std::string& encoding, const std::string& compression,
               TiledChunk& chunk)
{
    const json* data = Member(owner, "data");
    std::string why;
    std::size_t count = 0;
    // Missing data is accepted only when the layer or chunk has no cells. The reason CellCount
    // gives is dropped here for a plainer message.
    if (!data) {
        if (!CellCount(chunk.width, chunk.height, 0, 1, count, why) || count != 0)
            throw JsonError{ "there is no tile data" };
        return;
    }
    // The numbers were already collected in `cells` while the text was streamed, so the list only
    // tells which form the data has. Its own elements are not looked at.
    if (data->is_array()) {
        const std::size_t size = cells.gids.size();
        if (!CellCount(chunk.width, chunk.height, size, 1, count, why))
            throw JsonError{ why };
        // The list must fill the area exactly: a 10 x 10 layer with 99 numbers is refused, as is
        // one with 101.
        if (size != count)
            throw JsonError{ "the tile data holds " + std::to_string(size) + " cells where the layer has " +
                             std::to_string(count) };
        if (!cells.firstNonGid.empty())
            throw JsonError{ "the tile data holds " + cells.firstNonGid + ", not a gid" };
        // Moved, not copied, so `cells` can be used only once.
        chunk.gids = std::move(cells.gids);
        return;
    }
    if (!data->is_string())
        throw JsonError{ "the tile data is neither a list nor a string" };
    const std::string& text = data->get_ref<const std::string&>();
    // A four-byte gid takes 16/3, about 5.33, base64 characters, so 5.0 stays just below what
    // uncompressed text needs: 10000 cells take some 53300 characters, above 50000. Compressed
    // text can be far shorter, hence the much smaller figure.
    const double bytesPerCell = compression.empty() ? 5.0 : 0.004;
    // The order matters: CellCount works out `count` and can refuse the size before DecodeTileData
    // is given that count to decode to.
    if (!CellCount(chunk.width, chunk.height, text.size(), bytesPerCell, count, why) ||
        !DecodeTileData(text, encoding.empty() ? "base64" : encoding, compression, count, chunk.gids, why))
        throw JsonError{ why };
}

// A tile layer's cells: its chunks, or the whole layer as one.
void ReadTileLayer(JsonLayer& parts)
{
    const json& l = parts.value;
    TiledLayer& layer = parts.layer;
    const JsonAttributes a(l);
    // Encoding and compression are stated once on the layer and hold for each of its chunks.
    const std::string encoding = a.Text("encoding"), compression = a.Text("compression");
    if (Member(l, "chunks")) {
        // Called only for its check that "chunks" is a list; the chunks themselves come from
        // parts.chunks.
        List(l, "chunks");   // a list streamed by is left here empty
        for (JsonChunk& c : parts.chunks) {
            TiledChunk chunk;
            ReadChunkAttributes(JsonAttributes(c.value), false, chunk);
            ReadCells(c.value, c.cells, encoding, compression, chunk);
            layer.chunks.push_back(std::move(chunk));
        }
    } else {
        TiledChunk chunk;
        ReadChunkAttributes(a, true, chunk);
        ReadCells(l, parts.cells, encoding, compression, chunk);
        layer.chunks.push_back(std::move(chunk));
    }
}

void ReadObjectFrom(const JsonAttributes& a, TiledObject& object)
{
    ReadObjectAttributes(a, object);
    if (a.Has("gid")) {
        const int64_t gid = a.Integer("gid");
        // The whole unsigned 32-bit range is allowed because Tiled keeps flip flags in the top
        // bits: 2147483649 is tile 1 flipped horizontally. Checking before the cast keeps a larger
        // number from wrapping to some other tile.
        if (gid < 0 || gid > UINT32_MAX)
            throw JsonError{ "gid " + std::to_string(gid) + " is not a 32-bit number" };
        object.hasGid = true;
        object.gid = static_cast<uint32_t>(gid);
    }
    // These two are flags, so "ellipse": false leaves the shape alone, while the three below count
    // by their mere presence. When several are given, the last one tested wins.
    for (const char* shape : { "ellipse", "point" })
        if (a.Flag(shape, false))
            object.shape = ShapeNamed(shape);
    for (const char* shape : { "polygon", "polyline", "text" })
        if (a.Has(shape))
            object.shape = ShapeNamed(shape);
    // Marks the shape as given even when the flag is false, which the shape alone would not show.
    for (const char* shape : { "ellipse", "point", "polygon", "polyline", "text" })
        if (a.Has(shape))
            object.given |= GivenShape;
    TiledProperties properties;
    ReadProperties(a, properties);
    for (TiledProperty& property : properties)
        AddObjectProperty(object, std::move(property));
}

} // namespace

namespace tiled_json {

std::string Where(const json& value, const char* kind) { return WhereIn(JsonAttributes(value), kind); }
std::string Where(const JsonMembers& members, const char* kind) { return WhereIn(JsonAttributes(members), kind); }

void ReadObject(const json& o, TiledObject& object) { ReadObjectFrom(JsonAttributes(o), object); }
void ReadObject(const JsonMembers& o, TiledObject& object) { ReadObjectFrom(JsonAttributes(o), object); }

// Finishes a layer whose long lists were streamed into `parts` beforehand; parts.value holds its
// remaining members. The type decides which of the streamed pieces count.
void ReadLayer(JsonLayer& parts)
{
    const json& l = parts.value;
    TiledLayer& layer = parts.layer;
    try {
        const std::string type = JsonAttributes(l).Text("type");
        // Tiled reads a layer without `visible` and `opacity` as hidden
        // and fully transparent.
        ReadLayerAttributes(JsonAttributes(l), false, layer);
        ReadProperties(JsonAttributes(l), layer.properties);
        if (type == "tilelayer") {
            layer.kind = TiledLayer::Tiles;
            ReadTileLayer(parts);
        } else if (type == "objectgroup") {
            layer.kind = TiledLayer::Objects;
            layer.drawOrder = JsonAttributes(l).Text("draworder", "topdown");
            List(l, "objects");
            // An error met while streaming the objects is held back until here, where the type is
            // known. In a layer of another type it is never raised, and the objects are dropped
            // below.
            if (!parts.objectError.empty())
                throw JsonError{ parts.objectError };
        } else if (type == "imagelayer") {
            layer.kind = TiledLayer::Image;
            layer.image = JsonAttributes(l).Text("image");
        } else if (type == "group") {
            layer.kind = TiledLayer::Group;
            List(l, "layers");
            // Held back like the object error. Thrown inside the try, it gets this group's name
            // put in front of it.
            if (!parts.layerError.empty())
                throw JsonError{ parts.layerError };
        } else {
            throw JsonError{ "the layer type \"" + type + "\" is not known" };
        }
    } catch (const JsonError& error) {
        // Adds which layer it was, as in: layer 3 "walls": there is no tile data.
        throw JsonError{ Where(l, "layer") + ": " + error.why };
    }
    // What the text held that this type of layer does not have.
    if (layer.kind != TiledLayer::Objects)
        layer.objects.clear();
    if (layer.kind != TiledLayer::Group)
        layer.layers.clear();
}

void ReadMapRest(const json& root, const std::string& layerError, const std::string& path, const std::string& folder,
                 TiledMap& map, TilesetShelf& shelf)
{
    // A missing type passes as a map, but any other type, such as "tileset", is refused.
    if (!root.is_object() || JsonAttributes(root).Text("type", "map") != "map")
        throw JsonError{ "the file is not a Tiled map" };
    map.file = path;
    ReadMapAttributes(JsonAttributes(root), map);
    ReadProperties(JsonAttributes(root), map.properties);
    for (const json& t : List(root, "tilesets")) {
        TiledTileset tileset;
        const std::string source = ReadTilesetReference(JsonAttributes(t), path, folder, tileset);
        if (!source.empty()) {
            std::string why;
            // The \x01 in front tells Named that the message already carries a file name, so the
            // map's path is not added to it.
            if (!ReadExternalTileset(source, tileset, why, &shelf))
                throw JsonError{ "\x01" + why };   // already names its file
        } else {
            try {
                ReadTilesetBody(t, tileset);
            } catch (const JsonError& error) {
                throw JsonError{ Where(t, "tileset") + ": " + error.why };
            }
        }
        map.tilesets.push_back(std::move(tileset));
    }
    List(root, "layers");
    // Raised only after the type check and the tilesets, so a file that is not a map is reported
    // as such and not by a fault in its layers.
    if (!layerError.empty())
        throw JsonError{ layerError };
    std::string why;
    // Runs last, when all the tilesets of the map are in place.
    if (!ResolveTemplates(map, folder, why))
        throw JsonError{ "\x01" + why };
}

} // namespace tiled_json

namespace {

// The deepest nesting of [ and { in the text, strings skipped; it stops
// counting once past `limit`.  Checked before parsing, because a parse
// callback would make nlohmann's parser slow on long lists of objects.
int NestingDepth(const char* data, std::size_t size, int limit)
{
    // Holds the current depth, so the result means something only against `limit`: balanced text
    // ends at 0, and text too deep returns limit + 1 at once. With limit 2, {"a":[[1]]} returns 3
    // at the second [.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string and brackets after it are
            // still taken as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return depth;
        } else if (c == ']' || c == '}') {
            // A stray closing bracket can take this below 0; the parser then refuses the text.
            --depth;
        }
    }
    return depth;
}

// Parses the text, refusing documents nested deeper than MaxDepth.
bool Parse(const char* data, std::size_t size, const std::string& path, json& root, std::string& why)
{
    // Exactly MaxDepth levels are still accepted.
    if (NestingDepth(data, size, MaxDepth) > MaxDepth) {
        why = path + ": values nested more than " + std::to_string(MaxDepth) + " deep";
        return false;
    }
    try {
        root = json::parse(data, data + size);
        return true;
    } catch (const json::exception& error) {
        why = path + ": not JSON: " + error.what();
    } catch (const std::bad_alloc&) {
        why = path + ": out of memory";
    }
    return false;
}

} // namespace

std::string tiled_json::Named(const std::string& path, const std::string& why)
{
    // Turns "\x01a.tsj: out of memory" into "a.tsj: out of memory", and puts `path` in front of
    // any unmarked reason.
    return !why.empty() && why[0] == '\x01' ? why.substr(1) : path + ": " + why;
}

bool ReadJsonTilesetFile(const std::string& path, TiledTileset& tileset, std::string& why)
{
    return CatchJsonErrors(path, why, [&] {
        std::string bytes;
        json root;
        if (!ReadMapFile(path, bytes, why, MaxTilesetBytes))
            return false;
        // ReadMapFile and Parse fill `why` themselves, so a plain false is enough; faults in the
        // content are thrown instead.
        if (!Parse(bytes.data(), bytes.size(), path, root, why))
            return false;
        // Only the outer form is checked; the "type" member is not looked at.
        if (!root.is_object())
            throw JsonError{ "the file is not a Tiled tileset" };
        tileset.file = path;
        // The tileset's image names are relative to this folder; ImportInputs joins the two.
        tileset.folder = FolderOf(path);
        ReadTilesetBody(root, tileset);
        return true;
    });
}

bool ReadJsonTemplateFile(const std::string& path, TiledObject& object, TiledTileset& tileset, bool& hasTileset,
                          std::string& why)
{
    std::string bytes;
    json root;
    // Set before anything can fail, so the caller finds a defined value on every early return.
    hasTileset = false;
    if (!ReadMapFile(path, bytes, why) || !Parse(bytes.data(), bytes.size(), path, root, why))
        return false;
    return CatchJsonErrors(path, why, [&] {
        if (!root.is_object() || JsonAttributes(root).Text("type") != "template" || !Member(root, "object"))
            throw JsonError{ "the file is not a Tiled template" };
        if (const json* t = Member(root, "tileset")) {
            const std::string source = ReadTilesetReference(JsonAttributes(*t), path, FolderOf(path), tileset);
            if (!source.empty()) {
                if (!ReadExternalTileset(source, tileset, why))
                    return false;
            } else {
                ReadTilesetBody(*t, tileset);
            }
            // Set only once the tileset has been read in full, whether from its own file or from
            // the template.
            hasTileset = true;
        }
        // Member cannot be null here, since the check at the top refused a template without an
        // object.
        ReadObject(*Member(root, "object"), object);
        return true;
    });
}
