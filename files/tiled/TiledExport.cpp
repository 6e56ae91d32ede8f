// TiledExport.cpp -- a level as a Tiled map (TMX or JSON).
//
// The work is in two steps: MapLayout decides everything the two formats
// share (grid, map size, tilesets, gids, pictures); the writers then print
// it the way Tiled 1.8.2 prints a map, attribute for attribute, so that
// `tiled --export-map` of our file gives our file back.
#include "files/tiled/TiledExport.h"

#include "files/tiled/TiledExportParts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <utility>

using namespace tiled_export;

namespace tiled_export {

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

std::string Num(long long v) { return std::to_string(v); }

} // namespace tiled_export

namespace {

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

// The pictures the map names, encoded.
bool Pictures(const TiledExportInput& level, const std::string& base, MapLayout& m, std::string& why)
{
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

    return Pictures(level, base, m, why);
}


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
