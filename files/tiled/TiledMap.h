// TiledMap.h -- a map of the tile editor Tiled, as its TMX and JSON files
// hold it, before it becomes a level.
//
// The readers (files/tiled/TmxFile.cpp, files/tiled/TiledJson.cpp) fill it with what the
// file says, checking only what they must to read it safely: sizes against
// the data actually present, numbers that fit.  Whether a level can show the
// map is the importer's question (files/tiled/TiledImport.cpp).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A custom property: its type as Tiled names it ("string", "int", "bool",
// "float", ...) and its value as text (JSON numbers in their shortest form).
struct TiledProperty {
    std::string name, type, value;
};
using TiledProperties = std::vector<TiledProperty>;

// The property named `name`, or null.
const TiledProperty* FindProperty(const TiledProperties& properties, const std::string& name);

// A tile of a tileset that carries something of its own: in an image
// collection its own image.
struct TiledTile {
    int64_t id = 0;
    std::string image;   // path as written in the file, "" for none
    int64_t imageWidth = 0, imageHeight = 0;
    int64_t firstFrame = -1;   // an animated tile: the tile id its animation shows first
    TiledProperties properties;
};

struct TiledTileset {
    int64_t firstGid = 0;
    std::string name;
    std::string file;      // the file it was read from: the map, or its .tsx / .json
    std::string folder;    // what its relative image paths are relative to ("" = working directory)
    int64_t tileWidth = 0, tileHeight = 0, spacing = 0, margin = 0, tileCount = 0, columns = 0;
    int64_t tileOffsetX = 0, tileOffsetY = 0;
    std::string objectAlignment;   // "" or "unspecified" means bottomleft on orthogonal maps
    std::string image;             // the one image of the tileset, "" for an image collection
    std::string trans;             // transparent colour "RRGGBB" (without '#'), "" for none
    int64_t imageWidth = 0, imageHeight = 0;
    std::vector<TiledTile> tiles;
    TiledProperties properties;
    bool ofTemplate = false;   // read for a template's tile: no gid of the map reaches it
};

// The high bits of a gid: flips, and the hexagonal 120-degree rotation that
// orthogonal maps ignore.
constexpr uint32_t GidFlipH = 0x80000000u;
constexpr uint32_t GidFlipV = 0x40000000u;
constexpr uint32_t GidFlipD = 0x20000000u;
constexpr uint32_t GidRotate120 = 0x10000000u;
constexpr uint32_t GidFlags = GidFlipH | GidFlipV | GidFlipD | GidRotate120;

// A rectangle of cells of a tile layer, row after row: the whole layer of a
// finite map, one chunk of an infinite one.  Coordinates are in cells.
struct TiledChunk {
    int64_t x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> gids;
};

// What an object is other than a tile or a rectangle.
enum class TiledShape : uint8_t { None, Ellipse, Point, Polygon, Polyline, Text };
// "ellipse", "point", "polygon", "polyline", "text"; "rectangle" for None.
const char* ShapeName(TiledShape shape);
// The shape named so (as a TMX element or a JSON member names it), None for any other name.
TiledShape ShapeNamed(const std::string& name);

// What few objects have, kept apart: a map of a hundred thousand tile
// objects then holds little more than their numbers.
struct TiledObjectExtras {
    std::string name;
    std::string templateFile;     // a template instance: the template's file
    TiledProperties properties;   // all but a PowerUpType held in TiledObject::powerUp
};

struct TiledObject {
    int64_t id = 0;
    double x = 0, y = 0, width = 0, height = 0, rotation = 0;
    uint32_t gid = 0;
    // Which of the object's fields it states itself (Given*), for a
    // template instance, whose template gives the rest.
    unsigned given = 0;
    bool hasGid = false;
    bool visible = true;
    TiledShape shape = TiledShape::None;   // None: a rectangle, or a tile when it has a gid
    // PowerUpType, the one property a level keeps on every block, when the
    // object's first is a whole number (and not a bool); any other stays
    // among the extras' properties.
    bool hasPowerUp = false;
    int64_t powerUp = 0;
    int64_t tileset = -1;   // a template's tile: its tileset's index in the map's tilesets, whose gid it is
    std::unique_ptr<TiledObjectExtras> extras;   // null: no name, template or other property

    // The extras' fields, "" or empty when there are none.
    const std::string& Name() const;
    const std::string& TemplateFile() const;
    const TiledProperties& Properties() const;
    // The extras, made when first wanted.
    TiledObjectExtras& Extras();
};
constexpr unsigned GivenName = 1, GivenSize = 2, GivenRotation = 4, GivenVisible = 8, GivenGid = 16, GivenShape = 32;

struct TiledLayer {
    enum Kind { Tiles, Objects, Image, Group } kind = Tiles;
    int64_t id = 0;
    std::string name;
    bool visible = true;
    double opacity = 1;
    std::string tint;        // tint colour as written, "" for none
    double offsetX = 0, offsetY = 0;
    double parallaxX = 1, parallaxY = 1;
    std::vector<TiledChunk> chunks;      // Tiles
    std::string drawOrder;               // Objects: "topdown" (the default) or "index"
    std::vector<TiledObject> objects;    // Objects
    std::string image;                   // Image
    std::vector<TiledLayer> layers;      // Group
    TiledProperties properties;
};

struct TiledMap {
    std::string file;    // what it was read from, for messages
    std::string orientation, renderOrder;
    bool infinite = false;
    int64_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    std::vector<TiledTileset> tilesets;   // in file order, firstGid rising
    std::vector<TiledLayer> layers;       // bottom first
    TiledProperties properties;
};

