// TiledImport.cpp -- a Tiled map (files/TiledMap.h) into a level.
//
// The map's layers are walked bottom first, as Tiled draws them, and every
// tile they draw becomes a placement: a block to be, with the tile, flips
// and turn it shows.  What a level cannot hold (shapes, hidden layers,
// faint layers, turns by odd angles...) is left out or made holdable and
// counted for a warning; with ImportOptions::strict it is refused instead,
// before a file is written, with the object or layer named.
//
// Then one of two ways:
//   - a map levelconvert wrote (its tilesets carry LevelImage / LevelMask)
//     takes its frame numbers from the tile ids and its header names from
//     the properties, so the level comes back byte for byte;
//   - any other map gets a strip baked from the tiles it uses: each
//     distinct tile (with its flips and turn) a frame, the frames of each
//     block size side by side past the end of the sizes placed before,
//     because a block of width w shows frame t at x = (t - 1) * w.
#include "files/tiled/TiledImport.h"

#include "files/CommandLineFiles.h"
#include "files/PathNames.h"
#include "files/File_Manager.h"
#include "files/SafeWrite.h"
#include "files/TextFields.h"
#include "files/tiled/TiledMap.h"
#include "model/Main.h"
#include "platform/codecs/imagecodec.h"
#include "platform/win32.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

// A refusal: the message names the object or layer.
struct Refusal {
    std::string why;
};

// The largest tileset image decoded: 256 MB of pixels.
constexpr size_t MaxImageBytes = 256u << 20;

// One tile the map draws, in drawing order: a block to be.
struct Placement {
    int64_t x = 0, y = 0, width = 0, height = 0;   // the block, client pixels
    const TiledTileset* tileset = nullptr;
    int64_t tileId = 0;
    uint32_t flips = 0;        // GidFlipH / V / D
    int turns = 0;             // quarter turns clockwise, 0..3
    int64_t powerUp = 0;
    bool blank = false;        // a tile of our export's `blank` tileset
    int64_t blankFrame = 0;    // its frame number (the object's `type`)
    bool scaled = false;       // an object whose size is not its tile's: the frame is stretched to it
    // What it came from, named in messages only when one is written.
    const TiledLayer* layer = nullptr;
    const TiledObject* object = nullptr;   // null for a cell of a tile layer
    int64_t column = 0, row = 0;
};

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
    return "object " + std::to_string(object.id) + " " + Quoted(object.name);
}

// What a placement came from, for messages.
std::string Who(const Placement& p)
{
    if (p.object)
        return ObjectName(*p.layer, *p.object);
    return LayerName(*p.layer) + ", cell " + std::to_string(p.column) + ", " + std::to_string(p.row);
}

// Messages name their subject only when they are written: building the
// name for every block would cost more than the rest of the import.
using Namer = std::function<std::string()>;

// A number as Tiled shows it: whole numbers without a fraction.
std::string Shown(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

const char* const SnapHint = "snap it to pixels (View > Snapping > Snap to Pixels) and save again";

int64_t Whole(double v, const Namer& who, const char* what)
{
    if (v != std::floor(v))
        throw Refusal{ who() + ": " + what + " " + Shown(v) + " is not whole pixels; " + SnapHint };
    // Far past 16 bits, and small enough that sums of them cannot overflow.
    if (std::fabs(v) > 1e12)
        throw Refusal{ who() + ": " + what + " " + Shown(v) + " is outside the 16 bits of a level (-32768 to 32767)" };
    return static_cast<int64_t>(v);
}

// A value that must fit a 16-bit field of the level.
void Check16(int64_t v, const Placement& p, const char* what)
{
    if (v < -32768 || v > 32767)
        throw Refusal{ Who(p) + ": " + what + " " + std::to_string(v) +
                       " is outside the 16 bits of a level (-32768 to 32767)" };
}

// The tileset a gid (without its flags) belongs to: the last whose firstgid
// is not above it.
const TiledTileset* TilesetOf(const TiledMap& map, uint32_t gid)
{
    const TiledTileset* found = nullptr;
    for (const TiledTileset& tileset : map.tilesets)
        if (!tileset.ofTemplate && tileset.firstGid <= gid && (!found || tileset.firstGid >= found->firstGid))
            found = &tileset;
    return found;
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

bool IsOurBlank(const TiledTileset& tileset)
{
    const TiledProperty* blank = FindProperty(tileset.properties, "LevelBlank");
    return blank && blank->value == "true";
}

// Parses a whole decimal number ("-12"); false for anything else.
bool ParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty() || text.size() > 18)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-')
        value = -value;
    return true;
}

// --- walking the layers -------------------------------------------------------------

// What import left out or changed, counted by kind and layer for one line
// of warning each.  `count` 0 is a fact about a layer, told without one.
struct Tally {
    const TiledLayer* layer;   // null: the whole map
    std::string one, many, what;
    int64_t count;
};

// A number rounded to the nearest whole pixel, halves away from zero.
int64_t Rounded(double v, const Namer& who, const char* what)
{
    if (std::fabs(v) > 1e12)
        throw Refusal{ who() + ": " + what + " " + Shown(v) + " is outside the 16 bits of a level (-32768 to 32767)" };
    return static_cast<int64_t>(std::round(v));
}

