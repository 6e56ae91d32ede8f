// realmaps_test.cpp -- maps as game projects keep them, and Tiled's own
// examples, into levels.
//
// A real map holds more than a level can: collision shapes, hidden layers,
// faint layers, off-pixel objects.  Import converts what a level holds and
// names what it left out.  The judge is Tiled: levelrender of the level
// draws what `tmxrasterizer --no-smoothing` draws of the map's holdable copy,
// which is Tiled's own JSON re-save of the map with everything a level cannot
// hold taken out by this test, over the whole map inside the editor's
// window.
#include "files/File_Manager.h"
#include "files/tiled/TiledImport.h"
#include "files/tiled/TiledMap.h"
#include "platform/codecs/imagecodec.h"
#include "tiled/tiled_test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using nlohmann::json;

namespace {

// --- the holdable copy ------------------------------------------------------------------

// A tile image with its alpha made all or nothing, as a level's mask is:
// opaque from 128.
std::string HoldableImage(const fs::path& folder, const std::string& name)
{
    // The name may carry a subfolder, as "tiles/a.png" does; it is read relative to the map's
    // folder, as the JSON keeps it.
    const fs::path from = folder / name;
    // A picture that is not a .png keeps its name, so the copy goes on pointing at the original
    // file and its alpha is not touched.
    if (from.extension() != ".png")
        return name;
    RgbaImage image = ReadPng(from);
    // Pixels are 0xAARRGGBB, so the shift leaves the alpha: 0x80102030 becomes 0xFF102030 with its
    // colour kept, and 0x7F102030 becomes 0, colour and all.
    for (uint32_t& c : image.pixels)
        c = (c >> 24) >= 128 ? c | 0xFF000000u : 0;
    // The changed picture gets a name of its own beside the original, because the map under test
    // still refers to the original. A picture named twice is simply written twice with the same
    // result.
    const std::string held = from.stem().string() + "-held.png";
    WritePng(from.parent_path() / held, image.pixels, image.width, image.height);
    // The answer is relative in the same way as `name`, with forward slashes: "tiles/a.png" gives
    // "tiles/a-held.png", ready to be put back into the JSON.
    return (fs::path(name).parent_path() / held).generic_string();
}

// The sign is dropped first, so -90 passes like 90; 0, 180, 270 and 360 pass too. With 45 the
// remainder is 45 and the answer is false.
bool Whole90(double degrees) { return std::fmod(std::fabs(degrees), 90.0) == 0; }

// What a level holds of a list of layers (the import's rules, applied to
// Tiled's own JSON).
void HoldLayers(json& layers)
{
    // Survivors go into a new list, since erasing from `layers` inside the loop would upset the
    // iteration over it.
    json kept = json::array();
    for (json& layer : layers) {
        const std::string type = layer.value("type", "");
        // A skipped group takes its whole content with it, because the test comes before the
        // recursion below. A missing "visible" counts as shown. An image layer stays only under
        // the name "canvas".
        if (!layer.value("visible", true) || (type == "imagelayer" && layer.value("name", "") != "canvas"))
            continue;
        // Opacity, tint and parallax do not cost a layer its place: they are reset to plain values
        // and its tiles stay, in line with the "ignored" warnings the fixtures expect.
        layer["opacity"] = 1;
        layer.erase("tintcolor");
        layer.erase("parallaxx");
        layer.erase("parallaxy");
        // std::round takes halves away from zero: 0.5 becomes 1 and -2.5 becomes -3. Each layer is
        // rounded by itself, so a group at 0.5 holding a layer at 0.5 ends up at 1 + 1 = 2, not at
        // 1.
        for (const char* key : { "offsetx", "offsety" })
            if (layer.contains(key))
                layer[key] = std::round(layer[key].get<double>());
        // The nested list is rewritten in place through the reference. A group without "layers"
        // gets an empty list here, as operator[] adds a null, which iterates as empty.
        if (type == "group")
            HoldLayers(layer["layers"]);
        if (type == "objectgroup") {
            json objects = json::array();
            for (json& o : layer["objects"]) {
                const double rotation = o.value("rotation", 0.0);
                // True for odd quarter turns, such as 90, 270 and -90, which swap width and
                // height; false for 0 and 180, which do not.
                const bool turned = std::fmod(std::fabs(rotation), 180.0) == 90;
                // Shapes, points and texts have no "gid" and fall out here. A 16 x 32 tile is
                // dropped at 90 degrees but kept at 180, while a 32 x 32 one is kept at both. When
                // both sizes are missing they compare as 0 and 0, hence as square.
                if (!o.value("visible", true) || !o.contains("gid") || !Whole90(rotation) ||
                    (turned && o.value("width", 0.0) != o.value("height", 0.0)))
                    continue;
                // Position and size are rounded apart from the layer's offset: y 96.5 in a layer
                // offset by -2.5 becomes 97 and -3, which puts the object at 94. Keys that are
                // absent stay absent.
                for (const char* key : { "x", "y", "width", "height" })
                    if (o.contains(key))
                        o[key] = std::round(o[key].get<double>());
                objects.push_back(o);
            }
            layer["objects"] = objects;
        }
        kept.push_back(layer);
    }
    // Assigned last, because `layer` refers to elements of the old list until the loop is done. As
    // `layers` is a reference into the parent document, this changes the caller's JSON.
    layers = kept;
}

// Tiled's JSON re-save of `map` with its tilesets embedded and templates
// detached, holding only what a level can.
fs::path HoldableCopy(const fs::path& map)
{
    // All files go into the map's own folder, since the pictures are named relative to it.
    const fs::path folder = map.parent_path();
    const fs::path resaved = folder / "resaved.json";
    // Embedding puts each tileset's "image" and "tiles" into this one document, where the loop
    // below looks for them. Detaching gives an object made from a template its own gid and size,
    // which HoldLayers tests; otherwise it would look like an object without a tile.
    EXPECT_EQ(Run(TiledEnvironment() + "tiled --export-map json --embed-tilesets --detach-templates " + Sh(map) + " " +
                  Sh(resaved)),
              0)
        << "Tiled could not re-save " << map;
    // The expectation above does not stop the function. If the text read here is not JSON, parse
    // throws and the test fails by that exception.
    json root = json::parse(Slurp(resaved));
    HoldLayers(root["layers"]);
    // A tileset is either cut from one picture or a collection with a picture for each tile, so
    // both places are searched for names to replace.
    for (json& tileset : root["tilesets"]) {
        if (tileset.contains("image"))
            tileset["image"] = HoldableImage(folder, tileset["image"].get<std::string>());
        if (tileset.contains("tiles"))
            for (json& tile : tileset["tiles"])
                if (tile.contains("image"))
                    tile["image"] = HoldableImage(folder, tile["image"].get<std::string>());
    }
    const fs::path held = folder / "holdable.json";
    Spit(held, root.dump(1));
    return held;
}

// --- the judge --------------------------------------------------------------------------

RgbaImage Render(const fs::path& level, const fs::path& picture)
{
    // A failed run is recorded but the function goes on; Difference compares the picture sizes
    // afterwards, so a picture of the wrong size ends there as -1.
    EXPECT_EQ(Run(std::string(LE_RENDERER) + " --output " + Sh(picture) + " " + Sh(level)), 0)
        << "levelrender failed on " << level;
    return ReadPng(picture);
}

// The editor's frame of an empty level, and where the editor draws over
// its blocks (tool buttons, palette): found by covering the whole window
// with blocks of one colour and seeing where that colour does not show.
struct Window {
    // This picture sets the size of the compared area, and its pixels are what must still show
    // wherever the map draws nothing.
    RgbaImage empty;
    // One flag for each pixel of `empty`, row by row; true means that a block does not show there
    // and Difference must pass over the pixel.
    std::vector<bool> above;
};

// The two renderings are made on the first call and kept in a static for the rest of the process,
// so the fixtures and examples share one measurement. The reference returned stays valid.
const Window& EditorWindow()
{
    static const Window window = [] {
        Window w;
        const fs::path folder = ScratchFolder("window");
        // A blank first line names no pictures, and no block lines follow; compare the level built
        // below, which names a picture and its mask there.
        Spit(folder / "empty.lvl", " \r\n");
        w.empty = Render(folder / "empty.lvl", folder / "empty.png");
        const uint32_t cover = 0xFFFF00FFu;
        // The mask is black throughout so that the whole 64 x 64 block is drawn, with no holes
        // that would pass for editor buttons.
        const std::vector<uint32_t> strip(64 * 64, cover), mask(64 * 64, 0xFF000000u);
        Spit(folder / "cover.bmp", EncodeBmp24(strip.data(), 64, 64));
        Spit(folder / "cover_mask.bmp", EncodeBmp24(mask.data(), 64, 64));
        std::string level = "cover.bmp cover_mask.bmp\r\n";
        // The blocks start at 0 and step by their own size, which leaves no gaps. If the window is
        // no multiple of 64, the last column or row reaches past the edge, so the border is
        // covered as well.
        for (int y = 0; y < w.empty.height; y += 64)
            for (int x = 0; x < w.empty.width; x += 64)
                level += std::to_string(x) + " " + std::to_string(y) + " 1 0 64 64\r\n";
        Spit(folder / "cover.lvl", level);
        const RgbaImage covered = Render(folder / "cover.lvl", folder / "cover.png");
        // Every pixel starts as hidden. If the two renderings differ in size it stays so, nothing
        // is compared, `drawn` remains 0, and the fixtures' check for more than 1000 drawn pixels
        // fails.
        w.above.assign(w.empty.pixels.size(), true);
        // The alpha byte is forced to opaque before the comparison, so the colour alone decides
        // whether the cover shows.
        if (covered.pixels.size() == w.empty.pixels.size())
            for (size_t i = 0; i < covered.pixels.size(); ++i)
                w.above[i] = (covered.pixels[i] | 0xFF000000u) != cover;
        return w;
    }();
    return window;
}

// How far tmxrasterizer widens its picture left and up: by the most any
// layer is offset that way.
void Origin(const std::vector<TiledLayer>& layers, double dx, double dy, int& left, int& top)
{
    // Offsets add up through the groups. A group at -10 gives left = 10; its child at +4 stands at
    // -6 and asks for just 6, so 10 stays. Offsets to the right or down give negative numbers,
    // which lose against the 0 the caller starts from.
    for (const TiledLayer& layer : layers) {
        const double x = dx + layer.offsetX, y = dy + layer.offsetY;
        // The cast cuts fractions off, which loses nothing for the holdable copy: HoldLayers has
        // made its offsets whole.
        left = std::max(left, static_cast<int>(-x));
        top = std::max(top, static_cast<int>(-y));
        Origin(layer.layers, x, y, left, top);
    }
}

// The pixels where levelrender of `level` differs from tmxrasterizer of
// `map` laid over the empty level's frame, over the whole map inside the
// window except where the editor draws over blocks; -1 when a picture is
// missing.  `drawn`: how many pixels the map covers there.
int Difference(const fs::path& map, const fs::path& level, int& drawn)
{
    const Window& window = EditorWindow();
    const fs::path folder = level.parent_path();
    const RgbaImage ours = Render(level, folder / "ours.png");
    EXPECT_EQ(Run(TiledEnvironment() + "tmxrasterizer --no-smoothing " + Sh(map) + " " + Sh(folder / "tiled.png")), 0);
    const RgbaImage tiled = ReadPng(folder / "tiled.png");
    // The map is parsed again just for its layer offsets; without them the two pictures could not
    // be lined up.
    TiledMap parsed;
    std::string why;
    EXPECT_TRUE(ReadTiledMap(map.string(), parsed, why)) << why;
    int left = 0, top = 0;
    Origin(parsed.layers, 0, 0, left, top);
    drawn = 0;
    // `at` below indexes our picture, the empty frame and the flags alike, so their pixel counts
    // have to agree before the loop. `drawn` is already 0 when -1 is returned.
    if (tiled.pixels.empty() || ours.pixels.size() != window.empty.pixels.size())
        return -1;
    int different = 0;
    // The loops cover the overlap of window and map picture. Window pixel (0, 0) lies at (left,
    // top) in Tiled's picture: with left = 10, column 0 is compared with Tiled's column 10.
    for (int y = 0; y < window.empty.height && y + top < tiled.height; ++y)
        for (int x = 0; x < window.empty.width && x + left < tiled.width; ++x) {
            const size_t at = static_cast<size_t>(y) * window.empty.width + x;
            if (window.above[at])
                continue;
            // Where Tiled's pixel is fully transparent this value stands, so a block drawn where
            // the map has none counts as a difference too.
            uint32_t expected = window.empty.pixels[at];
            const uint32_t t = tiled.pixels[static_cast<size_t>(y + top) * tiled.width + x + left];
            if (t >> 24 != 0) {
                // An expected 0 cannot be met, because our pixel gets its alpha set to 0xFF below.
                // A half-transparent pixel left in the holdable copy therefore counts as different
                // whatever the level shows.
                expected = t >> 24 == 0xFF ? t : 0;   // half-transparent: a level cannot draw it
                // Transparent pixels are compared but not counted here, so the number of different
                // pixels can exceed the number drawn.
                drawn++;
            }
            if ((ours.pixels[at] | 0xFF000000u) != expected)
                different++;
        }
    return different;
}

// --- the art ----------------------------------------------------------------------------

// Tile `t` of a set: a colour field with a dark bar on top and a corner
// cut out, so that a wrong tile, flip or cut shows.
uint32_t Art(int t, int x, int y, int w, int h)
{
    static const uint32_t colours[] = { 0xFFD04020, 0xFF20A040, 0xFF3050D0, 0xFFC0C020,
                                        0xFF8020A0, 0xFF20B0B0, 0xFF907050, 0xFF5090F0 };
    // In a 32 x 32 tile this is the 8 x 8 corner from (24, 24) on. It is fully transparent, so the
    // mask is tested along with the colours.
    if (x >= w * 3 / 4 && y >= h * 3 / 4)
        return 0;
    // Two full rows at the top and three columns down the upper half: the marks are uneven in both
    // directions, so a flip or a quarter turn moves them visibly.
    if (y < 2 || (x < 3 && y < h / 2))
        return 0xFF000000u;
    // The shade changes from pixel to pixel, so a cut that is off by one shows as well. Pixel (10,
    // 10) of tile 0 adds 80 % 32 = 16 to 0xFFD04020 and gives 0xFFD04030. Tiles 0 and 8 share a
    // colour, but t * 7 shifts their shades apart.
    return colours[t % 8] + static_cast<uint32_t>((x * 3 + y * 5 + t * 7) % 32);
}

// A tileset picture of `count` tiles in `columns`, as Tiled cuts it with
// `margin` and `spacing` (no margin on the right or bottom); the gaps are a
// colour no tile has.  `paint` may change a tile's pixels.
void WriteSet(const fs::path& path, int count, int columns, int tw, int th, int margin, int spacing,
              const std::function<uint32_t(int, int, int, uint32_t)>& paint = {})
{
    // Rounded up, so that 5 tiles in 4 columns get a second row; the places left over there keep
    // the filler colour.
    const int rows = (count + columns - 1) / columns;
    // The margin is added once and spacing stands between tiles only. With 4 columns of 16, margin
    // 4 and spacing 2 this is 4 + 64 + 6 = 74, and two rows make 4 + 32 + 2 = 38 high.
    const int width = margin + columns * tw + (columns - 1) * spacing;
    const int height = margin + rows * th + (rows - 1) * spacing;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFF8000u);
    for (int t = 0; t < count; ++t) {
        // With the same numbers tile 5 is in column 1 of row 1, so it starts at 4 + 1 * 18 = 22
        // both across and down.
        const int left = margin + t % columns * (tw + spacing), top = margin + t / columns * (th + spacing);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                uint32_t c = Art(t, x, y, tw, th);
                // The default `paint` is an empty std::function, which tests false and must not be
                // called.
                if (paint)
                    c = paint(t, x, y, c);
                pixels[static_cast<size_t>(top + y) * width + left + x] = c;
            }
    }
    WritePng(path, pixels, width, height);
}

