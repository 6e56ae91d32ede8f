// TiledExportJson.cpp -- the JSON writer of the export (files/tiled/TiledExport.h),
// over the layout the TMX writer prints as well (files/tiled/TiledExportParts.h).
#include "files/tiled/TiledExportParts.h"

#include <array>
#include <cstdio>

using namespace tiled_export;

namespace {

//
// JSON, as Tiled's JSON plugin writes it: keys in order, the first member of
// the map on the opening line, array elements indented seven past their key.
//

// A JSON string as Tiled writes it: "/" escaped, and everything past ASCII
// as \u escapes of UTF-16 (lower-case hex).  `s` is valid UTF-8.
std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    // Appends one UTF-16 code unit; the eight-byte buffer holds the backslash, the "u", four
    // digits and the terminating zero, so `u` must not exceed 0xFFFF.
    auto unit = [&](unsigned u) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04x", u);
        out += hex;
    };
    // NextCodePoint moves `i` past each character, but leaves it where it was when it returns -1.
    // The loop therefore ends only on valid UTF-8, which ExportTiledMap checks for the level's
    // names and the map name before any writer runs.
    for (size_t i = 0; i < s.size();) {
        const long cp = NextCodePoint(s, i);
        switch (cp) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (cp >= 0x20 && cp < 0x80) {
                out += char(cp);
            } else if (cp < 0x10000) {
                unit(unsigned(cp));
            } else {
                unit(unsigned(0xD800 + ((cp - 0x10000) >> 10)));
                unit(unsigned(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            }
        }
    }
    return out + "\"";
}

// The pieces of Tiled's JSON layout, written straight into one string (a
// map of 100,000 blocks is some 50 MB of text).  An object's braces stand at
// column `indent` and its members one further in; the map's first member
// shares the opening line.  Array elements stand seven columns past their
// key and are separated by ", " and a line end.
struct JsonObjectWriter {
    std::string& out;
    int indent;
    bool top;
    bool first = true;

    JsonObjectWriter(std::string& o, int column, bool isMap = false) : out(o), indent(column), top(isMap)
    {
        // The opening brace is written on construction, so a nested writer may be made only after
        // the parent's Key() has put the member name into the same string.
        out += top ? "{ " : "{\n";
    }
    // Starts member `key`; the caller appends its value.
    std::string& Key(const char* key)
    {
        // The comma is written before a member, not after it, so the last one has none and End()
        // needs no clean-up. A nested value must thus be finished before the next Key() call on
        // its parent.
        if (!first)
            out += ",\n";
        if (!first || !top)
            out.append(size_t(indent + 1), ' ');
        first = false;
        out += '"';
        // The key goes out unescaped, which suits the plain literals passed here; text from the
        // level goes through JsonString.
        out += key;
        out += "\":";
        return out;
    }
    void End()
    {
        out += '\n';
        out.append(size_t(indent), ' ');
        out += '}';
    }
};

// Writes the brackets, separators and indentation of an array, while its elements are written by
// JsonObjectWriters made at Column(). With the key at column 1 the elements stand at 8 and their
// members at 9; an array under such a member has its elements at 16.
struct JsonArrayWriter {
    std::string& out;
    int indent;
    // Keeps the count given to the constructor and does not go down as elements are written; End()
    // reads it to tell an empty array from a filled one.
    size_t left;   // elements still to come

    // An array of `count` objects whose key stands at column `keyIndent`.
    JsonArrayWriter(std::string& o, int keyIndent, size_t count) : out(o), indent(keyIndent + 7), left(count)
    {
        // An empty array is closed at once, so Next() must not be called on it and End() then adds
        // nothing.
        out += count ? "[\n" : "[]";
    }
    // Starts the next element: an object at column Column().
    void Next(bool firstElement)
    {
        if (!firstElement)
            out += ", \n";
        out.append(size_t(indent), ' ');
    }
    int Column() const { return indent; }
    void End()
    {
        if (left)
            out += ']';
    }
};