// Properties that a level keeps, or that our own export writes (on a
// `blank` object also its frame and sides).
bool KeptProperty(const std::string& name, bool blank)
{
    return name == "PowerUpType" || name == "LevelImage" || name == "LevelMask" || name == "LevelBlank" ||
           (blank && (name == "type" || name == "BlockWidth" || name == "BlockHeight"));
}

struct Walker {
    const TiledMap& map;
    bool strict = false;
    std::vector<Placement> placements;
    std::vector<Tally> tallies;
    int64_t properties = 0;
    std::set<std::pair<const TiledTileset*, int64_t>> animated;

    void Count(const TiledLayer* layer, const std::string& one, const std::string& many, const std::string& what)
    {
        for (Tally& t : tallies)
            if (t.layer == layer && t.one == one && t.what == what && t.count > 0) {
                t.count++;
                return;
            }
        tallies.push_back({ layer, one, many, what, 1 });
    }

    void Note(const TiledLayer& layer, const std::string& fact) { tallies.push_back({ &layer, fact, "", "", 0 }); }

    // Something a level cannot hold: with `strict` the map is refused,
    // otherwise it is counted and left out.
    void LeaveOut(const TiledLayer& layer, const char* one, const char* many, const char* what, const Namer& refusal)
    {
        if (strict)
            throw Refusal{ refusal() };
        Count(&layer, one, many, what);
    }

    void CountProperties(const TiledProperties& list, bool blank = false)
    {
        for (const TiledProperty& p : list)
            if (!KeptProperty(p.name, blank))
                properties++;
    }

    // Where a gid's tile comes from; refuses a gid no tileset holds.  An
    // animated tile shows its first frame, as Tiled draws it standing still.
    void Resolve(uint32_t gid, Placement& p)
    {
        const uint32_t plain = gid & ~GidFlags;
        p.flips = gid & (GidFlipH | GidFlipV | GidFlipD);
        p.tileset = p.object && p.object->tileset >= 0 ? &map.tilesets[static_cast<size_t>(p.object->tileset)]
                                                       : TilesetOf(map, plain);
        if (!p.tileset || plain == 0 || plain < p.tileset->firstGid)
            throw Refusal{ Who(p) + ": gid " + std::to_string(plain) + " belongs to no tileset" };
        p.tileId = plain - p.tileset->firstGid;
        for (const TiledTile& tile : p.tileset->tiles)
            if (tile.id == p.tileId && tile.firstFrame >= 0) {
                animated.insert({ p.tileset, p.tileId });
                p.tileId = tile.firstFrame;
                break;
            }
    }

    // Opacity, tint and parallax: a level draws every layer opaque,
    // untinted, at its own offset.
    void CheckShown(const TiledLayer& layer)
    {
        std::string tint = layer.tint;
        std::transform(tint.begin(), tint.end(), tint.begin(), ::tolower);
        const bool tinted = !tint.empty() && tint != "#ffffff" && tint != "#ffffffff";
        if (strict && layer.opacity != 1)
            throw Refusal{ LayerName(layer) + " has opacity " + Shown(layer.opacity) +
                           "; a level draws its blocks opaque" };
        if (strict && tinted)
            throw Refusal{ LayerName(layer) + " is tinted " + layer.tint + "; a level draws tiles untinted" };
        if (layer.opacity != 1)
            Note(layer, "opacity " + Shown(layer.opacity) + " ignored (a level draws its blocks opaque)");
        if (tinted)
            Note(layer, "tint colour " + layer.tint + " ignored (a level draws tiles untinted)");
        if (layer.parallaxX != 1 || layer.parallaxY != 1)
            Note(layer, "parallax factor " + Shown(layer.parallaxX) + " x " + Shown(layer.parallaxY) +
                            " ignored (a level draws the layer at its own offset)");
    }

    // A layer's offset, whole pixels; rounded unless `strict`.
    void Offset(const TiledLayer& layer, int64_t& x, int64_t& y)
    {
        const Namer name = [&] { return LayerName(layer); };
        if (strict) {
            x += Whole(layer.offsetX, name, "offset x");
            y += Whole(layer.offsetY, name, "offset y");
            return;
        }
        x += Rounded(layer.offsetX, name, "offset x");
        y += Rounded(layer.offsetY, name, "offset y");
        if (layer.offsetX != std::floor(layer.offsetX) || layer.offsetY != std::floor(layer.offsetY))
            Note(layer, "offset " + Shown(layer.offsetX) + ", " + Shown(layer.offsetY) +
                            " rounded to whole pixels");
    }

    void Layers(const std::vector<TiledLayer>& layers, int64_t dx, int64_t dy)
    {
        for (const TiledLayer& layer : layers) {
            CountProperties(layer.properties);
            if (layer.kind == TiledLayer::Image) {
                if (layer.name != "canvas")
                    Note(layer, "image layer left out (a level draws only its canvas behind the blocks)");
                continue;
            }
            // Tiled's renderer leaves out a hidden layer and all it holds.
            if (!layer.visible) {
                if (strict)
                    throw Refusal{ LayerName(layer) +
                                   " is hidden; a level shows every block: show the layer or delete it" };
                Note(layer, "hidden layer left out, with all it holds (Tiled does not draw it)");
                continue;
            }
            CheckShown(layer);
            int64_t x = dx, y = dy;
            Offset(layer, x, y);
            if (layer.kind == TiledLayer::Group)
                Layers(layer.layers, x, y);
            else if (layer.kind == TiledLayer::Tiles)
                Cells(layer, x, y);
            else
                Objects(layer, x, y);
        }
    }