// The map element is left open: the caller appends tilesets and layers and then "</map>".
// `attributes` is pasted in directly after the last attribute, so it must begin with a space.
std::string MapHead(int width, int height, const std::string& attributes = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
           "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\"" + attributes + ">\n";
}

// The 8-tile 32 x 32 set "terrain" in terrain.png.
const char* const Terrain =
    " <tileset firstgid=\"1\" name=\"terrain\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"8\" columns=\"4\">\n"
    "  <image source=\"terrain.png\" width=\"128\" height=\"64\"/>\n </tileset>\n";

// A tile layer of `columns` x `rows` in CSV, cells given as {x, y, gid}.
std::string TileLayer(int id, const std::string& name, int columns, int rows,
                      const std::vector<std::vector<uint32_t>>& cells, const std::string& attributes = "")
{
    // Gid 0 is an empty cell, so the caller lists just the filled ones.
    std::vector<uint32_t> grid(static_cast<size_t>(columns) * rows, 0);
    // Rows follow one another: {5, 4, 3} in a layer of 18 columns puts gid 3 at 4 * 18 + 5 = 77.
    // The cells must lie inside the layer, as the index is used as it is; of two for one place the
    // later counts.
    for (const auto& c : cells)
        grid[c[1] * columns + c[0]] = c[2];
    std::string csv;
    // A comma follows every cell but the last, also at the end of a row: two columns and two rows
    // give "1,2," and then "3,4".
    for (size_t i = 0; i < grid.size(); ++i)
        csv += std::to_string(grid[i]) + (i + 1 < grid.size() ? "," : "") + ((i + 1) % columns == 0 ? "\n" : "");
    // Name and attributes are pasted in unescaped, so they have to be valid XML as they are, and
    // the attributes need a leading space.
    return " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"" + std::to_string(columns) +
           "\" height=\"" + std::to_string(rows) + "\"" + attributes + ">\n  <data encoding=\"csv\">\n" + csv +
           "</data>\n </layer>\n";
}

