// TiledExport.cpp -- a level as a Tiled map (TMX or JSON).
//
// The work is in two steps: MapLayout decides everything the two formats
// share (grid, map size, tilesets, gids, pictures); the writers then print
// it the way Tiled 1.8.2 prints a map, attribute for attribute, so that
// `tiled --export-map` of our file gives our file back.
#include "files/tiled/TiledExport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <utility>

namespace {

//
// Names: valid UTF-8 that XML 1.0 can carry
//

// The code point starting at s[i], or -1 when the bytes are not valid UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
long NextCodePoint(const std::string& s, size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int more = 0;
    long cp = 0, least = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        more = 1, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        more = 2, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        more = 3, cp = c & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    if (s.size() - i <= size_t(more))
        return -1;
    for (int k = 1; k <= more; k++) {
        const unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((n & 0xC0) != 0x80)
            return -1;
        cp = cp << 6 | (n & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    i += size_t(more) + 1;
    return cp;
}

// XML 1.0's Char production: what a TMX file (and Tiled) can hold.
bool XmlCanCarry(long cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool IsCarriable(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const long cp = NextCodePoint(s, i);
        if (cp < 0 || !XmlCanCarry(cp))
            return false;
    }
    return true;
}

// The name as it can be shown anywhere: printable ASCII as it is, every
// other byte as \xNN.
std::string Escaped(const std::string& s)
{
    std::string out;
    for (char byte : s) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

//
// Pictures
//

bool Inside(const RgbaImage& image, long long x, long long y)
{
    return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

// The frame picture Tiled must draw where the editor ANDs `mask` and ORs
// `image`: opaque where the mask is not white, transparent where it is (and
// where neither picture reaches, where the editor draws nothing).  Without a
// mask the image pass alone is drawn, so its black pixels are transparent.
// `left`, `top` is the corner of the window cut from the two strips.
RgbaImage MaskedPicture(const RgbaImage& image, const RgbaImage& mask, int left, int top, int width, int height)
{
    RgbaImage out;
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height), 0);
    const bool hasMask = !mask.pixels.empty();
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const long long sx = left + x, sy = top + y;
            const bool inImage = Inside(image, sx, sy), inMask = Inside(mask, sx, sy);
            const uint32_t colour = inImage ? image.pixels[size_t(sy) * size_t(image.width) + size_t(sx)] & 0xFFFFFF : 0;
            bool opaque;
            if (hasMask)
                opaque = inMask && (mask.pixels[size_t(sy) * size_t(mask.width) + size_t(sx)] & 0xFFFFFF) != 0xFFFFFF;
            else
                opaque = colour != 0;
            if (opaque)
                out.pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | colour;
        }
    return out;
}

//
// The layout both formats share
//

// The largest tileset picture made (pixels): frames reaching past the strip
// widen or heighten it, and a block of 32767 x 32767 would need gigabytes.
constexpr long long MAX_TILESET_PIXELS = 16ll * 1024 * 1024;

struct TilesetSize {
    int width, height;       // the tile size: a block size
    long long count = 0;     // blocks of this size
    int firstGid = 0;
    int columns = 0, tileCount = 0;
};

struct MapLayout {
    int gridWidth = 32, gridHeight = 32;
    long long widthTiles = 1, heightTiles = 1;
    std::vector<TilesetSize> sizes;     // in order of first appearance
    std::vector<int> gids;              // per block
    std::vector<bool> blank;            // per block: draws nothing here
    int blankGid = 0;                   // 0 when no block is blank
    int pictureWidth = 0, pictureHeight = 0;
    std::string canvasPng, tilesPng, blankPng;
    std::string canvasName, tilesName, blankName;
};

// Whether a block shows anything: the editor cuts frame `type` at
// x = (type - 1) * width, and draws the part inside the strips.
bool DrawsSomething(const LevelBlock& b, int stripWidth, int stripHeight)
{
    if (b.width <= 0 || b.height <= 0 || b.type <= 0)
        return false;
    const long long left = (static_cast<long long>(b.type) - 1) * b.width;
    return left < stripWidth && stripHeight > 0;
}

long long CeilDiv(long long a, long long b)
{
    return a <= 0 ? 0 : (a + b - 1) / b;
}

bool Layout(const TiledExportInput& level, const std::string& base, MapLayout& m, std::string& why)
{
    // The strips reach as far as either of the two passes draws.
    const int stripWidth = std::max(level.strip.width, level.stripMask.width);
    const int stripHeight = std::max(level.strip.height, level.stripMask.height);
    long long needWidth = stripWidth, needHeight = stripHeight;
    const size_t n = level.blocks.size();
    m.gids.assign(n, 0);
    m.blank.assign(n, false);
    std::vector<int> sizeOf(n, -1);
    for (size_t i = 0; i < n; i++) {
        const LevelBlock& b = level.blocks[i];
        if (!DrawsSomething(b, stripWidth, stripHeight)) {
            m.blank[i] = true;
            continue;
        }
        size_t s = 0;
        while (s < m.sizes.size() && !(m.sizes[s].width == b.width && m.sizes[s].height == b.height))
            s++;
        if (s == m.sizes.size())
            m.sizes.push_back(TilesetSize{b.width, b.height});
        m.sizes[s].count++;
        sizeOf[i] = int(s);
        // A frame that runs past the strip shows only its part inside: the
        // picture is widened (or heightened) with transparent pixels, so
        // that Tiled has the whole tile to cut.
        needWidth = std::max(needWidth, static_cast<long long>(b.type) * b.width);
        needHeight = std::max(needHeight, static_cast<long long>(b.height));
        if (needWidth * needHeight > MAX_TILESET_PIXELS) {
            why = "block " + std::to_string(i + 1) + " (frame " + std::to_string(b.type) + ", " +
                  std::to_string(b.width) + " x " + std::to_string(b.height) +
                  ") reaches so far past the strip that its tileset picture would be " + std::to_string(needWidth) +
                  " x " + std::to_string(needHeight) + " pixels";
            return false;
        }
    }
    m.pictureWidth = int(needWidth);
    m.pictureHeight = int(needHeight);

    // The grid: the size most blocks have, the first met on a tie.
    const TilesetSize* most = nullptr;
    for (const TilesetSize& s : m.sizes)
        if (!most || s.count > most->count)
            most = &s;
    if (most) {
        m.gridWidth = most->width;
        m.gridHeight = most->height;
    }

    int next = 1;
    for (TilesetSize& s : m.sizes) {
        s.firstGid = next;
        s.columns = m.pictureWidth / s.width;
        s.tileCount = s.columns * (m.pictureHeight / s.height);
        next += s.tileCount;
    }
    // The blank tileset also carries the level's names when no other
    // tileset does (a level without blocks), so that they come back.
    if (m.sizes.empty() || std::find(m.blank.begin(), m.blank.end(), true) != m.blank.end())
        m.blankGid = next;
    for (size_t i = 0; i < n; i++)
        m.gids[i] = m.blank[i] ? m.blankGid : m.sizes[size_t(sizeOf[i])].firstGid + level.blocks[i].type - 1;

    // The map covers the canvas and every block, from the origin.
    long long right = level.canvasX + level.canvasWidth, bottom = level.canvasY + level.canvasHeight;
    for (const LevelBlock& b : level.blocks) {
        right = std::max(right, static_cast<long long>(b.x) + std::max<long long>(b.width, 0));
        bottom = std::max(bottom, static_cast<long long>(b.y) + std::max<long long>(b.height, 0));
    }
    m.widthTiles = std::max(1ll, CeilDiv(right, m.gridWidth));
    m.heightTiles = std::max(1ll, CeilDiv(bottom, m.gridHeight));

    // The pictures.
    m.canvasName = base + "-canvas.png";
    m.tilesName = base + "-tiles.png";
    m.blankName = base + "-blank.png";
    const RgbaImage canvas =
        MaskedPicture(level.canvas, level.canvasMask, 0, 0, level.canvasWidth, level.canvasHeight);
    if (!EncodePngPixels(canvas.pixels.data(), canvas.width, canvas.height, true, m.canvasPng, why))
        return false;
    if (!m.sizes.empty()) {
        const RgbaImage tiles =
            MaskedPicture(level.strip, level.stripMask, 0, 0, m.pictureWidth, m.pictureHeight);
        if (!EncodePngPixels(tiles.pixels.data(), tiles.width, tiles.height, true, m.tilesPng, why))
            return false;
    }
    if (m.blankGid) {
        const uint32_t clear = 0;
        if (!EncodePngPixels(&clear, 1, 1, true, m.blankPng, why))
            return false;
    }
    return true;
}

std::string Num(long long v) { return std::to_string(v); }

//
// TMX, as Tiled's MapWriter writes it (QXmlStreamWriter, one-space indents)
//

std::string XmlEscaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

void TmxLevelProperties(std::string& out, const TiledExportInput& level, bool blank)
{
    out += "  <properties>\n";
    if (blank)
        out += "   <property name=\"LevelBlank\" type=\"bool\" value=\"true\"/>\n";
    out += "   <property name=\"LevelImage\" value=\"" + XmlEscaped(level.imageName) + "\"/>\n";
    out += "   <property name=\"LevelMask\" value=\"" + XmlEscaped(level.maskName) + "\"/>\n";
    out += "  </properties>\n";
}

std::string WriteTmx(const TiledExportInput& level, const MapLayout& m)
{
    const size_t n = level.blocks.size();
    std::string out;
    out.reserve(400 + 1500 * m.sizes.size() + 180 * n);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
           Num(m.widthTiles) + "\" height=\"" + Num(m.heightTiles) + "\" tilewidth=\"" + Num(m.gridWidth) +
           "\" tileheight=\"" + Num(m.gridHeight) + "\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"" +
           Num(static_cast<long long>(n) + 1) + "\">\n";
    for (const TilesetSize& s : m.sizes) {
        out += " <tileset firstgid=\"" + Num(s.firstGid) + "\" name=\"tiles " + Num(s.width) + "x" + Num(s.height) +
               "\" tilewidth=\"" + Num(s.width) + "\" tileheight=\"" + Num(s.height) + "\" tilecount=\"" +
               Num(s.tileCount) + "\" columns=\"" + Num(s.columns) + "\">\n";
        TmxLevelProperties(out, level, false);
        out += "  <image source=\"" + XmlEscaped(m.tilesName) + "\" width=\"" + Num(m.pictureWidth) + "\" height=\"" +
               Num(m.pictureHeight) + "\"/>\n";
        out += " </tileset>\n";
    }
    if (m.blankGid) {
        out += " <tileset firstgid=\"" + Num(m.blankGid) +
               "\" name=\"blank\" tilewidth=\"1\" tileheight=\"1\" tilecount=\"1\" columns=\"0\">\n";
        TmxLevelProperties(out, level, true);
        out += "  <tile id=\"0\">\n";
        out += "   <image width=\"1\" height=\"1\" source=\"" + XmlEscaped(m.blankName) + "\"/>\n";
        out += "  </tile>\n";
        out += " </tileset>\n";
    }
    out += " <imagelayer id=\"1\" name=\"canvas\" locked=\"1\" offsetx=\"" + Num(level.canvasX) + "\" offsety=\"" +
           Num(level.canvasY) + "\">\n";
    out += "  <image source=\"" + XmlEscaped(m.canvasName) + "\" width=\"" + Num(level.canvasWidth) +
           "\" height=\"" + Num(level.canvasHeight) + "\"/>\n";
    out += " </imagelayer>\n";
    if (n == 0) {
        out += " <objectgroup draworder=\"index\" id=\"2\" name=\"blocks\"/>\n";
    } else {
        out += " <objectgroup draworder=\"index\" id=\"2\" name=\"blocks\">\n";
        for (size_t i = 0; i < n; i++) {
            const LevelBlock& b = level.blocks[i];
            out += "  <object id=\"" + Num(static_cast<long long>(i) + 1) + "\" gid=\"" + Num(m.gids[i]) + "\" x=\"" + Num(b.x) +
                   "\" y=\"" + Num(static_cast<long long>(b.y) + b.height) + "\" width=\"" + Num(b.width) + "\" height=\"" +
                   Num(b.height) + "\">\n";
            out += "   <properties>\n";
            if (m.blank[i] && b.height == 0)
                out += "    <property name=\"BlockHeight\" type=\"int\" value=\"0\"/>\n";
            if (m.blank[i] && b.width == 0)
                out += "    <property name=\"BlockWidth\" type=\"int\" value=\"0\"/>\n";
            out += "    <property name=\"PowerUpType\" type=\"int\" value=\"" + Num(b.PowerUpType) + "\"/>\n";
            if (m.blank[i])
                out += "    <property name=\"type\" type=\"int\" value=\"" + Num(b.type) + "\"/>\n";
            out += "   </properties>\n";
            out += "  </object>\n";
        }
        out += " </objectgroup>\n";
    }
    out += "</map>\n";
    return out;
}

//
// JSON, as Tiled's JSON plugin writes it: keys in order, the first member of
// the map on the opening line, array elements indented seven past their key.
//

// A JSON string as Tiled writes it: "/" escaped, and everything past ASCII
// as \u escapes of UTF-16 (lower-case hex).  `s` is valid UTF-8.
std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    auto unit = [&](unsigned u) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04x", u);
        out += hex;
    };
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
        out += top ? "{ " : "{\n";
    }
    // Starts member `key`; the caller appends its value.
    std::string& Key(const char* key)
    {
        if (!first)
            out += ",\n";
        if (!first || !top)
            out.append(size_t(indent + 1), ' ');
        first = false;
        out += '"';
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

struct JsonArrayWriter {
    std::string& out;
    int indent;
    size_t left;   // elements still to come

    // An array of `count` objects whose key stands at column `keyIndent`.
    JsonArrayWriter(std::string& o, int keyIndent, size_t count) : out(o), indent(keyIndent + 7), left(count)
    {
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
        p.Key("value") += properties[i][2];
        p.End();
    }
    array.End();
}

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
        properties.push_back({"PowerUpType", "int", Num(b.PowerUpType)});
        if (m.blank[i])
            properties.push_back({"type", "int", Num(b.type)});
        o.Key("properties");
        JsonProperties(out, objects.Column() + 1, properties);
        o.Key("rotation") += "0";
        o.Key("type") += "\"\"";
        o.Key("visible") += "true";
        o.Key("width") += Num(b.width);
        o.Key("x") += Num(b.x);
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
    JsonArrayWriter tilesets(out, keyIndent, m.sizes.size() + (m.blankGid ? 1 : 0));
    bool first = true;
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
        tilesets.Next(first);
        JsonObjectWriter t(out, tilesets.Column());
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

std::string WriteJson(const TiledExportInput& level, const MapLayout& m)
{
    std::string out;
    out.reserve(2000 + 2000 * m.sizes.size() + 560 * level.blocks.size());
    JsonObjectWriter map(out, 0, true);
    map.Key("compressionlevel") += "-1";
    map.Key("height") += Num(m.heightTiles);
    map.Key("infinite") += "false";
    map.Key("layers");
    JsonArrayWriter layers(out, 1, 2);
    layers.Next(true);
    JsonCanvasLayer(out, layers.Column(), level, m);
    layers.Next(false);
    JsonBlocksLayer(out, layers.Column(), level, m);
    layers.End();
    map.Key("nextlayerid") += "3";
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

} // namespace

bool TiledFormatOf(const std::string& path, TiledFormat& format)
{
    std::string lower;
    for (char c : path)
        lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    auto endsWith = [&](const char* ext) {
        const std::string e(ext);
        return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    if (endsWith(".tmx"))
        format = TiledFormat::Tmx;
    else if (endsWith(".json"))
        format = TiledFormat::Json;
    else
        return false;
    return true;
}

TiledExportResult ExportTiledMap(const TiledExportInput& level, const std::string& mapName, TiledFormat format)
{
    TiledExportResult result;
    // Tiled refuses a file holding bytes that are not UTF-8, and XML cannot
    // hold most control characters: such a name cannot travel.
    const std::pair<std::string, const std::string*> names[] = {
        {"the level's image name", &level.imageName}, {"the level's mask name", &level.maskName},
        {"the map's name", &mapName}};
    for (const auto& name : names)
        if (!IsCarriable(*name.second)) {
            result.error = name.first + " \"" + Escaped(*name.second) + "\" is not UTF-8 text that a Tiled map can hold";
            return result;
        }
    const size_t dot = mapName.find_last_of('.');
    const std::string base = dot == std::string::npos ? mapName : mapName.substr(0, dot);

    MapLayout m;
    try {
        if (!Layout(level, base, m, result.error))
            return result;
        result.files.push_back({mapName, format == TiledFormat::Tmx ? WriteTmx(level, m) : WriteJson(level, m)});
    } catch (const std::bad_alloc&) {
        result.error = "not enough memory for the map";
        return result;
    }
    result.files.push_back({m.canvasName, std::move(m.canvasPng)});
    if (!m.sizes.empty())
        result.files.push_back({m.tilesName, std::move(m.tilesPng)});
    if (m.blankGid)
        result.files.push_back({m.blankName, std::move(m.blankPng)});
    result.ok = true;
    return result;
}
