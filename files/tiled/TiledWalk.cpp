// TiledWalk.cpp -- the walk of a Tiled map's layers, for the import
// (files/tiled/TiledImportParts.h).
//
// The map's layers are walked bottom first, as Tiled draws them, and every
// tile they draw becomes a placement: a block to be, with the tile, flips
// and turn it shows.  What a level cannot hold (shapes, hidden layers,
// faint layers, turns by odd angles...) is left out or made holdable and
// counted for a warning; with ImportOptions::strict it is refused instead,
// before a file is written, with the object or layer named.
#include "files/tiled/TiledImportParts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace tiled_import {
namespace {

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

bool IsOurBlank(const TiledTileset& tileset)
{
    const TiledProperty* blank = FindProperty(tileset.properties, "LevelBlank");
    return blank && blank->value == "true";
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

// The numbers a tile object gives its block: PowerUpType, and on a
// `blank` object its frame.
void ReadBlockNumbers(const TiledObject& object, const Namer& who, Placement& p)
{
    if (object.hasPowerUp)
        p.powerUp = object.powerUp;
    else if (const TiledProperty* power = FindProperty(object.Properties(), "PowerUpType"))
        if (!ParseInteger(power->value, p.powerUp) || power->type == "bool")
            throw Refusal{ who() + ": PowerUpType " + Quoted(power->value) + " is not an integer" };
    if (p.blank) {
        const TiledProperty* type = FindProperty(object.Properties(), "type");
        if (!type || !ParseInteger(type->value, p.blankFrame))
            throw Refusal{ who() + ": a blank block without a whole-number `type` property" };
    }
}

// What makes a frame: the tile, how it is flipped and turned, and the size
// it is drawn at (a scaled object's own).
using FrameKey = std::tuple<const TiledTileset*, int64_t, uint32_t, int, int64_t, int64_t>;

// How many blocks a map's layers may make: their objects and the cells that hold a tile.
std::size_t MostBlocks(const std::vector<TiledLayer>& layers)
{
    std::size_t most = 0;
    for (const TiledLayer& layer : layers) {
        most += layer.objects.size() + MostBlocks(layer.layers);
        for (const TiledChunk& chunk : layer.chunks)
            for (uint32_t gid : chunk.gids)
                most += (gid & ~GidFlags) != 0;
    }
    return most;
}

// A cell of a tile layer: its chunk, and its place in the chunk's gids.
struct CellRef {
    uint32_t chunk, index;
};

struct Walker {
    const TiledMap& map;
    bool strict;
    Walk& walk;
    std::vector<Tally> tallies;
    int64_t properties = 0;
    std::set<std::pair<const TiledTileset*, int64_t>> animated;
    std::map<FrameKey, uint32_t> frameOf;   // which of walk.frames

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

    // A placement made: its frame, its block, and the checks that wait
    // for the end of the walk.
    void Add(const Placement& p)
    {
        const auto fits = [](int64_t v) { return v >= -32768 && v <= 32767; };
        if (walk.outside.empty() && !(fits(p.x) && fits(p.y) && fits(p.width) && fits(p.height) && fits(p.powerUp)))
            for (const auto& field : { std::make_pair(p.x, "x"), std::make_pair(p.y, "y"),
                                       std::make_pair(p.width, "width"), std::make_pair(p.height, "height"),
                                       std::make_pair(p.powerUp, "PowerUpType") })
                if (walk.outside.empty())
                    walk.outside = Outside16(field.first, p, field.second);
        const int64_t ownFrame = p.blank ? p.blankFrame : p.tileId + 1;
        if (walk.ownFrameOutside.empty() && !fits(ownFrame))
            walk.ownFrameOutside = Outside16(ownFrame, p, "frame");
        if (walk.undrawable.empty() && (p.width < 1 || p.height < 1))
            walk.undrawable = Who(p) + ": a tile of " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                              " pixels cannot be drawn";
        const FrameKey key{ p.tileset, p.tileId, p.flips, p.turns, p.width, p.height };
        auto found = frameOf.find(key);
        if (found == frameOf.end()) {
            found = frameOf.emplace(key, static_cast<uint32_t>(walk.frames.size())).first;
            walk.frames.push_back(p);
        }
        PlacedBlock block;
        block.x = static_cast<int16_t>(p.x);
        block.y = static_cast<int16_t>(p.y);
        block.width = static_cast<int16_t>(p.width);
        block.height = static_cast<int16_t>(p.height);
        block.powerUp = static_cast<int16_t>(p.powerUp);
        block.ownFrame = static_cast<int16_t>(ownFrame);
        block.frame = found->second;
        walk.blocks.push_back(block);
    }

    // The cells of a tile layer that hold a tile, in the map's render
    // order: a finite map's one chunk is stored so for right-down.
    std::vector<CellRef> CellsInOrder(const TiledLayer& layer)
    {
        std::vector<CellRef> cells;
        for (uint32_t c = 0; c < layer.chunks.size(); ++c) {
            const std::vector<uint32_t>& gids = layer.chunks[c].gids;
            for (uint32_t i = 0; i < gids.size(); ++i)
                if (gids[i] & ~GidFlags)
                    cells.push_back({ c, i });
        }
        const bool up = map.renderOrder == "right-up" || map.renderOrder == "left-up";
        const bool left = map.renderOrder == "left-down" || map.renderOrder == "left-up";
        if (layer.chunks.size() == 1 && !up && !left)
            return cells;
        const auto column = [&](const CellRef& c) {
            const TiledChunk& chunk = layer.chunks[c.chunk];
            return chunk.x + c.index % chunk.width;
        };
        const auto row = [&](const CellRef& c) {
            const TiledChunk& chunk = layer.chunks[c.chunk];
            return chunk.y + c.index / chunk.width;
        };
        std::stable_sort(cells.begin(), cells.end(), [&](const CellRef& a, const CellRef& b) {
            if (row(a) != row(b))
                return up ? row(a) > row(b) : row(a) < row(b);
            return left ? column(a) > column(b) : column(a) < column(b);
        });
        return cells;
    }

    // A tile layer: every cell that holds a tile, in the map's render order.
    // Each cell's place is checked as it is met: a layer reaching past the
    // 16 bits of a level is refused at its first such tile, before a
    // block is made of every other cell.
    void Cells(const TiledLayer& layer, int64_t dx, int64_t dy)
    {
        for (const CellRef& cell : CellsInOrder(layer)) {
            const TiledChunk& chunk = layer.chunks[cell.chunk];
            Placement p;
            p.layer = &layer;
            p.column = chunk.x + cell.index % chunk.width;
            p.row = chunk.y + cell.index / chunk.width;
            Resolve(chunk.gids[cell.index], p);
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
            Add(p);
        }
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

    // Rotation: whole quarter turns (clockwise, 0..3) into `turns`; false
    // when the object is left out.
    bool Turns(const TiledLayer& layer, const TiledObject& object, const Namer& who, int& turns)
    {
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
            return false;
        }
        turns = static_cast<int>(degrees / 90);
        return true;
    }

    // The block's corner from the object's point, into p.x and p.y.  The
    // object's point is the tile's alignment point, which a rotation turns
    // about; the tileset's tile offset turns with the tile.
    void Align(const TiledTileset& tileset, const Namer& who, Placement& p, bool& moved)
    {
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
        p.x = static_cast<int64_t>(std::round(left2 / 2.0));
        p.y = static_cast<int64_t>(std::round(top2 / 2.0));
    }

    void Object(const TiledLayer& layer, const TiledObject& object, int64_t dx, int64_t dy)
    {
        const Namer who = [&] { return ObjectName(layer, object); };
        const TiledTileset* of = object.hasGid ? TilesetOf(map, object.gid & ~GidFlags) : nullptr;
        CountProperties(object.Properties(), of && IsOurBlank(*of));
        if (strict && !object.TemplateFile().empty())
            throw Refusal{ who() + " is an instance of the template " + Quoted(object.TemplateFile()) +
                           "; detach templates first: tiled --export-map --detach-templates MAP.tmx OUT.tmx" };
        if (!object.visible) {
            LeaveOut(layer, "hidden object", "hidden objects", "left out (Tiled does not draw them)",
                     [&] { return who() + " is hidden; a level shows every block: show it or delete it"; });
            return;
        }
        if (object.shape != TiledShape::None || !object.hasGid) {
            const std::string shape = ShapeName(object.shape);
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

        if (!Turns(layer, object, who, p.turns))
            return;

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

        Align(tileset, who, p, moved);
        p.x += dx + ox;
        p.y += dy + oy;
        if (moved)
            Count(&layer, "tile object placed off whole pixels", "tile objects placed off whole pixels",
                  "moved to the nearest pixel");

        ReadBlockNumbers(object, who, p);
        Add(p);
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

} // namespace

void WalkLayers(const TiledMap& map, bool strict, Walk& walk)
{
    walk = Walk();
    walk.blocks.reserve(MostBlocks(map.layers));
    Walker walker{ map, strict, walk, {}, 0, {}, {} };
    walker.Layers(map.layers, 0, 0);
    walk.warnings = walker.Warnings();
}

} // namespace tiled_import