// A ground of terrain tiles over the top-left of a map.
std::string Ground(int columns, int rows)
{
    std::vector<std::vector<uint32_t>> cells;
    // Odd rows from column 3 on, less each cell whose x + y divides by 3, so the empty frame shows
    // between the tiles. In row 1, column 3 gets gid 1 + 16 % 8 = 1, column 4 gets 1 + 21 % 8 = 6
    // and column 5 is left empty. The gids stay within terrain's 1 to 8.
    for (int y = 1; y < rows; y += 2)
        for (int x = 3; x < columns; ++x)
            if ((x + y) % 3 != 0)
                cells.push_back({ uint32_t(x), uint32_t(y), uint32_t(1 + (x * 5 + y) % 8) });
    return TileLayer(1, "Ground", columns, rows, cells);
}

// One map to convert with the warnings it must cause. `write` fills a folder in which the test has
// already put terrain.png. `warnings` is compared whole, so a missing line, an extra one or
// another order fails.
struct Fixture {
    std::string name;
    std::string file;                     // the map to convert, in the folder
    std::function<void(const fs::path&)> write;
    std::vector<std::string> warnings;    // after "MAP: "
};

// Builds the table of cases. The writers capture nothing and take the folder as their argument, so
// they can run later, after this function's locals are gone.
std::vector<Fixture> Fixtures()
{
    const std::string holds = " left out (a level holds only tiles)";
    std::vector<Fixture> f;
    // Like shapes of a layer are counted into one line, with singular or plural wording. The chest
    // is the one object here with a gid, so it is converted and adds no warning.
    f.push_back({ "collision and spawns", "map.tmx",
                  [](const fs::path& d) {
                      Spit(d / "map.tmx",
                           MapHead(18, 9) + Terrain + Ground(18, 9) +
                               " <objectgroup id=\"2\" name=\"Collision\">\n"
                               "  <object id=\"1\" x=\"96\" y=\"32\" width=\"64\" height=\"32\"/>\n"
                               "  <object id=\"2\" x=\"200\" y=\"64\" width=\"32\" height=\"96\"/>\n"
                               "  <object id=\"3\" x=\"300\" y=\"40\" width=\"20\" height=\"20\"><ellipse/></object>\n"
                               "  <object id=\"4\" x=\"350\" y=\"100\"><polygon points=\"0,0 40,0 40,30\"/></object>\n"
                               "  <object id=\"5\" x=\"380\" y=\"150\"><polyline points=\"0,0 40,10\"/></object>\n"
                               " </objectgroup>\n"
                               " <objectgroup id=\"3\" name=\"Spawns\">\n"
                               "  <object id=\"6\" name=\"player\" x=\"130\" y=\"200\"><point/></object>\n"
                               "  <object id=\"7\" name=\"enemy\" x=\"230\" y=\"200\"><point/></object>\n"
                               "  <object id=\"8\" x=\"260\" y=\"210\" width=\"80\" height=\"20\"><text>Boss</text></object>\n"
                               "  <object id=\"9\" name=\"chest\" gid=\"3\" x=\"300\" y=\"260\" width=\"32\" height=\"32\"/>\n"
                               " </objectgroup>\n</map>\n");
                  },
                  { "layer \"Collision\": 2 rectangles" + holds, "layer \"Collision\": 1 ellipse" + holds,
                    "layer \"Collision\": 1 polygon" + holds, "layer \"Collision\": 1 polyline" + holds,
                    "layer \"Spawns\": 2 points" + holds, "layer \"Spawns\": 1 text object" + holds } });
    // The hidden group "Later" gets a single line, and its layer "Inside" is not named again. In
    // "Things" the shown object converts while the hidden one is counted.
    f.push_back({ "hidden layers and groups", "map.tmx",
                  [](const fs::path& d) {
                      Spit(d / "map.tmx",
                           MapHead(18, 9) + Terrain + Ground(18, 9) +
                               TileLayer(2, "Secret", 18, 9, { { 4, 4, 2 }, { 5, 4, 3 } }, " visible=\"0\"") +
                               " <group id=\"3\" name=\"Later\" visible=\"0\">\n" +
                               TileLayer(4, "Inside", 18, 9, { { 6, 6, 4 } }) +
                               " </group>\n"
                               " <objectgroup id=\"5\" name=\"Things\">\n"
                               "  <object id=\"1\" gid=\"5\" x=\"160\" y=\"256\" width=\"32\" height=\"32\"/>\n"
                               "  <object id=\"2\" gid=\"6\" x=\"200\" y=\"256\" width=\"32\" height=\"32\" visible=\"0\"/>\n"
                               " </objectgroup>\n</map>\n");
                  },
                  { "layer \"Secret\": hidden layer left out, with all it holds (Tiled does not draw it)",
                    "layer \"Later\": hidden layer left out, with all it holds (Tiled does not draw it)",
                    "layer \"Things\": 1 hidden object left out (Tiled does not draw them)" } });
    // These three layers must still be drawn, only plainly. HoldLayers resets the same settings on
    // the judge's side, so a layer wrongly left out shows up as different pixels.
    f.push_back({ "faint, tinted and parallax layers", "map.tmx",
                  [](const fs::path& d) {
                      Spit(d / "map.tmx",
                           MapHead(18, 9) + Terrain + Ground(18, 9) +
                               TileLayer(2, "Shadows", 18, 9, { { 4, 4, 2 }, { 5, 4, 3 } }, " opacity=\"0.5\"") +
                               TileLayer(3, "Dusk", 18, 9, { { 7, 4, 4 } }, " tintcolor=\"#ff8080\"") +
                               TileLayer(4, "Far", 18, 9, { { 9, 6, 5 } }, " parallaxx=\"0.5\" parallaxy=\"0.8\"") +
                               "</map>\n");
                  },
                  { "layer \"Shadows\": opacity 0.5 ignored (a level draws its blocks opaque)",
                    "layer \"Dusk\": tint colour #ff8080 ignored (a level draws tiles untinted)",
                    "layer \"Far\": parallax factor 0.5 x 0.8 ignored (a level draws the layer at its own offset)" } });
    // Gid 2147483652 is 0x80000004, tile 4 flipped left to right; 1073741826 is 0x40000002, tile 2
    // flipped top to bottom. The three scaled objects are those of 64 x 48, 20 x 12 and 23 x 45.
    // The object without a size is not counted as scaled.
    f.push_back({ "off-pixel, scaled and turned objects", "map.tmx",
                  [](const fs::path& d) {
                      // A tile that is not square is needed for the quarter turn that has to be
                      // left out; terrain's tiles are square, and one of them turned by 90 degrees
                      // is kept.
                      WriteSet(d / "tall.png", 1, 1, 16, 32, 0, 0);
                      Spit(d / "map.tmx",
                           MapHead(18, 9) + Terrain +
                               " <tileset firstgid=\"9\" name=\"tall\" tilewidth=\"16\" tileheight=\"32\" "
                               "tilecount=\"1\" columns=\"1\">\n  <image source=\"tall.png\" width=\"16\" "
                               "height=\"32\"/>\n </tileset>\n" +
                               Ground(18, 9) +
                               " <objectgroup id=\"2\" name=\"Props\" offsetx=\"0.5\" offsety=\"-2.5\">\n"
                               "  <object id=\"1\" gid=\"2\" x=\"100.4\" y=\"96.5\" width=\"32\" height=\"32\"/>\n"
                               "  <object id=\"2\" gid=\"3\" x=\"150\" y=\"120\" width=\"64\" height=\"48\"/>\n"
                               "  <object id=\"3\" gid=\"2147483652\" x=\"250\" y=\"120\" width=\"20\" height=\"12\"/>\n"
                               "  <object id=\"8\" gid=\"1073741826\" x=\"470\" y=\"150\" width=\"23\" height=\"45\"/>\n"
                               "  <object id=\"4\" gid=\"5\" x=\"300\" y=\"200\" width=\"32\" height=\"32\" rotation=\"45\"/>\n"
                               "  <object id=\"5\" gid=\"9\" x=\"350\" y=\"200\" width=\"16\" height=\"32\" rotation=\"90\"/>\n"
                               "  <object id=\"6\" gid=\"6\" x=\"400\" y=\"200\" width=\"32\" height=\"32\" rotation=\"90\"/>\n"
                               "  <object id=\"7\" gid=\"7\" x=\"440\" y=\"260\"/>\n"
                               " </objectgroup>\n</map>\n");
                  },
                  { "layer \"Props\": offset 0.5, -2.5 rounded to whole pixels",
                    "layer \"Props\": 1 tile object placed off whole pixels moved to the nearest pixel",
                    "layer \"Props\": 3 scaled tile objects drawn from frames baked at their size",
                    "layer \"Props\": 1 tile object turned by an angle that is not a multiple of 90 degrees left out "
                    "(a level turns tiles only by quarter turns)",
                    "layer \"Props\": 1 turned tile that is not square left out (a level turns only square tiles)" } });
    f.push_back({ "white art and partial alpha", "map.tmx",
                  [](const fs::path& d) {
                      // Tile 0 has pure white panes; tile 1 a shadow of alpha 100 and
                      // 200 along its bottom.
                      WriteSet(d / "house.png", 2, 2, 32, 32, 0, 0, [](int t, int x, int y, uint32_t c) {
                          // Opaque white has to come through as white, not be taken for the
                          // transparent part of a tile.
                          if (t == 0 && x > 8 && x < 20 && y > 8 && y < 20)
                              return 0xFFFFFFFFu;
                          // Six rows of 32 make the 192 pixels of the warning. The left half has
                          // alpha 0x64 = 100 and turns transparent, the right half 0xC8 = 200 and
                          // turns opaque. `paint` runs after Art, so the cut corner is painted
                          // over in these rows and counts too.
                          if (t == 1 && y >= 26)
                              return (x < 16 ? 0x64000000u : 0xC8000000u) | 0x202020u;
                          return c;
                      });
                      Spit(d / "map.tmx",
                           MapHead(18, 9) +
                               " <tileset firstgid=\"1\" name=\"house\" tilewidth=\"32\" tileheight=\"32\" "
                               "tilecount=\"2\" columns=\"2\">\n  <image source=\"house.png\" width=\"64\" "
                               "height=\"32\"/>\n </tileset>\n" +
                               TileLayer(1, "Houses", 18, 9, { { 4, 2, 1 }, { 5, 2, 2 }, { 8, 5, 1 }, { 9, 5, 2 } }) +
                               "</map>\n");
                  },
                  { "tileset \"house\": 192 pixels of partial alpha made opaque (alpha 128 and above) or transparent "
                    "(a level's mask is black or white)" } });
    f.push_back({ "margin with spacing", "map.tmx",
                  [](const fs::path& d) {
                      // 74 x 38 pixels: 4 columns and 2 rows with the margin counted
                      // once, 3 and 1 with it counted twice.
                      WriteSet(d / "spaced.png", 8, 4, 16, 16, 4, 2);
                      // All eight tiles stand side by side in one row, gids 1 to 8 in columns 4 to
                      // 11, so a wrong cut of any of them is seen.
                      std::vector<std::vector<uint32_t>> cells;
                      for (uint32_t t = 0; t < 8; ++t)
                          cells.push_back({ 4 + t, 3, 1 + t });
                      // The head is written out here because MapHead fixes the grid at 32 x 32,
                      // while these tiles are 16 x 16.
                      Spit(d / "map.tmx",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                           "renderorder=\"right-down\" width=\"30\" height=\"15\" tilewidth=\"16\" tileheight=\"16\" "
                           "infinite=\"0\">\n"
                           " <tileset firstgid=\"1\" name=\"spaced\" tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" "
                           "margin=\"4\" tilecount=\"8\" columns=\"4\">\n  <image source=\"spaced.png\" width=\"74\" "
                           "height=\"38\"/>\n </tileset>\n" +
                               TileLayer(1, "Floor", 30, 15, cells) + "</map>\n");
                  },
                  {} });
    f.push_back({ ".tmj, .tsj, .tx and .tj names", "map.tmj",
                  [](const fs::path& d) {
                      // The order matters: the tileset is exported to terrain.tsj first, since the
                      // template and the map both refer to it, and Tiled has to find it when it
                      // exports the map.
                      Spit(d / "terrain.tsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" "
                                              "name=\"terrain\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"8\" "
                                              "columns=\"4\">\n <image source=\"terrain.png\" width=\"128\" "
                                              "height=\"64\"/>\n</tileset>\n");
                      // A failed ASSERT leaves just this writer, not the test, which then goes on
                      // to import. The commands run inside the folder, so the file names can stay
                      // relative.
                      ASSERT_EQ(Run("cd " + Sh(d) + " && " + TiledEnvironment() +
                                    "tiled --export-tileset json terrain.tsx terrain.tsj"),
                                0);
                      Spit(d / "chest.tx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n"
                                           " <tileset firstgid=\"1\" source=\"terrain.tsj\"/>\n"
                                           " <object name=\"chest\" gid=\"6\" width=\"32\" height=\"32\">\n"
                                           "  <properties><property name=\"PowerUpType\" type=\"int\" value=\"3\"/>"
                                           "</properties>\n </object>\n</template>\n");
                      // This template has no gid, so its object in the map is a rectangle and is
                      // reported as one.
                      Spit(d / "zone.tj", "{ \"type\": \"template\",\n  \"object\": { \"name\": \"zone\", \"width\": 64, "
                                          "\"height\": 64, \"rotation\": 0, \"visible\": true } }\n");
                      // The first chest takes its 32 x 32 from the template; the second overrides
                      // it with 64 x 64 and is therefore the one scaled object. The chest's
                      // PowerUpType causes no warning.
                      Spit(d / "map.tmx",
                           MapHead(18, 9) + " <tileset firstgid=\"1\" source=\"terrain.tsj\"/>\n" + Ground(18, 9) +
                               " <objectgroup id=\"2\" name=\"Loot\">\n"
                               "  <object id=\"1\" template=\"chest.tx\" x=\"160\" y=\"224\"/>\n"
                               "  <object id=\"2\" template=\"chest.tx\" x=\"260\" y=\"224\" width=\"64\" height=\"64\"/>\n"
                               "  <object id=\"3\" template=\"zone.tj\" x=\"300\" y=\"100\"/>\n"
                               " </objectgroup>\n</map>\n");
                      ASSERT_EQ(Run("cd " + Sh(d) + " && " + TiledEnvironment() +
                                    "tiled --export-map json map.tmx map.tmj"),
                                0);
                  },
                  { "layer \"Loot\": 1 rectangle" + holds,
                    "layer \"Loot\": 1 scaled tile object drawn from frames baked at their size" } });
    // Here "tiles" is an object keyed by tile number instead of a list, "columns" is 0 and the
    // layers have no ids. The picture b.png holds two Art tiles one above the other but serves as
    // a single tile of 32 x 64.
    f.push_back({ "old JSON map", "old.json",
                  [](const fs::path& d) {
                      WriteSet(d / "a.png", 1, 1, 32, 32, 0, 0);
                      WriteSet(d / "b.png", 2, 1, 32, 32, 0, 0);
                      Spit(d / "old.json",
                           "{\"version\":1,\"orientation\":\"orthogonal\",\"renderorder\":\"right-down\",\"width\":18,"
                           "\"height\":9,\"tilewidth\":32,\"tileheight\":32,\"nextobjectid\":3,\n"
                           "\"tilesets\":[{\"firstgid\":1,\"name\":\"loose\",\"tilewidth\":32,\"tileheight\":32,"
                           "\"tilecount\":2,\"columns\":0,\"margin\":0,\"spacing\":0,\"tiles\":{"
                           "\"0\":{\"image\":\"a.png\",\"imagewidth\":32,\"imageheight\":32},"
                           "\"1\":{\"image\":\"b.png\",\"imagewidth\":32,\"imageheight\":64}}}],\n"
                           "\"layers\":[{\"name\":\"Ground\",\"type\":\"tilelayer\",\"x\":0,\"y\":0,\"width\":18,"
                           "\"height\":9,\"visible\":true,\"opacity\":1,\"data\":[" +
                               [] {
                                   std::string data;
                                   // Cells 3, 10 and 17 get gid 1, cells 5 and 16 get gid 2. Where
                                   // both rules hold, as for cell 38, the first wins and the cell
                                   // gets 1.
                                   for (int i = 0; i < 18 * 9; ++i)
                                       data += std::string(i ? "," : "") + (i % 7 == 3 ? "1" : i % 11 == 5 ? "2" : "0");
                                   return data;
                               }() +
                               "]},\n {\"name\":\"Walls\",\"type\":\"objectgroup\",\"visible\":true,\"opacity\":1,"
                               "\"objects\":[{\"id\":0,\"name\":\"\",\"type\":\"\",\"x\":40,\"y\":40,\"width\":30,"
                               "\"height\":30,\"rotation\":0,\"visible\":true}]}]}\n");
                  },
                  { "layer \"Walls\": 1 rectangle" + holds } });
    // Neither the object layer nor its objects carry an id. The warning names the layer by its
    // name alone, and the tile object still converts.
    f.push_back({ "objects without ids", "map.tmx",
                  [](const fs::path& d) {
                      Spit(d / "map.tmx",
                           MapHead(18, 9) + Terrain + Ground(18, 9) +
                               " <objectgroup name=\"Walls\">\n"
                               "  <object gid=\"2\" x=\"100\" y=\"100\" width=\"32\" height=\"32\"/>\n"
                               "  <object x=\"140\" y=\"100\" width=\"32\" height=\"32\"/>\n"
                               " </objectgroup>\n</map>\n");
                  },
                  { "layer \"Walls\": 1 rectangle" + holds } });
    f.push_back({ "infinite map with objects", "map.tmx",
                  [](const fs::path& d) {
                      std::string chunk;
                      // One chunk of 16 x 16 cells, with a tile in each fifth: cell 1 gets gid 2,
                      // cell 6 gets 7 and cell 11 gets 4. It reaches below the 9 rows the map
                      // states and stops short of its 18 columns.
                      for (int i = 0; i < 256; ++i)
                          chunk += std::string(i ? "," : "") + std::to_string(i % 5 == 1 ? 1 + i % 8 : 0);
                      Spit(d / "map.tmx",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                           "renderorder=\"right-down\" width=\"18\" height=\"9\" tilewidth=\"32\" tileheight=\"32\" "
                           "infinite=\"1\">\n" +
                               std::string(Terrain) +
                               " <layer id=\"1\" name=\"Ground\" width=\"18\" height=\"9\">\n  <data encoding=\"csv\">\n"
                               "   <chunk x=\"0\" y=\"0\" width=\"16\" height=\"16\">" + chunk + "</chunk>\n"
                               "  </data>\n </layer>\n"
                               " <objectgroup id=\"2\" name=\"Things\">\n"
                               "  <object id=\"1\" gid=\"8\" x=\"120\" y=\"200\" width=\"32\" height=\"32\"/>\n"
                               "  <object id=\"2\" x=\"200\" y=\"100\" width=\"32\" height=\"32\"/>\n"
                               " </objectgroup>\n</map>\n");
                  },
                  { "layer \"Things\": 1 rectangle" + holds } });
    // The animation of tile 0 begins with tile 5, so its first frame can be told from the tile's
    // own picture. The three properties reported are "music" of the map, "solid" of the tile and
    // "loot" of the object; PowerUpType is not among them.
    f.push_back({ "animation and properties", "map.tmx",
                  [](const fs::path& d) {
                      Spit(d / "map.tmx",
                           MapHead(18, 9) +
                               " <properties><property name=\"music\" value=\"cave.ogg\"/></properties>\n"
                               " <tileset firstgid=\"1\" name=\"terrain\" tilewidth=\"32\" tileheight=\"32\" "
                               "tilecount=\"8\" columns=\"4\">\n  <image source=\"terrain.png\" width=\"128\" "
                               "height=\"64\"/>\n  <tile id=\"0\">\n   <properties><property name=\"solid\" "
                               "type=\"bool\" value=\"true\"/></properties>\n   <animation>\n"
                               "    <frame tileid=\"5\" duration=\"100\"/>\n    <frame tileid=\"0\" "
                               "duration=\"100\"/>\n   </animation>\n  </tile>\n </tileset>\n" +
                               Ground(18, 9) +
                               " <objectgroup id=\"2\" name=\"Things\">\n"
                               "  <object id=\"1\" gid=\"3\" x=\"120\" y=\"200\" width=\"32\" height=\"32\">\n"
                               "   <properties><property name=\"PowerUpType\" type=\"int\" value=\"2\"/>"
                               "<property name=\"loot\" value=\"gold\"/></properties>\n  </object>\n"
                               " </objectgroup>\n</map>\n");
                  },
                  { "1 tile animation not kept (a level draws the first frame)",
                    "3 properties other than PowerUpType not kept (a level's blocks hold only PowerUpType)" } });
    return f;
}

} // namespace