// External tilesets already read, by the file they were read from (its
// identity, whatever name reached it): a map that names one tileset many
// times, and the maps of one run, read and parse it once.
struct TilesetShelf {
    std::map<std::string, TiledTileset> read;
};

// The readers.  Each reads the file at `path` and the external tilesets it
// names, into `map`; false with `why` (which names the file) on a file that
// cannot be read or is not a map ("out of memory" too).  ReadTiledMap
// chooses by the extension: ".json" (or ".tmj") for JSON, else TMX.  The
// tilesets come from `shelf` when given, else from one of the read's own.
bool ReadTmxMap(const std::string& path, TiledMap& map, std::string& why, TilesetShelf* shelf = nullptr);
bool ReadJsonMap(const std::string& path, TiledMap& map, std::string& why);
bool ReadTiledMap(const std::string& path, TiledMap& map, std::string& why, TilesetShelf* shelf = nullptr);

// The same from bytes in memory; `path` names them in messages, and
// external tilesets are found relative to `folder` ("" for the working
// folder: a map read from standard input or a pipe has no folder of its
// own).
bool ReadTmxText(const char* data, std::size_t size, const std::string& path, const std::string& folder, TiledMap& map,
                 std::string& why, TilesetShelf* shelf = nullptr);
bool ReadJsonText(const char* data, std::size_t size, const std::string& path, const std::string& folder,
                  TiledMap& map, std::string& why, TilesetShelf* shelf = nullptr);
// Either of them: the extension of `path` chooses as for ReadTiledMap, and
// a name without a known one (standard input, a pipe) goes by the first
// character of the text, '{' for JSON.
bool ReadTiledText(const std::string& bytes, const std::string& path, const std::string& folder, TiledMap& map,
                   std::string& why, TilesetShelf* shelf = nullptr);

// An external tileset (.tsx, or .json / .tsj) into `tileset`, keeping its
// firstGid.  Each reader uses the other's for the other format.  A file
// larger than MaxTilesetBytes is refused unread.  With a shelf, a file
// read before is taken from it.
constexpr std::size_t MaxTilesetBytes = 64u << 20;
bool ReadTsxFile(const std::string& path, TiledTileset& tileset, std::string& why);
bool ReadJsonTilesetFile(const std::string& path, TiledTileset& tileset, std::string& why);
bool ReadExternalTileset(const std::string& path, TiledTileset& tileset, std::string& why,
                         TilesetShelf* shelf = nullptr);

// A template (.tx, or .tj / .json / .tsj-like JSON) into `object` and, when
// it is a tile, the tileset it names into `tileset` (`hasTileset`).  Each
// reader uses the other's for the other format.
bool ReadTxFile(const std::string& path, TiledObject& object, TiledTileset& tileset, bool& hasTileset,
                std::string& why);
bool ReadJsonTemplateFile(const std::string& path, TiledObject& object, TiledTileset& tileset, bool& hasTileset,
                          std::string& why);
bool ReadTemplateFile(const std::string& path, TiledObject& object, TiledTileset& tileset, bool& hasTileset,
                      std::string& why);
// Gives every template instance of `map` what its template holds and the
// instance does not state; a template's tileset joins map.tilesets (marked
// ofTemplate).  Templates are found relative to `folder`.  False with `why`
// naming the template file.
bool ResolveTemplates(TiledMap& map, const std::string& folder, std::string& why);

// --- what both readers share (files/tiled/TiledData.cpp) -----------------------------

// Gives `object` a property the file states, in the file's order: the first
// PowerUpType that is a whole number goes into object.powerUp, anything
// else among its extras' properties.
void AddObjectProperty(TiledObject& object, TiledProperty property);
// Parses a whole decimal number ("-12", at most 18 digits); false for anything else.
bool ParseInteger(const std::string& text, int64_t& value);

// Decodes the text of a tile layer's data into exactly `count` gids.
// `encoding` is "csv" or "base64"; `compression` "", "zlib", "gzip" or
// "zstd" (refused).  Compressed data inflates to at most the bytes the
// layer needs, so a small bomb cannot take much memory.
bool DecodeTileData(const std::string& text, const std::string& encoding, const std::string& compression,
                    std::size_t count, std::vector<uint32_t>& gids, std::string& why);

// The cells of a width x height area, or false when that is absurd (negative,
// or more cells than `present` data could hold: `present` is the size of the
// data in bytes, and a cell takes at least `bytesPerCell` of it).
bool CellCount(int64_t width, int64_t height, std::size_t present, double bytesPerCell, std::size_t& count,
               std::string& why);

// The folder part of a path, with its last '/' (or '\\'), or "".
std::string FolderOf(const std::string& path);
// `name` relative to `folder` unless it is absolute.
std::string JoinPath(const std::string& folder, const std::string& name);
// Reads a whole file into `bytes`; false with `why` in words.  A file
// larger than `most` bytes is refused before a byte is read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why,
                   std::size_t most = SIZE_MAX);
// Opens a file to be read in pieces (a map streamed into its reader): only
// a regular file; false with `why` in words, as ReadWholeFile has them.
bool OpenRegularFile(const std::string& path, std::ifstream& in, std::string& why);
// Reads at most the first `count` bytes of a file (fewer for a shorter one).
bool ReadFileStart(const std::string& path, std::size_t count, std::string& bytes, std::string& why);
// The same, with `why` starting with the path ("maps/a.tmx: no such file").
bool ReadMapFile(const std::string& path, std::string& bytes, std::string& why, std::size_t most = SIZE_MAX);
// Whether `path` ends with `tail` (lower case), ignoring case.
bool EndsWith(const std::string& path, const char* tail);