    // A tile layer: every cell that holds a tile, in the map's render order.
    // Each cell's place is checked as it is met: a layer reaching past the
    // 16 bits of a level is refused at its first such tile, before a
    // block is made of every other cell.
    void Cells(const TiledLayer& layer, int64_t dx, int64_t dy)
    {
        const size_t first = placements.size();
        for (const TiledChunk& chunk : layer.chunks)
            for (int64_t i = 0; i < static_cast<int64_t>(chunk.gids.size()); ++i) {
                if (!(chunk.gids[i] & ~GidFlags))
                    continue;
                Placement p;
                p.layer = &layer;
                p.column = chunk.x + i % chunk.width;
                p.row = chunk.y + i / chunk.width;
                Resolve(chunk.gids[i], p);
                TileSize(*p.tileset, p.tileId, p.width, p.height);
                if ((p.flips & GidFlipD) && p.width != p.height) {
                    LeaveOut(layer, "turned tile that is not square", "turned tiles that are not square",
                             "left out (a level turns only square tiles)", [&] {
                                 return Who(p) + ": turns a tile of " + std::to_string(p.width) + " x " +
                                        std::to_string(p.height) + ", which is not square";
                             });
                    continue;
                }
                // Tiled draws a cell's tile from the cell's bottom-left corner.
                p.x = dx + p.column * map.tileWidth + p.tileset->tileOffsetX;
                p.y = dy + (p.row + 1) * map.tileHeight - p.height + p.tileset->tileOffsetY;
                Check16(p.x, p, "x");
                Check16(p.y, p, "y");
                placements.push_back(p);
            }
        const bool up = map.renderOrder == "right-up" || map.renderOrder == "left-up";
        const bool left = map.renderOrder == "left-down" || map.renderOrder == "left-up";
        std::stable_sort(placements.begin() + static_cast<std::ptrdiff_t>(first), placements.end(),
                         [&](const Placement& a, const Placement& b) {
                             if (a.row != b.row)
                                 return up ? a.row > b.row : a.row < b.row;
                             return left ? a.column > b.column : a.column < b.column;
                         });
    }

    void Objects(const TiledLayer& layer, int64_t dx, int64_t dy)
    {
        std::vector<const TiledObject*> objects;
        for (const TiledObject& object : layer.objects)
            objects.push_back(&object);
        // Tiled draws a "topdown" layer sorted by y, keeping the file's order
        // among equal y.
        if (layer.drawOrder != "index")
            std::stable_sort(objects.begin(), objects.end(),
                             [](const TiledObject* a, const TiledObject* b) { return a->y < b->y; });
        for (const TiledObject* object : objects)
            Object(layer, *object, dx, dy);
    }

    // A position or size in whole pixels: refused unless whole under
    // `strict`, otherwise rounded and counted.
    int64_t Pixels(double v, const Namer& who, const char* what, bool& moved)
    {
        if (strict)
            return Whole(v, who, what);
        moved |= v != std::floor(v);
        return Rounded(v, who, what);
    }