// Each fixture converts, warns one line per kind and layer, and draws what
// Tiled draws of what a level can hold of it.
TEST(TiledRealMaps, FeaturesOfRealMapsConvert)
{
    const std::vector<Fixture> fixtures = Fixtures();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const Fixture& fixture = fixtures[i];
        SCOPED_TRACE(fixture.name);
        // Each fixture has a folder of its own, numbered by its place in the table, so that equal
        // names such as map.tmx do not meet.
        const fs::path folder = ScratchFolder("real-" + std::to_string(i));
        // Written before the fixture's own files, since a writer may run Tiled on a tileset that
        // uses this picture.
        WriteSet(folder / "terrain.png", 8, 4, 32, 32, 0, 0);
        fixture.write(folder);
        const fs::path map = folder / fixture.file, level = folder / "level.lvl";
        const ImportResult result = ImportMap(map.string(), level.string());
        // Without a level there is nothing to draw, so this ends the test, and the fixtures after
        // it are not run.
        ASSERT_TRUE(result.ok) << result.error;
        std::vector<std::string> warnings;
        for (const std::string& w : fixture.warnings)
            warnings.push_back(map.string() + ": " + w);
        EXPECT_EQ(result.warnings, warnings);
        int drawn = 0;
        // The import has read the full map, while the judge gets the reduced copy; what the import
        // leaves out must match what HoldLayers takes out. A missing picture gives -1, which fails
        // the next check as well.
        const int different = Difference(HoldableCopy(map), level, drawn);
        EXPECT_EQ(different, 0);
        // Guards against agreement over an empty picture. One terrain tile covers 1024 - 64 = 960
        // pixels, so more than a single tile has to show.
        EXPECT_GT(drawn, 1000) << "the map draws tiles in the window";
        std::printf("[ fixture ] %-40s %zu warnings, %d of %d drawn pixels different\n", fixture.name.c_str(),
                    result.warnings.size(), different, drawn);
    }
}