// An array of properties (name, type, value already formatted).
void JsonProperties(std::string& out, int keyIndent, const std::vector<std::array<std::string, 3>>& properties)
{
    JsonArrayWriter array(out, keyIndent, properties.size());
    for (size_t i = 0; i < properties.size(); i++) {
        array.Next(i == 0);
        JsonObjectWriter p(out, array.Column());
        p.Key("name") += JsonString(properties[i][0]);
        p.Key("type") += JsonString(properties[i][1]);
        // The value is appended as ready JSON text: strings must already have been through
        // JsonString, while numbers and booleans go in bare.
        p.Key("value") += properties[i][2];
        p.End();
    }
    array.End();
}

// Gives the properties in key order, with the two names already quoted and escaped, since
// JsonProperties does not escape values.
std::vector<std::array<std::string, 3>> LevelProperties(const TiledExportInput& level, bool blank)
{
    std::vector<std::array<std::string, 3>> p;
    if (blank)
        p.push_back({"LevelBlank", "bool", "true"});
    p.push_back({"LevelImage", "string", JsonString(level.imageName)});
    p.push_back({"LevelMask", "string", JsonString(level.maskName)});
    return p;
}

void JsonCanvasLayer(std::string& out, int column, const TiledExportInput& level, const MapLayout& m)
{
    JsonObjectWriter canvas(out, column);
    canvas.Key("id") += "1";
    canvas.Key("image") += JsonString(m.canvasName);
    canvas.Key("locked") += "true";
    canvas.Key("name") += "\"canvas\"";
    // The canvas position is carried by the layer's offset in pixels; `x` and `y` below stay 0.
    canvas.Key("offsetx") += Num(level.canvasX);
    canvas.Key("offsety") += Num(level.canvasY);
    canvas.Key("opacity") += "1";
    canvas.Key("type") += "\"imagelayer\"";
    canvas.Key("visible") += "true";
    canvas.Key("x") += "0";
    canvas.Key("y") += "0";
    canvas.End();
}

void JsonBlocksLayer(std::string& out, int column, const TiledExportInput& level, const MapLayout& m)
{
    JsonObjectWriter layer(out, column);
    layer.Key("draworder") += "\"index\"";
    layer.Key("id") += "2";
    layer.Key("name") += "\"blocks\"";
    // Only the key is written here; the array writer on the next line appends the value to the
    // same string.
    layer.Key("objects");
    JsonArrayWriter objects(out, column + 1, level.blocks.size());
    std::vector<std::array<std::string, 3>> properties;
    for (size_t i = 0; i < level.blocks.size(); i++) {
        const LevelBlock& b = level.blocks[i];
        objects.Next(i == 0);
        JsonObjectWriter o(out, objects.Column());
        o.Key("gid") += Num(m.gids[i]);
        o.Key("height") += Num(b.height);
        o.Key("id") += Num(static_cast<long long>(i) + 1);
        o.Key("name") += "\"\"";
        properties.clear();
        if (m.blank[i] && b.height == 0)
            properties.push_back({"BlockHeight", "int", "0"});
        if (m.blank[i] && b.width == 0)
            properties.push_back({"BlockWidth", "int", "0"});
        // The order BlockHeight, BlockWidth, PowerUpType, type is alphabetical with capitals
        // first, and matches the TMX writer's.
        properties.push_back({"PowerUpType", "int", Num(b.PowerUpType)});
        // A drawn block's frame can be got back from its gid, which is firstGid + type - 1. Blank
        // blocks all share one gid, so their frame has to be stored separately.
        if (m.blank[i])
            properties.push_back({"type", "int", Num(b.type)});
        o.Key("properties");
        JsonProperties(out, objects.Column() + 1, properties);
        o.Key("rotation") += "0";
        o.Key("type") += "\"\"";
        o.Key("visible") += "true";
        o.Key("width") += Num(b.width);
        o.Key("x") += Num(b.x);
        // Tile objects are anchored at their bottom edge, so a block with its top at 40 and a
        // height of 20 gets y 60. The sum is widened first so that it cannot overflow an int.
        o.Key("y") += Num(static_cast<long long>(b.y) + b.height);
        o.End();
    }
    objects.End();
    layer.Key("opacity") += "1";
    layer.Key("type") += "\"objectgroup\"";
    layer.Key("visible") += "true";
    layer.Key("x") += "0";
    layer.Key("y") += "0";
    layer.End();
}