    void Object(const TiledLayer& layer, const TiledObject& object, int64_t dx, int64_t dy)
    {
        const Namer who = [&] { return ObjectName(layer, object); };
        const TiledTileset* of = object.hasGid ? TilesetOf(map, object.gid & ~GidFlags) : nullptr;
        CountProperties(object.properties, of && IsOurBlank(*of));
        if (strict && !object.templateFile.empty())
            throw Refusal{ who() + " is an instance of the template " + Quoted(object.templateFile) +
                           "; detach templates first: tiled --export-map --detach-templates MAP.tmx OUT.tmx" };
        if (!object.visible) {
            LeaveOut(layer, "hidden object", "hidden objects", "left out (Tiled does not draw them)",
                     [&] { return who() + " is hidden; a level shows every block: show it or delete it"; });
            return;
        }
        if (!object.shape.empty() || !object.hasGid) {
            const std::string shape = object.shape.empty() ? "rectangle" : object.shape;
            const Namer refusal = [&] {
                return who() + " is " + (shape == "ellipse" ? "an " : "a ") + shape +
                       "; a level holds only tiles (tile objects and tile layers)";
            };
            const std::string one = shape == "text" ? "text object" : shape;
            const std::string many = shape == "text" ? "text objects" : shape + "s";
            LeaveOut(layer, one.c_str(), many.c_str(), "left out (a level holds only tiles)", refusal);
            return;
        }
        Placement p;
        p.layer = &layer;
        p.object = &object;
        Resolve(object.gid, p);
        const TiledTileset& tileset = *p.tileset;
        p.blank = IsOurBlank(tileset);

        // Rotation: whole quarter turns, of square tiles.
        double degrees = std::fmod(object.rotation, 360.0);
        if (degrees < 0)
            degrees += 360;
        if (std::fmod(degrees, 90.0) != 0) {
            LeaveOut(layer, "tile object turned by an angle that is not a multiple of 90 degrees",
                     "tile objects turned by angles that are not multiples of 90 degrees",
                     "left out (a level turns tiles only by quarter turns)", [&] {
                         return who() + ": rotated by " + Shown(object.rotation) +
                                " degrees; a level can turn a tile only by a multiple of 90";
                     });
            return;
        }
        p.turns = static_cast<int>(degrees / 90);

        int64_t tileWidth = 0, tileHeight = 0;
        TileSize(tileset, p.tileId, tileWidth, tileHeight);
        bool moved = false;
        const int64_t ox = Pixels(object.x, who, "x", moved), oy = Pixels(object.y, who, "y", moved);
        if (object.width == 0 && object.height == 0) {
            // A TMX tile object (or template) without a size has its tile's.
            p.width = tileWidth;
            p.height = tileHeight;
        } else {
            p.width = Pixels(object.width, who, "width", moved);
            p.height = Pixels(object.height, who, "height", moved);
        }
        if ((p.turns % 2 == 1 || (p.flips & GidFlipD)) && p.width != p.height) {
            LeaveOut(layer, "turned tile that is not square", "turned tiles that are not square",
                     "left out (a level turns only square tiles)", [&] {
                         return who() + ": turns a tile of " + std::to_string(p.width) + " x " +
                                std::to_string(p.height) + ", which is not square";
                     });
            return;
        }
        if (!p.blank && (p.width != tileWidth || p.height != tileHeight)) {
            if (strict)
                throw Refusal{ who() + ": " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                               " is scaled from its tile's " + std::to_string(tileWidth) + " x " +
                               std::to_string(tileHeight) + "; a level shows tiles at their own size" };
            Count(&layer, "scaled tile object", "scaled tile objects", "drawn from frames baked at their size");
            p.scaled = true;
        }

        // The object's point is the tile's alignment point, which a rotation
        // turns about; the tileset's tile offset turns with the tile.
        const std::string& a = tileset.objectAlignment;
        const int ax = a.find("left") != std::string::npos ? 0 : a.find("right") != std::string::npos ? 2
                     : (a.empty() || a == "unspecified") ? 0 : 1;
        const int ay = a.compare(0, 3, "top") == 0 ? 0 : a.compare(0, 6, "bottom") == 0 ? 2
                     : (a.empty() || a == "unspecified") ? 2 : 1;
        // Twice the offsets, so that a centre stays whole until the end.
        int64_t left2 = -ax * p.width + 2 * tileset.tileOffsetX, top2 = -ay * p.height + 2 * tileset.tileOffsetY;
        int64_t right2 = left2 + 2 * p.width, bottom2 = top2 + 2 * p.height;
        for (int t = 0; t < p.turns; ++t) {   // (x, y) -> (-y, x), clockwise on screen
            const int64_t l = -bottom2, r = -top2;
            top2 = left2;
            bottom2 = right2;
            left2 = l;
            right2 = r;
        }
        if (left2 % 2 != 0 || top2 % 2 != 0) {
            if (strict)
                throw Refusal{ who() + ": its aligned position is not whole pixels; " + SnapHint };
            moved = true;
        }
        p.x = dx + ox + static_cast<int64_t>(std::round(left2 / 2.0));
        p.y = dy + oy + static_cast<int64_t>(std::round(top2 / 2.0));
        if (moved)
            Count(&layer, "tile object placed off whole pixels", "tile objects placed off whole pixels",
                  "moved to the nearest pixel");

        if (const TiledProperty* power = FindProperty(object.properties, "PowerUpType"))
            if (!ParseInteger(power->value, p.powerUp) || power->type == "bool")
                throw Refusal{ who() + ": PowerUpType " + Quoted(power->value) + " is not an integer" };
        if (p.blank) {
            const TiledProperty* type = FindProperty(object.properties, "type");
            if (!type || !ParseInteger(type->value, p.blankFrame))
                throw Refusal{ who() + ": a blank block without a whole-number `type` property" };
        }
        placements.push_back(p);
    }

    // The warnings, one line each, the map's own last.
    std::vector<std::string> Warnings()
    {
        CountProperties(map.properties);
        for (const TiledTileset& tileset : map.tilesets) {
            CountProperties(tileset.properties);
            for (const TiledTile& tile : tileset.tiles)
                CountProperties(tile.properties);
        }
        std::vector<std::string> lines;
        for (const Tally& t : tallies) {
            const std::string where = t.layer ? "layer " + Quoted(t.layer->name) + ": " : "";
            lines.push_back(t.count == 0 ? where + t.one
                                         : where + std::to_string(t.count) + " " + (t.count == 1 ? t.one : t.many) +
                                               " " + t.what);
        }
        if (!animated.empty())
            lines.push_back(std::to_string(animated.size()) +
                            (animated.size() == 1 ? " tile animation" : " tile animations") +
                            " not kept (a level draws the first frame)");
        if (properties > 0)
            lines.push_back(std::to_string(properties) + (properties == 1 ? " property" : " properties") +
                            " other than PowerUpType not kept (a level's blocks hold only PowerUpType)");
        return lines;
    }
};