// Tiled's own examples, from the folder its package installs: every
// orthogonal map converts and draws what Tiled draws of what a level holds
// of it; the others are refused for their orientation.  LE_TILED_MAPS names
// another folder of maps to judge the same way (a developer's collection).
TEST(TiledRealMaps, TiledsOwnExamplesConvert)
{
    const char* other = std::getenv("LE_TILED_MAPS");
    const fs::path examples = other ? other : "/usr/share/doc/tiled/examples";
    // This also skips when LE_TILED_MAPS names something that is not a folder.
    if (!fs::is_directory(examples))
        GTEST_SKIP() << "Tiled's examples are not installed";
    const fs::path folder = ScratchFolder("examples");
    // The maps are worked on in a copy, because levels, re-saves and pictures are written beside
    // them. Unpacking drops the ".gz", so the search by extension below finds those maps too. The
    // "::" is needed because testing::Test has a private member Run that would hide the free
    // function.
    ASSERT_EQ(::Run("cp -r " + Sh(examples) + "/. " + Sh(folder) + " && find " + Sh(folder) +
                  " -name '*.gz' -exec gunzip -f {} +"),
              0);
    // The list is complete before the first map is converted; HoldableCopy writes .json files into
    // these folders, which a running search could pick up as maps.
    std::vector<fs::path> maps;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".tmx" || entry.path().extension() == ".json")
            maps.push_back(entry.path());
    // A directory is listed in no fixed order; sorting keeps the run and its printout the same
    // each time.
    std::sort(maps.begin(), maps.end());
    int converted = 0;
    for (const fs::path& map : maps) {
        SCOPED_TRACE(map.string());
        TiledMap read;
        std::string why;
        // Only a refusal that tells the user to re-save is passed over. Any other failure leaves
        // its text in `why` and stops the test just below.
        if (!ReadTiledMap(map.string(), read, why) && why.find("re-save the map with Tiled 1.2") != std::string::npos)
            continue;   // an old JSON map may be refused with its fix
        ASSERT_TRUE(why.empty()) << why;
        // Several maps can share a folder, so the level is named after its map: desert.tmx gives
        // desert-level.lvl. The judge's own files have fixed names there and are replaced by the
        // next map.
        const fs::path level = map.parent_path() / (map.stem().string() + "-level.lvl");
        const ImportResult result = ImportMap(map.string(), level.string());
        // The orientation comes from the separate reading above, so the expected message can be
        // put together in full and compared word for word.
        if (read.orientation != "orthogonal") {
            EXPECT_EQ(result.error, map.string() + ": the map is " + read.orientation +
                                        "; a level is drawn orthogonally");
            std::printf("[ example ] %-45s refused: %s\n", map.lexically_relative(folder).c_str(),
                        read.orientation.c_str());
            continue;
        }
        EXPECT_TRUE(result.ok) << result.error;
        // A refused map counts as a failure but does not end the test, so the maps after it are
        // still judged and printed.
        if (!result.ok) {
            std::printf("[ example ] %-45s refused: %s\n", map.lexically_relative(folder).c_str(),
                        result.error.c_str());
            continue;
        }
        int drawn = 0;
        // `drawn` is printed but not checked here, unlike in the fixtures, where the content of
        // each map is known.
        const int different = Difference(HoldableCopy(map), level, drawn);
        EXPECT_EQ(different, 0);
        converted++;
        std::printf("[ example ] %-45s %zu warnings, %d of %d drawn pixels different\n",
                    map.lexically_relative(folder).c_str(), result.warnings.size(), different, drawn);
    }
    // The count is checked for the installed examples alone, so that a run in which nearly all
    // maps were passed over or refused does not succeed. A folder of one's own may hold any number
    // of maps.
    if (!other) {
        EXPECT_GT(converted, 10);
    }
}