void JsonTilesets(std::string& out, int keyIndent, const TiledExportInput& level, const MapLayout& m)
{
    // Layout sets blankGid whenever there are no sizes, so at least one tileset is written and the
    // level's names always have a place.
    JsonArrayWriter tilesets(out, keyIndent, m.sizes.size() + (m.blankGid ? 1 : 0));
    bool first = true;
    // The tilesets share one picture and differ in how they cut it: a 320 x 64 picture has 10
    // columns and 40 tiles at 32 x 16, but 5 columns and 5 tiles at 64 x 64.
    for (const TilesetSize& s : m.sizes) {
        tilesets.Next(first);
        first = false;
        JsonObjectWriter t(out, tilesets.Column());
        t.Key("columns") += Num(s.columns);
        t.Key("firstgid") += Num(s.firstGid);
        t.Key("image") += JsonString(m.tilesName);
        t.Key("imageheight") += Num(m.pictureHeight);
        t.Key("imagewidth") += Num(m.pictureWidth);
        t.Key("margin") += "0";
        t.Key("name") += JsonString("tiles " + Num(s.width) + "x" + Num(s.height));
        t.Key("properties");
        JsonProperties(out, tilesets.Column() + 1, LevelProperties(level, false));
        t.Key("spacing") += "0";
        t.Key("tilecount") += Num(s.tileCount);
        t.Key("tileheight") += Num(s.height);
        t.Key("tilewidth") += Num(s.width);
        t.End();
    }
    if (m.blankGid) {
        // `first` is still true here when no block draws anything, and the blank tileset then
        // opens the array without a separator.
        tilesets.Next(first);
        JsonObjectWriter t(out, tilesets.Column());
        // Zero columns mark a tileset made of separate pictures: the image is named by the tile in
        // `tiles`, not by the tileset.
        t.Key("columns") += "0";
        t.Key("firstgid") += Num(m.blankGid);
        t.Key("margin") += "0";
        t.Key("name") += "\"blank\"";
        t.Key("properties");
        JsonProperties(out, tilesets.Column() + 1, LevelProperties(level, true));
        t.Key("spacing") += "0";
        t.Key("tilecount") += "1";
        t.Key("tileheight") += "1";
        t.Key("tiles");
        JsonArrayWriter tiles(out, tilesets.Column() + 1, 1);
        tiles.Next(true);
        JsonObjectWriter tile(out, tiles.Column());
        tile.Key("id") += "0";
        tile.Key("image") += JsonString(m.blankName);
        tile.Key("imageheight") += "1";
        tile.Key("imagewidth") += "1";
        tile.End();
        tiles.End();
        t.Key("tilewidth") += "1";
        t.End();
    }
    tilesets.End();
}

} // namespace

std::string tiled_export::WriteJson(const TiledExportInput& level, const MapLayout& m)
{
    std::string out;
    // A rough guess at the final size, to spare regrowth on large maps; a low guess only costs
    // reallocations, as the writers refer to the string and not to its buffer.
    out.reserve(2000 + 2000 * m.sizes.size() + 560 * level.blocks.size());
    JsonObjectWriter map(out, 0, true);
    map.Key("compressionlevel") += "-1";
    map.Key("height") += Num(m.heightTiles);
    map.Key("infinite") += "false";
    map.Key("layers");
    // The count of 2 and the ids 1 and 2 inside the layers go with the nextlayerid of 3 below;
    // adding a layer means changing them together.
    JsonArrayWriter layers(out, 1, 2);
    layers.Next(true);
    JsonCanvasLayer(out, layers.Column(), level, m);
    layers.Next(false);
    JsonBlocksLayer(out, layers.Column(), level, m);
    layers.End();
    map.Key("nextlayerid") += "3";
    // Object ids run from 1 to the number of blocks, so the next free one is that number plus one,
    // or 1 for a level without blocks.
    map.Key("nextobjectid") += Num(static_cast<long long>(level.blocks.size()) + 1);
    map.Key("orientation") += "\"orthogonal\"";
    map.Key("renderorder") += "\"right-down\"";
    map.Key("tiledversion") += "\"1.8.2\"";
    map.Key("tileheight") += Num(m.gridHeight);
    map.Key("tilesets");
    JsonTilesets(out, 1, level, m);
    map.Key("tilewidth") += Num(m.gridWidth);
    map.Key("type") += "\"map\"";
    map.Key("version") += "\"1.8\"";
    map.Key("width") += Num(m.widthTiles);
    map.End();
    return out;
}