// --- the images of a map made in Tiled ------------------------------------------

// A tileset image, decoded once.
struct LoadedImage {
    RgbaImage image;
    std::string error;
    int64_t partial = 0;   // pixels whose alpha is neither 0 nor 255
};

bool LoadBmp(const std::string& path, RgbaImage& out, std::string& why)
{
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageFromFileA(path.c_str(), IMAGE_BITMAP, 0, 0, &why));
    if (!bitmap)
        return false;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    out.width = info.bmWidth;
    out.height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            out.pixels[static_cast<size_t>(y) * out.width + x] =
                0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return true;
}

bool LoadTileImage(const std::string& path, RgbaImage& image, std::string& why)
{
    if (EndsWith(path, ".bmp"))
        return LoadBmp(path, image, why);
    if (!EndsWith(path, ".png")) {
        why = "only PNG and BMP images can be read; save it as PNG";
        return false;
    }
    // The signature and the header first: a file that is no picture, or
    // one too large to decode, is refused before the rest is read.  Its
    // compressed pixels are never much larger than the pixels themselves.
    std::string bytes;
    if (!ReadFileStart(path, 33, bytes, why))
        return false;
    const char* const headerOnly = "it ends before its image data";   // all a sound start can say
    if (!DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image, why, MaxImageBytes) &&
        why != headerOnly)
        return false;
    return ReadWholeFile(path, bytes, why, 2 * MaxImageBytes) &&
           DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image, why, MaxImageBytes);
}

// What makes a frame: the tile, how it is flipped and turned, and the size
// it is drawn at (a scaled object's own).
using FrameKey = std::tuple<const TiledTileset*, int64_t, uint32_t, int, int64_t, int64_t>;

FrameKey KeyOf(const Placement& p) { return FrameKey{ p.tileset, p.tileId, p.flips, p.turns, p.width, p.height }; }

// The file a path names, so that "b.png", "./b.png" and "x/../b.png" are
// one: its resolved path, or the path as given when it cannot be resolved.
std::string FileKey(const std::string& path)
{
    try {
        std::error_code error;
        const std::filesystem::path resolved = std::filesystem::canonical(PathOf(path), error);
        if (!error)
            return NameOf(resolved);
        const std::filesystem::path absolute = std::filesystem::absolute(PathOf(path), error);
        if (!error)
            return NameOf(absolute.lexically_normal());
    } catch (...) {
        // A name the file system cannot convert: keep it as it is.
    }
    return path;
}

} // namespace

// Decoded tile images by their resolved file, and how many of their pixels
// have partial alpha.
struct TileImageCache {
    std::map<std::string, LoadedImage> images;
};

void TileImageCacheDeleter::operator()(TileImageCache* cache) const { delete cache; }

TileImageCacheOwner NewTileImageCache() { return TileImageCacheOwner(new TileImageCache); }

namespace {

// Where Qt's nearest-neighbour scaling (which Tiled draws scaled tiles
// with) takes the pixels of a row or column: `source` pixels drawn over
// `size` at `position`, mirrored when `flipped`; pixel i of the target is
// source pixel (base + i * step) >> 16.  Tiled scales (and mirrors) the tile
// about its centre, so the target's edges come out of floating point, and
// Qt starts from them as here.
void QtScaleSteps(int64_t position, int64_t size, int source, bool flipped, int64_t& base, int64_t& step)
{
    const double scale = (flipped ? -1.0 : 1.0) * double(size) / source, centre = position + size / 2.0;
    const double x1 = centre + scale * (-0.5 * source), x2 = centre + scale * (0.5 * source);
    const double width = x2 - x1, left = std::min(x1, x2);
    step = static_cast<int64_t>(65536 / (width / source));
    const double start = std::round(left) + 0.5;
    if (!flipped)
        base = static_cast<int64_t>(std::ceil((start - x1) * static_cast<double>(step))) - 1;
    else
        base = (int64_t(source) << 16) +
               static_cast<int64_t>(std::floor((start - (x1 + width)) * static_cast<double>(step))) + 1;
}

struct Baker {
    TileImageCache& cache;
    // Partial-alpha pixels by tileset, each image of a tileset counted once.
    std::map<const TiledTileset*, int64_t> partial;
    std::set<std::pair<const TiledTileset*, std::string>> counted;

    const RgbaImage& Image(const TiledTileset& tileset, const std::string& path, const std::string& who)
    {
        const std::string key = FileKey(path);
        auto found = cache.images.find(key);
        if (found == cache.images.end()) {
            LoadedImage& loaded = cache.images[key];
            if (LoadTileImage(path, loaded.image, loaded.error))
                for (uint32_t c : loaded.image.pixels)
                    loaded.partial += (c >> 24) != 0 && (c >> 24) != 0xFF;
            found = cache.images.find(key);
        }
        if (!found->second.error.empty())
            throw Refusal{ who + ": the tile's image cannot be read: " + path + ": " + found->second.error };
        if (counted.insert({ &tileset, key }).second)
            partial[&tileset] += found->second.partial;
        return found->second.image;
    }

    // Where tile `id` lies in the one image of `tileset`, as Tiled 1.8 cuts
    // it: columns = (image width - margin + spacing) / (tile width + spacing),
    // the margin counted once, and rows the same.
    void Cut(const Placement& p, const RgbaImage& image, int64_t tw, int64_t th, int64_t& sx, int64_t& sy)
    {
        const TiledTileset& tileset = *p.tileset;
        if (tileset.margin < 0 || tileset.spacing < 0)
            throw Refusal{ "tileset " + Quoted(tileset.name) + " has a negative " +
                           (tileset.margin < 0 ? "margin " + std::to_string(tileset.margin)
                                               : "spacing " + std::to_string(tileset.spacing)) };
        // Every term is within 2^53 (the readers see to it), so no sum overflows.
        const int64_t stepX = tw + tileset.spacing, stepY = th + tileset.spacing;
        const int64_t columns = tw > 0 ? (int64_t(image.width) - tileset.margin + tileset.spacing) / stepX : 0;
        const int64_t rows = th > 0 ? (int64_t(image.height) - tileset.margin + tileset.spacing) / stepY : 0;
        if (columns <= 0 || rows <= 0 || p.tileId < 0 || p.tileId / columns >= rows)
            throw Refusal{ Who(p) + ": tile " + std::to_string(p.tileId) + " lies outside the image of tileset " +
                           Quoted(tileset.name) };
        sx = tileset.margin + p.tileId % columns * stepX;
        sy = tileset.margin + p.tileId / columns * stepY;
    }

    // The pixels of the frame a placement shows, width x height.
    std::vector<uint32_t> Frame(const Placement& p)
    {
        const TiledTileset& tileset = *p.tileset;
        int64_t tw = 0, th = 0;
        TileSize(tileset, p.tileId, tw, th);
        const RgbaImage* image = nullptr;
        int64_t sx = 0, sy = 0;
        if (!tileset.image.empty()) {
            image = &Image(tileset, JoinPath(tileset.folder, tileset.image), Who(p));
            Cut(p, *image, tw, th, sx, sy);
        } else {
            const TiledTile* tile = CollectionTile(tileset, p.tileId);
            if (!tile)
                throw Refusal{ Who(p) + ": tileset " + Quoted(tileset.name) + " has no tile " +
                               std::to_string(p.tileId) };
            image = &Image(tileset, JoinPath(tileset.folder, tile->image), Who(p));
            tw = image->width;
            th = image->height;
        }
        if (tw <= 0 || th <= 0 || sx < 0 || sy < 0 || sx + tw > image->width || sy + th > image->height)
            throw Refusal{ Who(p) + ": tile " + std::to_string(p.tileId) + " of tileset " + Quoted(tileset.name) +
                           " lies outside its image" };

        const bool keyed = tileset.trans.size() == 6;   // without `trans`, no colour is transparent
        const uint32_t key = keyed ? static_cast<uint32_t>(std::strtoul(tileset.trans.c_str(), nullptr, 16)) : 0;

        // The tile as stored, its alpha made all or nothing (a level's mask
        // is black or white), then flipped: diagonally first, then
        // horizontally, then vertically; then turned.
        int w = static_cast<int>(tw), h = static_cast<int>(th);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t c = image->pixels[static_cast<size_t>(sy + y) * image->width + static_cast<size_t>(sx) + x];
                if ((c >> 24) < 128 || (keyed && (c & 0xFFFFFFu) == key))
                    c = 0;
                pixels[static_cast<size_t>(y) * w + x] = c;
            }
        auto remap = [&](int nw, int nh, auto source) {
            std::vector<uint32_t> out(static_cast<size_t>(nw) * nh);
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x) {
                    int fx = 0, fy = 0;
                    source(x, y, fx, fy);
                    out[static_cast<size_t>(y) * nw + x] = pixels[static_cast<size_t>(fy) * w + fx];
                }
            pixels.swap(out);
            w = nw;
            h = nh;
        };
        // A scaled object: stretched to its size by nearest neighbour, as
        // `tmxrasterizer --no-smoothing` draws it.  There a horizontal flip is
        // part of the stretch (Qt steps through the row backwards), while a
        // vertical one mirrors the stretched rows.
        uint32_t flips = p.flips;
        if (p.scaled && !(flips & GidFlipD)) {
            int64_t baseX = 0, stepX = 0, baseY = 0, stepY = 0;
            QtScaleSteps(p.x, p.width, w, (flips & GidFlipH) != 0, baseX, stepX);
            QtScaleSteps(p.y, p.height, h, false, baseY, stepY);
            flips &= GidFlipV;
            const int sw = w, sh = h;
            const auto pick = [](int64_t at, int last) {
                return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(last, at >> 16)));
            };
            remap(static_cast<int>(p.width), static_cast<int>(p.height), [&](int x, int y, int& fx, int& fy) {
                fx = pick(baseX + x * stepX, sw - 1);
                fy = pick(baseY + y * stepY, sh - 1);
            });
        } else if (p.scaled) {
            const int sw = w, sh = h;
            remap(static_cast<int>(p.width), static_cast<int>(p.height), [&](int x, int y, int& fx, int& fy) {
                fx = static_cast<int>(x * int64_t(sw) / p.width);
                fy = static_cast<int>(y * int64_t(sh) / p.height);
            });
        }
        if (flips & GidFlipD)
            remap(h, w, [](int x, int y, int& fx, int& fy) { fx = y, fy = x; });
        if (flips & GidFlipH)
            remap(w, h, [&](int x, int y, int& fx, int& fy) { fx = w - 1 - x, fy = y; });
        if (flips & GidFlipV)
            remap(w, h, [&](int x, int y, int& fx, int& fy) { fx = x, fy = h - 1 - y; });
        for (int t = 0; t < p.turns; ++t)   // a quarter turn clockwise
            remap(h, w, [&](int x, int y, int& fx, int& fy) { fx = y, fy = h - 1 - x; });
        return pixels;
    }
};

// The level's folder and file name without extension: "maps/cave.lvl" ->
// "maps/", "cave".
void SplitLevelPath(const std::string& levelPath, std::string& folder, std::string& stem)
{
    folder = FolderOf(levelPath);
    stem = levelPath.substr(folder.size());
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem.erase(dot);
}

// A header name is one word: blanks become underscores.
std::string OneWord(std::string name)
{
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f')
            c = '_';
    return name;
}

struct Output {
    std::string imageName, maskName;   // the level's header
    std::vector<Sprite> blocks;
    std::vector<std::pair<std::string, std::string>> files;   // path, bytes: written before the level
};

void Bake(const std::vector<Placement>& placements, const std::string& levelPath, Baker& baker, Output& out)
{
    // The distinct frames by size, sizes in order of first use.
    struct Size {
        int64_t width, height, blocks = 0;
        std::vector<FrameKey> keys;
    };
    std::vector<Size> sizes;
    std::map<FrameKey, size_t> sizeOf;   // which entry of `sizes`
    for (const Placement& p : placements) {
        if (p.width < 1 || p.height < 1)
            throw Refusal{ Who(p) + ": a tile of " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                           " pixels cannot be drawn" };
        const FrameKey key = KeyOf(p);
        auto found = sizeOf.find(key);
        if (found == sizeOf.end()) {
            size_t s = 0;
            while (s < sizes.size() && !(sizes[s].width == p.width && sizes[s].height == p.height))
                ++s;
            if (s == sizes.size())
                sizes.push_back({ p.width, p.height, 0, {} });
            sizes[s].keys.push_back(key);
            found = sizeOf.emplace(key, s).first;
        }
        sizes[found->second].blocks++;
    }
    // The tile set offers the most-used size, which therefore goes first:
    // a tile set's frames count from 1.
    std::stable_sort(sizes.begin(), sizes.end(), [](const Size& a, const Size& b) { return a.blocks > b.blocks; });

    // Frame numbers: each size's run starts past the end of those placed.
    std::map<FrameKey, int64_t> frameOf;
    int64_t end = 0, height = 0;
    for (const Size& size : sizes) {
        const int64_t first = (end + size.width - 1) / size.width + 1;
        for (size_t i = 0; i < size.keys.size(); ++i)
            frameOf[size.keys[i]] = first + static_cast<int64_t>(i);
        end = (first - 1 + static_cast<int64_t>(size.keys.size())) * size.width;
        height = std::max(height, size.height);
        if (end > 32767)
            throw Refusal{ "the tiles the map uses make a strip " + std::to_string(end) +
                           " pixels wide, wider than the 32,767 a level can address; use fewer distinct tiles" };
    }

    // The level's images are read as bitmaps, which hold at most 64 M pixels.
    if (end * height > 64ll * 1024 * 1024)
        throw Refusal{ "the tiles the map uses make a strip of " + std::to_string(end) + " x " +
                       std::to_string(height) + " pixels, more than the 64 M pixels an image of a level can hold" };

    const int width = static_cast<int>(end), rows = static_cast<int>(height);
    std::vector<uint32_t> strip(static_cast<size_t>(width) * rows, 0xFF000000u);
    std::vector<uint32_t> mask(strip.size(), 0xFFFFFFFFu);
    std::map<FrameKey, bool> drawn;
    for (const Placement& p : placements) {
        const FrameKey key = KeyOf(p);
        if (drawn[key])
            continue;
        drawn[key] = true;
        const std::vector<uint32_t> pixels = baker.Frame(p);
        if (pixels.size() != static_cast<size_t>(p.width * p.height))
            throw Refusal{ Who(p) + ": the image of tile " + std::to_string(p.tileId) + " of tileset " +
                           Quoted(p.tileset->name) + " is not the size its tileset gives" };
        const int64_t left = (frameOf[key] - 1) * p.width;
        for (int64_t y = 0; y < p.height; ++y)
            for (int64_t x = 0; x < p.width; ++x) {
                const uint32_t c = pixels[static_cast<size_t>(y * p.width + x)];
                if (c == 0)
                    continue;
                const size_t at = static_cast<size_t>(y * width + left + x);
                strip[at] = c | 0xFF000000u;
                mask[at] = 0xFF000000u;
            }
    }

    std::string folder, stem;
    SplitLevelPath(levelPath, folder, stem);
    if (placements.empty())
        return;   // an empty level: the header of two empty names
    out.imageName = OneWord(stem) + "_tiles.bmp";
    out.maskName = OneWord(stem) + "_tiles_mask.bmp";
    if (out.maskName.size() > static_cast<size_t>(NameMaxLength))
        throw Refusal{ "the level's name is too long for the image names in its header (254 characters)" };
    if (width > 0) {
        out.files.emplace_back(folder + out.imageName, EncodeBmp24(strip.data(), width, rows));
        out.files.emplace_back(folder + out.maskName, EncodeBmp24(mask.data(), width, rows));
        // The palette: the frames of the first size, in a column beside the
        // canvas as the demo tile set has it.
        const Size& first = sizes.front();
        out.files.emplace_back(folder + stem + ".til",
                               out.imageName + " " + out.maskName + " blocks " +
                                   std::to_string(first.keys.size() - 1) + " 624 " +
                                   std::to_string(first.height + 4) + " " + std::to_string(first.width) + " " +
                                   std::to_string(first.height) + " 1\r\n");
    }
    for (const Placement& p : placements) {
        Sprite block{};
        block.type = static_cast<short>(frameOf[KeyOf(p)]);
        out.blocks.push_back(block);
    }
}

// Our own export: frames straight from the tile ids, header from the
// tilesets' properties.  False when the map is not one of ours.
bool FromOurExport(const std::vector<Placement>& placements, const TiledMap& map, Output& out)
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
    for (const Placement& p : placements)
        if (p.flips || p.turns)
            return false;
    if (image->value.size() > static_cast<size_t>(NameMaxLength) ||
        mask->value.size() > static_cast<size_t>(NameMaxLength))
        throw Refusal{ "the LevelImage or LevelMask property is longer than 254 characters" };
    out.imageName = image->value;
    out.maskName = mask->value;
    for (const Placement& p : placements) {
        Sprite block{};
        const int64_t frame = p.blank ? p.blankFrame : p.tileId + 1;
        Check16(frame, p, "frame");
        block.type = static_cast<short>(frame);
        out.blocks.push_back(block);
    }
    return true;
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
    for (const ImportFile& file : result.files)
        files.push_back({ file.path, file.bytes, &file == &result.files.back() });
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
    Output out;
    try {
        if (map.orientation != "orthogonal")
            throw Refusal{ "the map is " + map.orientation + "; a level is drawn orthogonally" };
        if (map.tileWidth < 1 || map.tileHeight < 1 || map.tileWidth > 32767 || map.tileHeight > 32767)
            throw Refusal{ "the map's grid of " + std::to_string(map.tileWidth) + " x " +
                           std::to_string(map.tileHeight) + " pixels is not one a level can hold (1 to 32767)" };
        Walker walker{ map, options.strict, {}, {}, 0, {} };
        walker.Layers(map.layers, 0, 0);
        TileImageCacheOwner own;
        if (!options.images)
            own = NewTileImageCache();
        Baker baker{ options.images ? *options.images : *own, {}, {} };
        for (const Placement& p : walker.placements) {
            Check16(p.x, p, "x");
            Check16(p.y, p, "y");
            Check16(p.width, p, "width");
            Check16(p.height, p, "height");
            Check16(p.powerUp, p, "PowerUpType");
        }
        if (!FromOurExport(walker.placements, map, out)) {
            if (bakedPath.empty() && !walker.placements.empty())
                throw Refusal{ "the map needs a strip of its own tiles, named after the level, and a level written "
                               "to standard output from a map without a name of its own has none; give --output "
                               "a file name" };
            Bake(walker.placements, bakedPath, baker, out);
        }
        for (const std::string& line : walker.Warnings())
            result.warnings.push_back(mapPath + ": " + line);
        for (const auto& tileset : baker.partial)
            if (tileset.second > 0)
                result.warnings.push_back(mapPath + ": tileset " + Quoted(tileset.first->name) + ": " +
                                          std::to_string(tileset.second) +
                                          " pixels of partial alpha made opaque (alpha 128 and above) or "
                                          "transparent (a level's mask is black or white)");
        for (size_t i = 0; i < out.blocks.size(); ++i) {
            const Placement& p = walker.placements[i];
            Sprite& block = out.blocks[i];
            block.x = static_cast<short>(p.x);
            block.y = static_cast<short>(p.y);
            block.width = static_cast<short>(p.width);
            block.height = static_cast<short>(p.height);
            block.PowerUpType = static_cast<short>(p.powerUp);
        }
    } catch (const Refusal& refusal) {
        result.error = mapPath + ": " + refusal.why;
        return result;
    } catch (const std::bad_alloc&) {
        result.error = mapPath + ": out of memory";
        return result;
    }

    // The files, the level last.  Kept until all are made, so that a
    // refusal or a lack of memory hands back none.
    std::vector<ImportFile> files;
    try {
        for (auto& file : out.files)
            files.push_back({ file.first, std::move(file.second) });
        files.push_back({ levelPath, std::string() });
        const std::string why = LevelBlocksBytes(out.imageName, out.maskName, out.blocks, files.back().bytes);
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
