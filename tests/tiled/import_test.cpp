// tiledimport_test.cpp -- maps of the tile editor Tiled into levels.
//
// Tiled itself is the judge: every map is saved by `tiled --export-map` (from
// a file written the way Tiled writes it) before it is imported, and the
// conversions are checked against `tmxrasterizer`'s picture of the map.
#include "files/File_Manager.h"
#include "files/tiled/TiledImport.h"
#include "files/tiled/TiledMap.h"
#include "platform/codecs/imagecodec.h"
#include "tiled/tiled_test_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The address space this process holds, in bytes.
long long MemoryInUse()
{
    // Linux lists the sizes as text, such as "VmSize:   123456 kB". The comparison covers the
    // seven characters of "VmSize:", and atoll starts after them, skips the blanks and stops at
    // the unit. Multiplying by 1024 turns the kB into bytes, so this example gives 126418944.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 7, "VmSize:") == 0)
            return std::atoll(line.c_str() + 7) * 1024;
    // Reached when no line starts with VmSize. The child process that caps its memory adds a fixed
    // allowance to this value, so with 0 the cap would be that allowance alone.
    return 0;
}

// --- the tileset pictures ------------------------------------------------------------

// A tile no flip or turn leaves unchanged: a colour field with a truly black
// bar along its top and left and a transparent corner at the bottom right.
uint32_t TilePixel(int tile, int x, int y, int w, int h)
{
    // Each entry is opaque, and its low byte leaves room for the up to 15 that the last line adds:
    // the highest, 0xD0, becomes 0xDF at the most, so nothing carries into the next colour
    // channel. Tile 6 would take the colour of tile 0 again.
    static const uint32_t colours[] = { 0xFFD04020, 0xFF20A040, 0xFF3050D0, 0xFFC0C020, 0xFF8020A0, 0xFF20B0B0 };
    // The corner is the last quarter of both sides, rounded down: x and y from 24 for a 32 x 32
    // tile, x from 30 and y from 15 for one of 40 x 20. It is tested before the bar, so where both
    // would apply the corner wins.
    if (x >= w * 3 / 4 && y >= h * 3 / 4)
        return 0x00000000;   // transparent
    // The bar runs along the whole top but only half way down the left side, which is what tells
    // the diagonal flip from the unflipped tile. In a 32 x 32 tile it covers rows 0 and 1, and
    // columns 0 to 2 down to row 15.
    if (y < 2 || (x < 3 && y < h / 2))
        return 0xFF000000;   // black that must stay black
    // The small pattern makes neighbouring pixels differ, so a tile cut one pixel off shows inside
    // the colour field too and not just at its edges.
    return colours[tile % 6] + static_cast<uint32_t>((x * 3 + y * 5) % 16);
}

// A tileset image of `count` tiles in `columns`, with margin and spacing
// filled in a colour no tile has, so that cutting it wrongly shows.
std::vector<uint32_t> TilesetPixels(int count, int columns, int tw, int th, int margin, int spacing, int& width,
                                    int& height, uint32_t transparent)
{
    // Rounds up, so a last row that is not full still counts: 4 tiles in 2 columns make (4 + 1) /
    // 2 = 2 rows, and 3 tiles in 3 columns make 5 / 3 = 1.
    const int rows = (count + columns - 1) / columns;
    // The margin lies on both sides, while the spacing lies only between tiles, hence one less
    // than the columns. For "ground" this is 2 * 2 + 2 * 32 + 1 * 3 = 71, the size that
    // GroundTileset states for ground.png.
    width = 2 * margin + columns * tw + (columns - 1) * spacing;
    height = 2 * margin + rows * th + (rows - 1) * spacing;
    // Everything not overwritten by a tile below keeps this colour: the margin, the spacing, and
    // the unused places of a last row that is not full.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFF8000u);
    for (int t = 0; t < count; ++t) {
        // Tiles are numbered row by row. In "ground", tile 3 is in column 1 of row 1, so it starts
        // at 2 + 1 * (32 + 3) = 37 both across and down.
        const int left = margin + t % columns * (tw + spacing), top = margin + t / columns * (th + spacing);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // The caller chooses how transparency is stored: 0 for a PNG, which has alpha, or
                // an opaque key colour for a BMP, where the tileset's trans attribute has to name
                // the same colour.
                uint32_t c = TilePixel(t, x, y, tw, th);
                if (c >> 24 == 0)
                    c = transparent;
                pixels[static_cast<size_t>(top + y) * width + left + x] = c;
            }
    }
    return pixels;
}

// Tileset "ground": four 32 x 32 tiles in a PNG with alpha, margin 2,
// spacing 3.  Tileset "small": three 16 x 16 tiles in a BMP whose
// transparent colour is magenta, objects aligned top-left.
void WriteTilesetImages(const fs::path& folder)
{
    // Both calls of TilesetPixels write their picture's size into w and h, so each picture has to
    // be saved before the next one is made.
    int w = 0, h = 0;
    const std::vector<uint32_t> ground = TilesetPixels(4, 2, 32, 32, 2, 3, w, h, 0);
    WritePng(folder / "ground.png", ground, w, h);
    // The key colour here is the ff00ff that SmallTilesetBody names in its trans attribute. If the
    // two differ, the corners of the small tiles are drawn in magenta instead of being left out.
    const std::vector<uint32_t> small = TilesetPixels(3, 3, 16, 16, 0, 0, w, h, 0xFFFF00FFu);
    Spit(folder / "small.bmp", EncodeBmp24(small.data(), w, h));
}

// Uses gids 1 to 4, so the tileset after it starts at 5. The spacing, margin and picture size must
// agree with the arguments that WriteTilesetImages passes for ground.png.
const char* const GroundTileset =
    " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"32\" tileheight=\"32\" spacing=\"3\" margin=\"2\" "
    "tilecount=\"4\" columns=\"2\">\n"
    "  <image source=\"ground.png\" width=\"71\" height=\"71\"/>\n"
    " </tileset>\n";
// Starts in the middle of a tag and has no end tag, so that SceneTmx can put either a firstgid or
// the header of a file of its own in front, and add child elements such as a tile offset behind.
// Its objectalignment makes an object's y the top of the tile; the "ground" objects leave it out,
// and their y is the bottom.
const char* const SmallTilesetBody =
    "name=\"small\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"3\" columns=\"3\" objectalignment=\"topleft\">\n"
    "  <image source=\"small.bmp\" trans=\"ff00ff\" width=\"48\" height=\"16\"/>\n";

// --- the scene every conversion draws --------------------------------------------------

// The map is 18 x 9 cells of 32, over the canvas.  Cell gids, row by row:
// tiles of both tilesets with every flip.
const int MapColumns = 18, MapRows = 9;
std::vector<uint32_t> GroundCells()
{
    // One gid per cell, row by row, with 0 for an empty cell. The value carries the flip bits as
    // well, so cell and object gids have the same form.
    std::vector<uint32_t> cells(MapColumns * MapRows, 0);
    const uint32_t H = GidFlipH, V = GidFlipV, D = GidFlipD;
    // Each entry is column, row, gid. Gids 1 to 4 are "ground" and 5 to 7 "small", so 16 x 16
    // tiles also stand in cells of 32. The columns used run from 4 to 15 and the rows from 2 to 7,
    // which is x 128 to 511 and y 64 to 255, inside the canvas area that PictureDifference
    // compares.
    const uint32_t placed[][3] = {
        { 4, 2, 1 },     { 5, 2, 2 | H }, { 6, 2, 3 | V },     { 7, 2, 4 | D },     { 8, 2, 1 | H | V },
        { 9, 2, 2 | D | H }, { 10, 2, 3 | D | V }, { 11, 2, 4 | D | H | V }, { 4, 3, 5 }, { 5, 3, 6 | H },
        { 6, 3, 7 | V }, { 12, 4, 5 | D }, { 15, 7, 2 },      { 4, 7, 1 },         { 5, 7, 1 },
    };
    // The index is row times 18 plus column: the first entry, column 4 of row 2, goes to 2 * 18 +
    // 4 = 40.
    for (const auto& p : placed)
        cells[p[1] * MapColumns + p[0]] = p[2];
    return cells;
}

std::string CsvOf(const std::vector<uint32_t>& cells, int columns)
{
    // No cells at all give just this line break, which the infinite form of SceneTmx uses to get
    // an empty data element.
    std::string text = "\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        text += std::to_string(cells[i]);
        // There is a comma after every gid but the very last, also at the end of a row: four cells
        // in two columns become "1,2," and "3,4" on two lines.
        if (i + 1 < cells.size())
            text += ",";
        if ((i + 1) % columns == 0)
            text += "\n";
    }
    return text;
}

std::string Base64Of(const std::string& bytes)
{
    // The standard alphabet, in which the position of a character is its six-bit value.
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Takes three bytes at a time as one 24-bit number and writes four digits, with "=" for a
    // digit that has no byte behind it. The single byte "M" (0x4D) makes 0x4D0000, whose digits
    // are 19, 16 and two missing ones: "TQ==". The casts through uint8_t keep a byte above 0x7F
    // from being sign-extended over its neighbours.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        text += digits[v >> 18 & 63];
        text += digits[v >> 12 & 63];
        text += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return text;
}

std::string Compress(const std::string& raw, bool gzip)
{
    // Zeroed, which leaves zlib's allocator fields null and so selects its default allocator.
    z_stream s{};
    // The window bits choose the wrapper: 15 writes a zlib stream, and 31, which is 15 + 16, a
    // gzip stream with the same window.
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    // The buffer is made large enough for the whole result beforehand, because deflate is called
    // just once with Z_FINISH and there is no loop to hand it more room.
    std::string out(deflateBound(&s, raw.size()) + 32, '\0');
    // zlib declares its input pointer without const, though it does not write through it.
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    s.avail_in = static_cast<uInt>(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    // Cuts off the unused end of the buffer. Left in, its zeros would follow the stream and be
    // encoded as part of the tile data.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The <data> element of `cells` in one of the forms Tiled writes.
std::string DataElement(const std::vector<uint32_t>& cells, int columns, const std::string& form)
{
    // CSV is the one form here where `columns` matters, and it sets the line breaks alone; the
    // others ignore it.
    if (form == "csv")
        return "  <data encoding=\"csv\">" + CsvOf(cells, columns) + "</data>\n";
    // One element per cell in order, with an empty cell as a bare <tile/>. The empty ones have to
    // be written, since a cell's place follows from its number in the list.
    if (form == "xml") {
        std::string text = "  <data>\n";
        for (uint32_t gid : cells)
            text += gid ? "   <tile gid=\"" + std::to_string(gid) + "\"/>\n" : "   <tile/>\n";
        return text + "  </data>\n";
    }
    // Both base64 forms hold each gid as four bytes, lowest first, whatever the machine's own byte
    // order. Gid 2 with the horizontal flip, 0x80000002, becomes 02 00 00 80.
    std::string raw;
    for (uint32_t gid : cells)
        for (int b = 0; b < 4; ++b)
            raw += static_cast<char>(gid >> (8 * b) & 0xFF);
    if (form == "base64")
        return "  <data encoding=\"base64\">\n   " + Base64Of(raw) + "\n  </data>\n";
    // The name of the form goes into the compression attribute unchanged and also picks the
    // wrapper, so "zlib" and "gzip" are the forms to pass here. Another name would be written down
    // as the compression over a zlib stream.
    return "  <data encoding=\"base64\" compression=\"" + form + "\">\n   " + Base64Of(Compress(raw, form == "gzip")) +
           "\n  </data>\n";
}

// The whole scene as a TMX.  `form` is the tile layer format; `infinite`
// stores the layer as chunks; `externalTileset` keeps "small" in small.tsx
// (or, with `jsonTileset`, in small.json as Tiled exports it); `extras`
// adds an image collection, a tile offset and the render order left-up.
std::string SceneTmx(const fs::path& folder, const std::string& form, bool infinite, bool externalTileset,
                     bool jsonTileset = false, bool extras = false)
{
    // Holds the whole tileset element in the end, inline or as a reference. SmallTilesetBody is
    // copied first so that the extras can be added to it before any of the three ways below uses
    // it.
    std::string small;
    std::string smallBody = SmallTilesetBody;
    if (extras)
        smallBody += "  <tileoffset x=\"2\" y=\"-3\"/>\n";
    // Tested before externalTileset, so it wins when a row sets both. The tileset is first written
    // as small.tsx and then turned into small.json by Tiled itself, which makes the JSON that is
    // tested Tiled's own.
    if (jsonTileset) {
        Spit(folder / "small.tsx", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<tileset version=\"1.8\" tiledversion=\"1.8.2\" ") +
                                       smallBody + "</tileset>\n");
        // Runs inside the folder so that small.bmp, named without a folder in the tileset, is
        // found, and so that the result lands next to it.
        EXPECT_EQ(Run("cd " + Sh(folder) + " && " + TiledEnvironment() +
                      "tiled --export-tileset json small.tsx small.json"),
                  0);
        // The firstgid is 5 in all three ways, because "ground" has taken gids 1 to 4 and the
        // cells and objects of the scene count on it.
        small = " <tileset firstgid=\"5\" source=\"small.json\"/>\n";
    } else if (externalTileset) {
        Spit(folder / "small.tsx", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<tileset version=\"1.8\" tiledversion=\"1.8.2\" ") +
                                       smallBody + "</tileset>\n");
        small = " <tileset firstgid=\"5\" source=\"small.tsx\"/>\n";
    } else {
        small = " <tileset firstgid=\"5\" " + smallBody + " </tileset>\n";
    }
    std::string collectionObjects;
    if (extras) {
        // Two tiles of their own sizes, each from a picture of its own.
        int w = 0, h = 0;
        // The pictures are saved one after the other because w and h are reused. They have
        // different sizes, 24 x 24 and 40 x 20, so a reader that gave every tile the tileset's own
        // 40 x 24 would draw both wrongly.
        std::vector<uint32_t> first = TilesetPixels(1, 1, 24, 24, 0, 0, w, h, 0);
        WritePng(folder / "c0.png", first, w, h);
        std::vector<uint32_t> second = TilesetPixels(1, 1, 40, 20, 0, 0, w, h, 0);
        WritePng(folder / "c1.png", second, w, h);
        // A collection: columns is 0 and each tile names a picture of its own. It starts at gid 8,
        // after the 5 to 7 of "small", so gid 8 is c0.png and gid 9 is c1.png.
        small += " <tileset firstgid=\"8\" name=\"pictures\" tilewidth=\"40\" tileheight=\"24\" tilecount=\"2\" "
                 "columns=\"0\">\n  <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n"
                 "  <tile id=\"0\">\n   <image width=\"24\" height=\"24\" source=\"c0.png\"/>\n  </tile>\n"
                 "  <tile id=\"1\">\n   <image width=\"40\" height=\"20\" source=\"c1.png\"/>\n  </tile>\n"
                 " </tileset>\n";
        // Gid 2147483657 is 2147483648 + 9: the wide picture with the horizontal flip bit set.
        // Just the square picture is given a quarter turn, since a level refuses that turn for a
        // tile that is not square. These objects join the layer with draworder "index", so they
        // are drawn in the order written here.
        collectionObjects =
            "   <object id=\"9\" name=\"picture\" gid=\"8\" x=\"150\" y=\"270\" width=\"24\" height=\"24\"/>\n"
            "   <object id=\"10\" name=\"wide picture\" gid=\"2147483657\" x=\"170\" y=\"262\" width=\"40\" "
            "height=\"20\"/>\n"
            "   <object id=\"11\" name=\"turned picture\" gid=\"8\" x=\"240\" y=\"250\" width=\"24\" "
            "height=\"24\" rotation=\"90\"/>\n";
    }
    std::string layer;
    const std::vector<uint32_t> cells = GroundCells();
    if (infinite) {
        // Chunks of 16 x 16 from the origin, as Tiled stores an infinite map.
        const std::string sample = DataElement({}, 1, form);
        // Takes the opening tag, with its encoding and compression, from a data element made for
        // no cells, so that the chunks and the finite form cannot disagree about it.
        std::string data = sample.substr(0, sample.find('>') + 1) + "\n";
        // The map is 18 x 9 cells, so one row of chunks is enough and two are needed side by side:
        // the first has columns 0 to 15, the second 16 to 31.
        for (int cy = 0; cy < 16; cy += 16)
            for (int cx = 0; cx < 32; cx += 16) {
                // A chunk is stored at its full 16 x 16 even where it reaches past the map. The
                // bounds test below leaves those cells 0, and without it columns 18 to 31 would
                // pick up cells of the next row.
                std::vector<uint32_t> chunk(256, 0);
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        if (cx + x < MapColumns && cy + y < MapRows)
                            chunk[y * 16 + x] = cells[(cy + y) * MapColumns + cx + x];
                // Each chunk is encoded, and compressed if the form asks for it, on its own.
                // DataElement wraps its result in a data element, so the two cuts below remove the
                // opening tag and the end tag, and only the contents go into the chunk.
                std::string inner = DataElement(chunk, 16, form);
                inner = inner.substr(inner.find('>') + 1);
                inner = inner.substr(0, inner.rfind("</data>"));
                data += "   <chunk x=\"" + std::to_string(cx) + "\" y=\"" + std::to_string(cy) +
                        "\" width=\"16\" height=\"16\">" + inner + "</chunk>\n";
            }
        layer = data + "  </data>\n";
    } else {
        layer = DataElement(cells, MapColumns, form);
    }
    // Offsets add up through the group: "things" is moved by (4, -2), and "ordered", with -8 of
    // its own, by (-4, -2). Gid 2147483652 is tile 4 flipped horizontally, which with its turn of
    // 180 degrees comes out as a vertical flip. Gid 1073741829 is 1073741824 + 5, the first small
    // tile flipped vertically. Turns of 90, 180, 270 and -90 all occur, on square tiles.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
                       "renderorder=\"") + (extras ? "left-up" : "right-down") +
           "\" width=\"18\" height=\"9\" tilewidth=\"32\" tileheight=\"32\" infinite=\"" +
           (infinite ? "1" : "0") + "\" nextlayerid=\"6\" nextobjectid=\"12\">\n" + GroundTileset + small +
           " <layer id=\"1\" name=\"ground\" width=\"18\" height=\"9\">\n" + layer +
           " </layer>\n"
           " <group id=\"2\" name=\"stuff\" offsetx=\"4\" offsety=\"-2\">\n"
           "  <objectgroup id=\"3\" name=\"things\">\n"
           // Out of y order: "topdown" draws 2 before 1, and 4 over 3.
           "   <object id=\"1\" name=\"rock\" gid=\"2\" x=\"200\" y=\"150\" width=\"32\" height=\"32\">\n"
           "    <properties>\n"
           "     <property name=\"PowerUpType\" type=\"int\" value=\"7\"/>\n"
           "    </properties>\n"
           "   </object>\n"
           "   <object id=\"2\" name=\"gem\" gid=\"6\" x=\"210\" y=\"110\" width=\"16\" height=\"16\"/>\n"
           "   <object id=\"3\" name=\"turned\" gid=\"3\" x=\"300\" y=\"120\" width=\"32\" height=\"32\" "
           "rotation=\"90\"/>\n"
           "   <object id=\"4\" name=\"upside\" gid=\"2147483652\" x=\"320\" y=\"200\" width=\"32\" height=\"32\" "
           "rotation=\"180\"/>\n"
           "   <object id=\"5\" name=\"small turned\" gid=\"7\" x=\"400\" y=\"200\" width=\"16\" height=\"16\" "
           "rotation=\"270\"/>\n"
           "   <object id=\"6\" name=\"back\" gid=\"1\" x=\"310\" y=\"100\" width=\"32\" height=\"32\" "
           "rotation=\"-90\"/>\n"
           "  </objectgroup>\n"
           "  <objectgroup id=\"4\" name=\"ordered\" draworder=\"index\" offsetx=\"-8\">\n"
           "   <object id=\"7\" name=\"first\" gid=\"4\" x=\"450\" y=\"240\" width=\"32\" height=\"32\"/>\n"
           "   <object id=\"8\" name=\"over\" gid=\"1073741829\" x=\"460\" y=\"200\" width=\"16\" height=\"16\"/>\n" +
           collectionObjects +
           "  </objectgroup>\n"
           " </group>\n"
           " <layer id=\"5\" name=\"small cells\" width=\"18\" height=\"9\" offsetx=\"6\" offsety=\"3\">\n" +
           DataElement(
               [] {
                   // Three 16 x 16 tiles in the 32-pixel grid, in a layer with an offset of its
                   // own, outside the group: cell 5 * 18 + 8 = 98, its right neighbour, and the
                   // cell below it. An infinite map keeps this layer as one block of cells in CSV,
                   // next to the layer in chunks.
                   std::vector<uint32_t> c(MapColumns * MapRows, 0);
                   c[5 * MapColumns + 8] = 5;
                   c[5 * MapColumns + 9] = 6 | GidFlipD;
                   c[6 * MapColumns + 8] = 7 | GidFlipH;
                   return c;
               }(),
               MapColumns, infinite ? "csv" : form) +
           " </layer>\n"
           "</map>\n";
}

// The editor's canvas, where the pictures are compared.
const int CanvasLeft = 100, CanvasTop = 29, CanvasRight = 555, CanvasBottom = 284;

// Draws `level` with levelrender.
RgbaImage RenderLevel(const fs::path& level, const fs::path& picture)
{
    // A failed run is recorded without ending the test, so the picture is still asked for
    // afterwards. PictureDifference then has to cope with one that holds no pixels.
    EXPECT_EQ(Run(std::string(LE_RENDERER) + " --output " + Sh(picture) + " " + Sh(level)), 0)
        << "levelrender failed on " << level;
    return ReadPng(picture);
}

// Where tmxrasterizer's picture puts the map's origin: it widens the
// picture on the left and top by the most any layer is offset that way.
void Origin(const TiledMap& map, const std::vector<TiledLayer>& layers, double dx, double dy, int& left, int& top)
{
    // Goes through nested layers with the offsets of their groups added up. In the scene "ordered"
    // lies at 4 - 8 = -4 and the group at -2, so left becomes 4 and top 2, and map pixel (x, y) is
    // found at (x + 4, y + 2). The caller must start both at 0, because they only grow; a map
    // moved right or down leaves them there.
    for (const TiledLayer& layer : layers) {
        const double x = dx + layer.offsetX, y = dy + layer.offsetY;
        left = std::max(left, static_cast<int>(-x));
        top = std::max(top, static_cast<int>(-y));
        Origin(map, layer.layers, x, y, left, top);
    }
}

// Over the canvas, levelrender of the level draws what tmxrasterizer draws
// of the map laid over the empty canvas.  The number of pixels that
// differ, and in `drawn` how many the map covers there.
int PictureDifference(const fs::path& map, const fs::path& level, int& drawn)
{
    // All pictures go into the level's own folder, so two levels compared in the same folder would
    // overwrite each other's files.
    const fs::path folder = level.parent_path();
    // A header line without picture names and no blocks: drawing it gives the canvas alone, the
    // background against which both pictures are judged.
    Spit(folder / "empty.lvl", " \r\n");
    const RgbaImage empty = RenderLevel(folder / "empty.lvl", folder / "empty.png");
    const RgbaImage ours = RenderLevel(level, folder / "ours.png");
    EXPECT_EQ(Run(TiledEnvironment() + "tmxrasterizer " + Sh(map) + " " + Sh(folder / "tiled.png")), 0);
    const RgbaImage tiled = ReadPng(folder / "tiled.png");
    TiledMap parsed;
    std::string why;
    // The offsets are taken from the map that Tiled saved, read by the same reader the import
    // uses, and not from the constants of the scene.
    EXPECT_TRUE(ReadTiledMap(map.string(), parsed, why)) << why;
    int left = 0, top = 0;
    Origin(parsed, parsed.layers, 0, 0, left, top);
    int different = 0;
    drawn = 0;
    // Returns -1 when a picture is missing or the sizes do not match, which cannot be mistaken for
    // "no pixel differs". The indexing below relies on `ours` and `empty` having the same number
    // of pixels.
    if (empty.pixels.empty() || ours.pixels.size() != empty.pixels.size() || tiled.pixels.empty())
        return -1;
    // Compares 455 x 255 pixels, with the right and bottom limits left out. What the renderer
    // draws around the canvas is not judged.
    for (int y = CanvasTop; y < CanvasBottom; ++y)
        for (int x = CanvasLeft; x < CanvasRight; ++x) {
            // Starts from the bare canvas, which stays the expected colour where the map's picture
            // is transparent or does not reach.
            uint32_t expected = empty.pixels[static_cast<size_t>(y) * empty.width + x];
            if (x + left < tiled.width && y + top < tiled.height) {
                const uint32_t t = tiled.pixels[static_cast<size_t>(y + top) * tiled.width + x + left];
                // A fully transparent pixel leaves the canvas, and an opaque one replaces it. For
                // one in between the expected value becomes 0, which the comparison below cannot
                // match, as it sets the alpha of our pixel; so each such pixel counts as a
                // difference.
                if (t >> 24 != 0) {
                    expected = t >> 24 == 0xFF ? t : 0;   // half-transparent: a level cannot draw it
                    drawn++;
                }
            }
            // The alpha of the level's picture is forced to opaque, so only the colours are
            // compared.
            if ((ours.pixels[static_cast<size_t>(y) * ours.width + x] | 0xFF000000u) != expected)
                different++;
        }
    return different;
}

} // namespace

// --- conversions: each form a map can take ---------------------------------------------

TEST(TiledImport, ConversionsDrawWhatTiledDraws)
{
    // The last two fields have defaults, so the rows that need neither can leave them out.
    struct Row {
        const char* name;
        const char* form;     // tile layer format
        bool infinite;
        bool externalTileset;
        const char* saveAs;   // "tmx" or "json": what Tiled saves it as
        bool jsonTileset = false, extras = false;
    };
    // The rows cover the tile layer forms, finite and infinite storage, inline and external
    // tilesets, and saving as TMX and as JSON. A new form that Tiled can write gets a row here,
    // plus a case in SceneTmx if it is not covered there.
    const Row rows[] = {
        { "csv", "csv", false, false, "tmx" },
        { "xml tiles", "xml", false, false, "tmx" },
        { "base64", "base64", false, false, "tmx" },
        { "base64 zlib", "zlib", false, true, "tmx" },
        { "base64 gzip", "gzip", false, false, "tmx" },
        { "infinite chunks", "csv", true, false, "tmx" },
        { "infinite chunks, base64 zlib", "zlib", true, true, "tmx" },
        { "json array", "csv", false, false, "json" },
        { "json zlib, external tsx", "zlib", false, true, "json" },
        { "json gzip", "gzip", false, false, "json" },
        { "json infinite chunks", "csv", true, false, "json" },
        { "image collection, tile offset, left-up", "zlib", false, false, "tmx", false, true },
        { "json tileset from tmx", "csv", false, true, "tmx", true, false },
        { "json: image collection, json tileset", "csv", false, true, "json", true, true },
    };
    // Every row makes the same trip: our own TMX is written, Tiled saves it again, the result is
    // imported, and the level and the saved map are drawn and compared. A failed ASSERT ends the
    // whole test, so the rows after it do not run.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's name becomes part of the folder's name, so the names have to differ for the
        // files of each row to stay apart.
        const fs::path folder = ScratchFolder(std::string("conversion-") + row.name);
        WriteTilesetImages(folder);
        // SceneTmx also writes the external tileset and the collection's pictures into the folder,
        // so it must run before Tiled opens the map.
        Spit(folder / "written.tmx", SceneTmx(folder, row.form, row.infinite, row.externalTileset, row.jsonTileset, row.extras));
        const fs::path map = folder / (std::string("map.") + row.saveAs);
        TiledSave(folder / "written.tmx", map);
        const fs::path level = folder / "level.lvl";
        // Runs without strict, and still no warning is expected: everything in the scene can be
        // carried into a level.
        const ImportResult result = ImportMap(map.string(), level.string());
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_TRUE(fs::exists(folder / "level_tiles.bmp"));
        EXPECT_TRUE(fs::exists(folder / "level_tiles_mask.bmp"));
        EXPECT_TRUE(fs::exists(folder / "level.til"));
        int drawn = 0;
        // No tolerance: each pixel of the canvas has to agree, including the black bars, the
        // transparent corners and the order of overlapping tiles.
        EXPECT_EQ(PictureDifference(map, level, drawn), 0);
        // Guards the comparison itself. A map that drew nothing would also have no differing pixel
        // if the level were empty as well.
        EXPECT_GT(drawn, 8000) << "the map draws tiles over the canvas";
    }
}

// The strip holds each size's frames past the end of the sizes placed
// before; the tile set offers the most-used size from frame 1.
TEST(TiledImport, BakedStripAndTileSet)
{
    const fs::path folder = ScratchFolder("strip");
    WriteTilesetImages(folder);
    Spit(folder / "written.tmx", SceneTmx(folder, "csv", false, false));
    TiledSave(folder / "written.tmx", folder / "map.tmx");
    // The space in the level's name is on purpose. A level's header line holds two names parted by
    // a space, so the baked pictures get an underscore there, while the .til keeps the level's own
    // name.
    const ImportResult result = ImportMap((folder / "map.tmx").string(), (folder / "my level.lvl").string());
    ASSERT_TRUE(result.ok) << result.error;
    const std::string level = Slurp(folder / "my level.lvl");
    // The first line ends in CR LF, and the header is what stands before it.
    EXPECT_EQ(level.substr(0, level.find("\r\n")), "my_level_tiles.bmp my_level_tiles_mask.bmp");
    // 16 blocks of 32 x 32 show 13 distinct frames (flips and turns
    // included); the 10 blocks of 16 x 16 follow from frame 13 * 32 / 16 + 1.
    EXPECT_EQ(Slurp(folder / "my level.til"),
              "my_level_tiles.bmp my_level_tiles_mask.bmp blocks 12 624 36 32 32 1\r\n");
    // Skips the header and its two line-end characters, so that the loop below finds nothing but
    // numbers.
    std::istringstream lines(level.substr(level.find("\r\n") + 2));
    // `smallest` starts far above any frame number, so the first 16-pixel block replaces it.
    int x, y, type, power, w, h, blocks = 0, smallest = 1 << 30;
    bool sawPower = false;
    // Six numbers per block, in the order of the file. The CR counts as white space for the
    // stream, and the loop ends when the text runs out.
    while (lines >> x >> y >> type >> power >> w >> h) {
        blocks++;
        // `type` is the block's frame, counted from 1 in steps of the block's own width, so the
        // lowest one among the 16-pixel blocks tells where their part of the strip begins.
        if (w == 16)
            smallest = std::min(smallest, type);
        sawPower |= power == 7;
    }
    // The 32 x 32 blocks are 11 cells and 5 objects. The 16 x 16 blocks are 4 cells of the first
    // layer, 3 objects and the 3 cells of the second tile layer. A tile added to the scene changes
    // this sum and perhaps the number of distinct frames.
    EXPECT_EQ(blocks, 16 + 10);
    // The 13 frames of 32 pixels fill 416 pixels, which is 26 whole steps of 16, so the next free
    // frame is number 27.
    EXPECT_EQ(smallest, 27);
    // Object 1 of the scene carries PowerUpType 7, and it has to arrive in the fourth number of
    // its block.
    EXPECT_TRUE(sawPower);
}

// --- refusals: one row for each thing a level cannot show ------------------------------

namespace {

// A one-object map around `object` (or around `layers` when given).
std::string SmallMap(const std::string& object, const std::string& orientation = "orthogonal",
                     const std::string& layers = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"" + orientation +
           "\" renderorder=\"right-down\" width=\"10\" height=\"8\" tilewidth=\"32\" tileheight=\"32\" "
           "infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"3\">\n" +
           GroundTileset +
           " <tileset firstgid=\"5\" name=\"wide\" tilewidth=\"32\" tileheight=\"16\" tilecount=\"1\" columns=\"1\">\n"
           "  <image source=\"ground.png\" width=\"71\" height=\"71\"/>\n"
           " </tileset>\n" +
           (layers.empty() ? " <objectgroup id=\"1\" name=\"things\">\n" + object + " </objectgroup>\n" : layers) +
           "</map>\n";
}

std::string Tile(const std::string& attributes, const std::string& inside = "")
{
    // Always id 1 and name "it", which is why the expected messages speak of object 1 "it". Child
    // elements such as <ellipse/> or the properties go in as finished text.
    return "  <object id=\"1\" name=\"it\" " + attributes + (inside.empty() ? "/>\n" : ">\n" + inside + "  </object>\n");
}

std::string PowerUp(const std::string& type, const std::string& value)
{
    // Type and value are written as given and need not fit each other, so the refusal tests can
    // state a string or a fraction.
    return "   <properties>\n    <property name=\"PowerUpType\" type=\"" + type + "\" value=\"" + value +
           "\"/>\n   </properties>\n";
}

// A tile that the import accepts, so that a row which adds one thing to it is refused for that
// thing alone. Its y is the bottom edge: the block's top is 96 - 32 = 64.
const char* const Plain = "gid=\"1\" x=\"96\" y=\"96\" width=\"32\" height=\"32\"";

} // namespace

// With --strict, import refuses all a level cannot hold, as it always did;
// without it, the same maps convert (TiledImport.LeftOutWithWarnings).
TEST(TiledImport, RefusalsNameWhatALevelCannotShow)
{
    // The common end of the messages about fractions; the rows put the name of the value and the
    // value in front.
    const std::string snap = "is not whole pixels; snap it to pixels (View > Snapping > Snap to Pixels) and save again";
    // `expected` leaves out the path of the map, which the test puts in front because it changes
    // with the format.
    struct Row {
        std::string name, map, expected;
        bool tiledSaves = true;   // false: Tiled cannot save it, so it is written as Tiled would
    };
    // Limits are tested one step outside. An object's y is its bottom edge, so -32737 with a
    // height of 32 gives a top of -32769, and the message states that top and not the number in
    // the map. The rows with a layer or group of their own use it to show that the message names
    // the layer and not the tile in it.
    const std::vector<Row> rows = {
        { "rotation not a multiple of 90", SmallMap(Tile(std::string(Plain) + " rotation=\"45\"")),
          "object 1 \"it\": rotated by 45 degrees; a level can turn a tile only by a multiple of 90" },
        { "quarter turn of a tile that is not square",
          SmallMap(Tile("gid=\"5\" x=\"96\" y=\"96\" width=\"32\" height=\"16\" rotation=\"90\"")),
          "object 1 \"it\": turns a tile of 32 x 16, which is not square" },
        { "position not whole", SmallMap(Tile("gid=\"1\" x=\"96.5\" y=\"96\" width=\"32\" height=\"32\"")),
          "object 1 \"it\": x 96.5 " + snap },
        { "size not whole", SmallMap(Tile("gid=\"1\" x=\"96\" y=\"96\" width=\"32\" height=\"32.25\"")),
          "object 1 \"it\": height 32.25 " + snap },
        { "layer offset not whole",
          SmallMap("", "orthogonal",
                   " <objectgroup id=\"2\" name=\"moved\" offsetx=\"0.5\">\n" + Tile(Plain) + " </objectgroup>\n"),
          "layer 2 \"moved\": offset x 0.5 " + snap },
        { "scaled", SmallMap(Tile("gid=\"1\" x=\"96\" y=\"96\" width=\"64\" height=\"32\"")),
          "object 1 \"it\": 64 x 32 is scaled from its tile's 32 x 32; a level shows tiles at their own size" },
        { "rectangle", SmallMap(Tile("x=\"96\" y=\"96\" width=\"32\" height=\"32\"")),
          "object 1 \"it\" is a rectangle; a level holds only tiles (tile objects and tile layers)" },
        { "ellipse", SmallMap(Tile("x=\"96\" y=\"96\" width=\"32\" height=\"32\"", "   <ellipse/>\n")),
          "object 1 \"it\" is an ellipse; a level holds only tiles (tile objects and tile layers)" },
        { "point", SmallMap(Tile("x=\"96\" y=\"96\"", "   <point/>\n")),
          "object 1 \"it\" is a point; a level holds only tiles (tile objects and tile layers)" },
        { "polygon", SmallMap(Tile("x=\"96\" y=\"96\"", "   <polygon points=\"0,0 10,0 10,10\"/>\n")),
          "object 1 \"it\" is a polygon; a level holds only tiles (tile objects and tile layers)" },
        { "polyline", SmallMap(Tile("x=\"96\" y=\"96\"", "   <polyline points=\"0,0 10,0 10,10\"/>\n")),
          "object 1 \"it\" is a polyline; a level holds only tiles (tile objects and tile layers)" },
        { "text", SmallMap(Tile("x=\"96\" y=\"96\" width=\"80\" height=\"20\"", "   <text>Hello</text>\n")),
          "object 1 \"it\" is a text; a level holds only tiles (tile objects and tile layers)" },
        { "template instance", SmallMap(Tile("template=\"rock.tx\" x=\"96\" y=\"96\"")),
          "object 1 \"it\" is an instance of the template \"rock.tx\"; detach templates first: "
          "tiled --export-map --detach-templates MAP.tmx OUT.tmx" },
        { "hidden object", SmallMap(Tile(std::string(Plain) + " visible=\"0\"")),
          "object 1 \"it\" is hidden; a level shows every block: show it or delete it" },
        { "hidden layer",
          SmallMap("", "orthogonal",
                   " <objectgroup id=\"2\" name=\"secret\" visible=\"0\">\n" + Tile(Plain) + " </objectgroup>\n"),
          "layer 2 \"secret\" is hidden; a level shows every block: show the layer or delete it" },
        { "hidden group",
          SmallMap("", "orthogonal",
                   " <group id=\"2\" name=\"hidden group\" visible=\"0\">\n  <objectgroup id=\"3\" name=\"in\">\n" +
                       Tile(Plain) + "  </objectgroup>\n </group>\n"),
          "layer 2 \"hidden group\" is hidden; a level shows every block: show the layer or delete it" },
        { "isometric map", SmallMap(Tile(Plain), "isometric"), "the map is isometric; a level is drawn orthogonally" },
        { "half-transparent layer",
          SmallMap("", "orthogonal",
                   " <objectgroup id=\"2\" name=\"faint\" opacity=\"0.5\">\n" + Tile(Plain) + " </objectgroup>\n"),
          "layer 2 \"faint\" has opacity 0.5; a level draws its blocks opaque" },
        { "tinted layer",
          SmallMap("", "orthogonal",
                   " <objectgroup id=\"2\" name=\"red\" tintcolor=\"#ff0000\">\n" + Tile(Plain) + " </objectgroup>\n"),
          "layer 2 \"red\" is tinted #ff0000; a level draws tiles untinted" },
        { "PowerUpType a string", SmallMap(Tile(Plain, PowerUp("string", "lots"))),
          "object 1 \"it\": PowerUpType \"lots\" is not an integer" },
        { "PowerUpType a fraction", SmallMap(Tile(Plain, PowerUp("float", "1.5"))),
          "object 1 \"it\": PowerUpType \"1.5\" is not an integer" },
        { "PowerUpType over 16 bits", SmallMap(Tile(Plain, PowerUp("int", "40000"))),
          "object 1 \"it\": PowerUpType 40000 is outside the 16 bits of a level (-32768 to 32767)" },
        { "x over 16 bits", SmallMap(Tile("gid=\"1\" x=\"32768\" y=\"96\" width=\"32\" height=\"32\"")),
          "object 1 \"it\": x 32768 is outside the 16 bits of a level (-32768 to 32767)" },
        { "y under 16 bits", SmallMap(Tile("gid=\"1\" x=\"0\" y=\"-32737\" width=\"32\" height=\"32\"")),
          "object 1 \"it\": y -32769 is outside the 16 bits of a level (-32768 to 32767)" },
        { "strip wider than 32767",
          SmallMap("", "orthogonal",
                   [] {
                       // 4 distinct 8200-pixel tiles: 32,800 pixels of strip.
                       std::string text =
                           " <tileset firstgid=\"10\" name=\"long\" tilewidth=\"8200\" tileheight=\"1\" "
                           "tilecount=\"4\" columns=\"4\">\n"
                           "  <image source=\"long.png\" width=\"32800\" height=\"1\"/>\n </tileset>\n"
                           " <objectgroup id=\"2\" name=\"long ones\">\n";
                       // Gids 10 to 13, one of each tile, stacked a pixel apart so that all
                       // positions are within range: y is the bottom, so the tops are 0 to 3. What
                       // fails is then just the sum of the widths.
                       for (int i = 0; i < 4; ++i)
                           text += "  <object id=\"" + std::to_string(i + 1) + "\" gid=\"" +
                                   std::to_string(10 + i) + "\" x=\"0\" y=\"" + std::to_string(i + 1) +
                                   "\" width=\"8200\" height=\"1\"/>\n";
                       return text + " </objectgroup>\n";
                   }()),
          "the tiles the map uses make a strip 32800 pixels wide, wider than the 32,767 a level can address; "
          "use fewer distinct tiles" },
        { "zstd tile data",
          SmallMap("", "orthogonal",
                   " <layer id=\"2\" name=\"packed\" width=\"10\" height=\"8\">\n"
                   "  <data encoding=\"base64\" compression=\"zstd\">\n   KLUv/SAAAQAA\n  </data>\n </layer>\n"),
          "line 9: layer 2 \"packed\": zstd-compressed tile data cannot be read: re-save the map with the tile layer format CSV or "
          "Base64 (zlib compressed)",
          false },
    };
    // Each row is tried as TMX and as JSON, and both readers have to give the same words.
    for (const Row& row : rows) {
        for (const char* format : { "tmx", "json" }) {
            SCOPED_TRACE(row.name + " as " + format);
            const fs::path folder = ScratchFolder("refusal");
            WriteTilesetImages(folder);
            {
                // One colour throughout, so the four long tiles look alike; the expected 32800
                // pixels show that they are counted by their place in the tileset and not by their
                // pixels.
                std::vector<uint32_t> long_(32800, 0xFF102030u);
                WritePng(folder / "long.png", long_, 32800, 1);
            }
            // Used by the template row alone. The template finds its tile through ground.tsx,
            // written next.
            Spit(folder / "rock.tx",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n"
                 " <tileset firstgid=\"1\" source=\"ground.tsx\"/>\n"
                 " <object name=\"rock\" gid=\"1\" width=\"32\" height=\"32\"/>\n</template>\n");
            Spit(folder / "ground.tsx", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                    "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"g\" "
                                                    "tilewidth=\"32\" tileheight=\"32\" tilecount=\"4\" columns=\"2\">\n"
                                                    " <image source=\"ground.png\" width=\"71\" height=\"71\"/>\n"
                                                    "</tileset>\n"));
            // Everything the map names is in place by now, so Tiled can open it when it saves it
            // below.
            Spit(folder / "written.tmx", row.map);
            fs::path map = folder / (std::string("map.") + format);
            if (row.tiledSaves) {
                TiledSave(folder / "written.tmx", map);
            } else if (std::string(format) == "tmx") {
                // Imported as written, with no trip through Tiled. There is no JSON form of such a
                // map, so that round is skipped.
                map = folder / "written.tmx";
            } else {
                continue;
            }
            ImportOptions strict;
            // Needed for all rows: it is what turns parts that would be left out with a warning
            // into refusals.
            strict.strict = true;
            const ImportResult result = ImportMap(map.string(), (folder / "level.lvl").string(), strict);
            EXPECT_FALSE(result.ok);
            std::string expected = row.expected;
            // A message that begins with a line number is made for the TMX text, whose lines it
            // counts, and is not compared for JSON.
            if (std::string(format) == "json" && expected.compare(0, 5, "line ") == 0)
                continue;
            // Compares the whole message and not a part of it, so a change in wording, down to the
            // punctuation, has to be made here too.
            EXPECT_EQ(result.error, map.string() + ": " + expected);
            // A refusal must come before any output is written: neither the level nor the pictures
            // nor the tile set may appear.
            for (const char* written : { "level.lvl", "level_tiles.bmp", "level_tiles_mask.bmp", "level.til" })
                EXPECT_FALSE(fs::exists(folder / written)) << written << " was written";
        }
    }
}

// Image layers other than the canvas are left out, with a warning; the
// canvas (our own export's first layer) silently.
TEST(TiledImport, ImageLayersAreLeftOutWithAWarning)
{
    const fs::path folder = ScratchFolder("image-layers");
    WriteTilesetImages(folder);
    // Written as text without a trip through Tiled. The first image layer is named "canvas" and
    // comes before all others, the second is not, and both show the same picture.
    Spit(folder / "map.tmx", SmallMap("", "orthogonal",
                                      " <imagelayer id=\"1\" name=\"canvas\">\n  <image source=\"ground.png\"/>\n"
                                      " </imagelayer>\n"
                                      " <imagelayer id=\"2\" name=\"sky\">\n  <image source=\"ground.png\"/>\n"
                                      " </imagelayer>\n"
                                      " <objectgroup id=\"3\" name=\"things\">\n" + Tile(Plain) + " </objectgroup>\n"));
    const ImportResult result = ImportMap((folder / "map.tmx").string(), (folder / "level.lvl").string());
    ASSERT_TRUE(result.ok) << result.error;
    // Exactly one: "canvas" must not be mentioned, and the tile that follows the two image layers
    // must not cause a warning.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], (folder / "map.tmx").string() + ": layer \"sky\": image layer left out (a level "
                                  "draws only its canvas behind the blocks)");
    // The block is the Plain tile: x 96, top 96 - 32 = 64, frame 1, power-up 0, and its size. The
    // left-out layers leave no trace in the level.
    EXPECT_EQ(Slurp(folder / "level.lvl"), "level_tiles.bmp level_tiles_mask.bmp\r\n96 64 1 0 32 32\r\n");
}

// A map whose tilesets carry our export's properties keeps the header names
// byte for byte and takes frames from the tile ids; `blank` objects keep
// their frame in `type`.  A missing PowerUpType is 0.
TEST(TiledImport, OurOwnExportKeepsHeaderAndFrames)
{
    const fs::path folder = ScratchFolder("ours");
    // The same two properties go into both tilesets below. The name has a folder and a two-byte
    // UTF-8 character, so a name that was rebuilt or cleaned would not come back the same.
    const std::string properties = "  <properties>\n"
                                   "   <property name=\"LevelImage\" value=\"art/t\xC3\xA9tiles.bmp\"/>\n"
                                   "   <property name=\"LevelMask\" value=\"art/mask.bmp\"/>\n"
                                   "  </properties>\n";
    // The objects sit at the edges of the 16-bit range, with y as the bottom edge: -32736 - 32 =
    // -32768 and 32767 - 32 = 32735. Gid 11 is the one tile of "blank"; its object is 40 x 50
    // although that tile is 1 x 1, and here this is no scaling error.
    Spit(folder / "map.tmx",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
         "width=\"10\" height=\"8\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\" nextlayerid=\"3\" "
         "nextobjectid=\"4\">\n"
         " <tileset firstgid=\"1\" name=\"32x32\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"10\" columns=\"10\">\n" +
             properties +
             "  <image source=\"strip.png\" width=\"320\" height=\"32\"/>\n </tileset>\n"
             " <tileset firstgid=\"11\" name=\"blank\" tilewidth=\"1\" tileheight=\"1\" tilecount=\"1\" columns=\"0\">\n"
             "  <properties>\n   <property name=\"LevelBlank\" type=\"bool\" value=\"true\"/>\n" +
             properties.substr(properties.find("   <property")) +
             "  <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n"
             "  <tile id=\"0\">\n   <image width=\"1\" height=\"1\" source=\"blank.png\"/>\n  </tile>\n"
             " </tileset>\n"
             " <objectgroup id=\"2\" name=\"blocks\" draworder=\"index\">\n"
             "  <object id=\"1\" gid=\"3\" x=\"-32768\" y=\"-32736\" width=\"32\" height=\"32\">\n" +
             PowerUp("int", "-32768") +
             "  </object>\n"
             "  <object id=\"2\" gid=\"11\" x=\"200\" y=\"90\" width=\"40\" height=\"50\">\n"
             "   <properties>\n    <property name=\"type\" type=\"int\" value=\"-7\"/>\n   </properties>\n"
             "  </object>\n"
             "  <object id=\"3\" gid=\"10\" x=\"32735\" y=\"32767\" width=\"32\" height=\"32\"/>\n"
             " </objectgroup>\n</map>\n");
    // This test writes none of the pictures that the tilesets name, so the import succeeds without
    // reading them.
    const ImportResult result = ImportMap((folder / "map.tmx").string(), (folder / "level.lvl").string());
    ASSERT_TRUE(result.ok) << result.error;
    // Each line is x, y, type, power-up, width, height. Gids 3 and 10 are frames 3 and 10, as
    // firstgid is 1 and frames count from 1. The blank object gets -7 from its "type" property, 90
    // - 50 = 40 as its top, and its own size.
    EXPECT_EQ(Slurp(folder / "level.lvl"), "art/t\xC3\xA9tiles.bmp art/mask.bmp\r\n"
                                           "-32768 -32768 3 -32768 32 32\r\n"
                                           "200 40 -7 0 40 50\r\n"
                                           "32735 32735 10 0 32 32\r\n");
    EXPECT_FALSE(fs::exists(folder / "level_tiles.bmp")) << "nothing is baked";
    EXPECT_FALSE(fs::exists(folder / "level.til"));
}

// --- hostile maps: refused quickly and in little memory --------------------------------

TEST(TiledImport, HostileMapsAreRefused)
{
    // A nesting of 100,000 that is never closed. The reader has to stop at its limit on the way
    // in, before it could notice that the document ends early.
    std::string deepXml = "<map>", deepJson;
    for (int i = 0; i < 100000; ++i)
        deepXml += "<group>";
    for (int i = 0; i < 100000; ++i)
        deepJson += "[";
    std::string bomb;
    {
        // 64 MB of zeros in a few kilobytes, for a layer of 4 cells.
        const std::string zeros(64u << 20, '\0');
        // The 64 MB stand for 16,777,216 cells of four bytes, where the row using it declares a
        // layer of 2 x 2.
        bomb = Base64Of(Compress(zeros, false));
    }
    const std::string header = "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"32\" "
                               "tileheight=\"32\">\n";
    // Faults far into a map, which is read in pieces: the line is still
    // its own.  30,000 XML cells from line 3, one of them (line 25003) not
    // a gid; 20,000 objects from line 3, then a mismatched end tag.
    std::string deepCell = header + "<layer id=\"1\" name=\"big\" width=\"100\" height=\"300\"><data>\n";
    for (int i = 0; i < 30000; ++i)
        deepCell += i == 25000 ? "<tile gid=\"99999999999\"/>\n" : "<tile gid=\"1\"/>\n";
    deepCell += "</data></layer></map>\n";
    std::string deepTag = header + "<objectgroup id=\"1\">\n";
    for (int i = 0; i < 20000; ++i)
        deepTag += " <object id=\"" + std::to_string(i + 1) + "\" gid=\"1\" x=\"0\" y=\"32\"/>\n";
    deepTag += "</objectgrup></map>\n";
    struct Row {
        const char* name;
        std::string text;
        const char* extension;
        std::string expected;   // what the reason holds
    };
    // Each row has one fault, and `expected` is just the telling part of the message. The sizes
    // declared in the rows go up to 2000000000 x 2000000000, a product that does not fit in 32
    // bits. In the cut-short row the stream is cut after six bytes, before the data can be
    // complete.
    const std::vector<Row> rows = {
        { "billion laughs",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n <!ENTITY a \"aaaaaaaaaa\">\n <!ENTITY b \"&a;&a;&a;&a;&a;\">\n]>\n"
          "<map>&b;</map>",
          ".tmx", "line 3: entity declarations are not allowed" },
        { "deep XML", deepXml, ".tmx", "nested more than 128 deep" },
        { "deep JSON", deepJson, ".json", "nested more than 64 deep" },
        { "huge declared size, CSV",
          header + "<layer id=\"1\" width=\"2000000000\" height=\"2000000000\"><data encoding=\"csv\">1,2</data>"
                   "</layer></map>",
          ".tmx", "a size of 2000000000 x 2000000000 cells, more than its data holds" },
        { "huge declared size, JSON",
          "{\"type\":\"map\",\"layers\":[{\"type\":\"tilelayer\",\"id\":1,\"width\":99999999,\"height\":99999999,"
          "\"encoding\":\"base64\",\"compression\":\"zlib\",\"data\":\"eJw=\"}]}",
          ".json", "a size of 99999999 x 99999999 cells, more than its data holds" },
        { "zip bomb",
          header + "<layer id=\"1\" width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">" + bomb +
              "</data></layer></map>",
          ".tmx", "the tile data holds more than the layer's 4 cells" },
        { "huge number", "<map orientation=\"orthogonal\" width=\"1e999\"/>", ".tmx",
          "width=\"1e999\" is not a number that can be read" },
        { "huge gid", header + "<objectgroup><object id=\"1\" gid=\"99999999999\"/></objectgroup></map>", ".tmx",
          "has gid 99999999999, not a 32-bit number" },
        { "negative size", header + "<layer id=\"1\" width=\"-3\" height=\"2\"><data encoding=\"csv\">1</data></layer>"
                            "</map>",
          ".tmx", "a negative size -3 x 2" },
        { "cut-short zlib",
          header + "<layer id=\"1\" width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">" +
              Base64Of(Compress(std::string(16, '\1'), false).substr(0, 6)) + "</data></layer></map>",
          ".tmx", "tile data is cut short" },
        { "not a map", "<tileset/>", ".tmx", "not a Tiled <map>" },
        { "bad gid far into XML cells", deepCell, ".tmx",
          ": line 25003: layer 1 \"big\": gid 99999999999 is not a 32-bit number" },
        { "mismatched tag far into a map", deepTag, ".tmx", ": line 20003: mismatched tag" },
        { "cut short inside an element", header + "<objectgroup id=\"1\">\n <object id=\"1\"/>\n", ".tmx",
          ": line 3: the document ends before </objectgroup>" },
        { "JSON not a map", "[1,2,3]", ".json", "not a Tiled map" },
    };
    const fs::path folder = ScratchFolder("hostile");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = folder / (std::string("map") + row.extension);
        Spit(path, row.text);
        TiledMap map;
        std::string why;
        // Calls the reader directly: these maps have to fail while being read, before the import
        // looks at any tile.
        EXPECT_FALSE(ReadTiledMap(path.string(), map, why));
        EXPECT_NE(why.find(row.expected), std::string::npos) << why;
        // The message has to start with the path as it was passed in, so that in a run over
        // several maps the user can tell which one is meant.
        EXPECT_EQ(why.compare(0, path.string().size(), path.string()), 0) << "names the file: " << why;
    }
}

// Maps whose size is a lie: each is imported in a child process whose
// address space is capped a little above what it already uses, so that
// work or memory of the size a map declares, rather than of what it
// holds, shows as a lack of memory.  Files the map names are checked
// before they are read: a sparse file of 3 GB stands in for a huge one.
TEST(TiledImport, HostileMapsStayInLittleMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation instead";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation instead";
#endif
#endif
    // One tile layer of base64 zlib data (`text`), in TMX or JSON, whose
    // tileset is the image `image` or the external tileset `source`.
    auto layerMap = [](bool json, int64_t width, int64_t height, int tile, const std::string& text,
                       const std::string& image, const std::string& source = "") {
        // The numbers are made into text once and used for both formats, so that the TMX and the
        // JSON of a row declare the same map and have to fail with the same reason. A non-empty
        // `source` replaces the inline tileset, and `image` is then not used.
        const std::string w = std::to_string(width), h = std::to_string(height), t = std::to_string(tile);
        if (json)
            return "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":" + w + ",\"height\":" + h +
                   ",\"tilewidth\":" + t + ",\"tileheight\":" + t + ",\"tilesets\":[" +
                   (source.empty() ? "{\"firstgid\":1,\"name\":\"t\",\"tilewidth\":" + t + ",\"tileheight\":" + t +
                                         ",\"tilecount\":1,\"columns\":1,\"image\":\"" + image +
                                         "\",\"imagewidth\":" + t + ",\"imageheight\":" + t + "}"
                                   : "{\"firstgid\":1,\"source\":\"" + source + "\"}") +
                   "],\"layers\":[{\"type\":\"tilelayer\",\"id\":1,\"name\":\"ground\",\"visible\":true,\"opacity\":1,\"width\":" + w +
                   ",\"height\":" + h + ",\"encoding\":\"base64\",\"compression\":\"zlib\",\"data\":\"" + text +
                   "\"}]}";
        return "<map orientation=\"orthogonal\" width=\"" + w + "\" height=\"" + h + "\" tilewidth=\"" + t +
               "\" tileheight=\"" + t + "\">\n" +
               (source.empty() ? "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"" + t + "\" tileheight=\"" + t +
                                     "\" tilecount=\"1\" columns=\"1\"><image source=\"" + image + "\" width=\"" + t +
                                     "\" height=\"" + t + "\"/></tileset>\n"
                               : "<tileset firstgid=\"1\" source=\"" + source + "\"/>\n") +
               "<layer id=\"1\" name=\"ground\" width=\"" + w + "\" height=\"" + h +
               "\"><data encoding=\"base64\" compression=\"zlib\">" + text + "</data></layer>\n</map>\n";
    };
    auto cells = [](size_t count, uint32_t gid) {
        // Only the lowest byte of each cell is set, so `gid` has to be below 256; the calls here
        // use 0 and 1. Equal cells compress very well, which keeps the map files small against the
        // memory they ask for.
        std::string raw(count * 4, '\0');
        for (size_t i = 0; i < count; ++i)
            raw[i * 4] = static_cast<char>(gid);
        return Base64Of(Compress(raw, false));
    };
    const fs::path folder = ScratchFolder("little-memory");
    // 3 GB that are not a picture; 3 GB after a sound PNG header of 16 x 16;
    // 3 GB named as a tileset.
    const char header[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff\x61";
    // The length is given explicitly because the header has zero bytes inside, where a plain C
    // string would end. One is taken off for the terminating zero that the compiler adds.
    Spit(folder / "huge.png", std::string(header, sizeof header - 1));
    Spit(folder / "blank.png", "");
    Spit(folder / "huge.tsx", "");
    // Growing a file this way adds a hole that reads as zeros, so on a file system with sparse
    // files the 3 GB take up next to no disk. The size, 3221225472 bytes, is the one the messages
    // below state.
    for (const char* huge : { "huge.png", "blank.png", "huge.tsx" })
        fs::resize_file(folder / huge, 3ull << 30);

    const std::string gidOne = cells(4096 * 2048, 1);            // 32 MB of cells, every one a tile
    // The spaces make the text longer without adding a cell: the message expected for this row
    // counts the 4,194,304 cells that were unpacked.
    const std::string short16 = cells(4u << 20, 0) + std::string(2u << 20, ' ');   // 16 MB of cells, 2 MB of text
    // 8192 x 8192 cells of four bytes. The unpacked cells alone take up two thirds of the 384 MB
    // that the child may add.
    const std::string empty = cells(8192 * 8192, 0);             // 256 MB of cells
    // The text is held by pointer, so that rows can share the large strings, which have to outlive
    // the table.
    struct Row {
        const char* name;
        int64_t width, height;
        int tile;
        const std::string* text;
        std::string image, source, expected;
    };
    // In the first row the cells are 16 pixels wide, so column 2048 starts at 2048 * 16 = 32768,
    // the first x past 32767, and it is met in row 0 already. The file t.png is not written by
    // this test: the rows naming it have to fail on their layer.
    const std::vector<Row> rows = {
        { "a layer past 16 bits", 4096, 2048, 16, &gidOne, "t.png", "",
          "layer 1 \"ground\", cell 2048, 0: x 32768 is outside the 16 bits of a level (-32768 to 32767)" },
        { "a small stream declaring a huge layer", 20000, 20000, 1, &short16, "t.png", "",
          "the tile data holds 4194304 cells where the layer has 400000000" },
        { "a layer larger than the memory left", 8192, 8192, 1, &empty, "t.png", "", "out of memory" },
        { "3 GB named as a tile image", 1, 1, 16, &gidOne, "blank.png", "", "it is not a PNG picture" },
        { "a PNG header before 3 GB", 1, 1, 16, &gidOne, "huge.png", "",
          "the file holds 3221225472 bytes, more than the 512 MB such a file may have" },
        { "3 GB named as a tileset", 1, 1, 16, &gidOne, "", "huge.tsx",
          "huge.tsx: the file holds 3221225472 bytes, more than the 64 MB such a file may have" },
    };
    for (const Row& row : rows)
        for (const bool json : { false, true }) {
            SCOPED_TRACE(std::string(row.name) + (json ? ", JSON" : ", TMX"));
            // A one-cell map keeps one cell of the data: the rest is said to hold too much.
            const std::string text = row.width * row.height == 1 ? cells(1, 1) : *row.text;
            const fs::path map = folder / (json ? "map.json" : "map.tmx");
            Spit(map, layerMap(json, row.width, row.height, row.tile, text, row.image, row.source));
            // The child writes its message here, since its memory is its own after the fork and
            // the parent could not see a variable it set.
            const fs::path said = folder / "said.txt";
            // The cap cannot be lifted again once the hard limit is lowered, so it is set in a
            // child and the test process keeps its full address space.
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                struct rlimit cap;
                // Measured in the child after the fork, so the large strings inherited from the
                // parent are counted as already in use and the import has 384 MB on top of them.
                cap.rlim_cur = cap.rlim_max = rlim_t(MemoryInUse() + (384ll << 20));
                // _exit ends the child at once, without running the exit handlers and the buffered
                // output it inherited from the test program.
                if (setrlimit(RLIMIT_AS, &cap) != 0)
                    _exit(10);
                const ImportResult result = ImportMap(map.string(), (folder / "level.lvl").string());
                // The stream is a temporary that is closed at the end of this statement, which
                // writes the text out. A named stream would still hold it when _exit ends the
                // process.
                std::ofstream(said, std::ios::binary) << result.error;
                // The refusal is the expected outcome and so gives 0; an import that went through
                // gives 11.
                _exit(result.ok ? 11 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // Covers a wrong exit status as well as death by a signal, such as that of an uncaught
            // bad_alloc. The message file is not looked at then, since the child may not have
            // written it.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ADD_FAILURE() << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) +
                                                          " (10: no cap; 11: imported)"
                                                    : "the import died of signal " + std::to_string(WTERMSIG(status)));
                continue;
            }
            const std::string error = Slurp(said);
            EXPECT_NE(error.find(row.expected), std::string::npos) << error;
            // The message begins with the file at fault: the map for the rows about layers and
            // pictures, the tileset for the one with a source. The path is compared at the very
            // start.
            const std::string named = (row.source.empty() ? map : folder / row.source).string();
            EXPECT_EQ(error.compare(0, named.size(), named), 0) << "names the file: " << error;
            EXPECT_FALSE(fs::exists(folder / "level.lvl"));
        }
}

// --- tilesets that would read outside their image -------------------------------------

// A negative margin or spacing, or a tile past the image's edge, is refused
// naming the tileset, in every mode: cutting it would read pixels the
// picture does not have.
TEST(TiledImport, TilesReadOnlyInsideTheirImage)
{
    // `attributes` is the part of the tileset tag that a row varies; the picture is the 71 x 71
    // ground.png throughout.
    struct Row {
        const char* name;
        std::string attributes;   // of the tileset over ground.png (71 x 71)
        uint32_t gid;
        std::string expected;
    };
    // With tiles of 64 x 32 the picture has room for one column and two rows, tiles 0 and 1, so
    // gid 3 is tile 2 and would reach from y 64 to 96. The value 9007199254740992 is 2 to the
    // 53rd, past any 32-bit integer, so adding up positions must not wrap round into the picture.
    // The huge tile is refused for its width, before its place matters.
    const std::vector<Row> rows = {
        { "negative margin", "tilewidth=\"32\" tileheight=\"32\" margin=\"-40\"", 1,
          "tileset \"t\" has a negative margin -40" },
        { "very negative margin", "tilewidth=\"32\" tileheight=\"32\" margin=\"-9007199254740992\"", 1,
          "tileset \"t\" has a negative margin -9007199254740992" },
        { "negative spacing", "tilewidth=\"32\" tileheight=\"32\" spacing=\"-99999\"", 1,
          "tileset \"t\" has a negative spacing -99999" },
        { "tile past the bottom edge", "tilewidth=\"64\" tileheight=\"32\"", 3,
          "layer 1 \"cells\", cell 0, 0: tile 2 lies outside the image of tileset \"t\"" },
        { "huge margin", "tilewidth=\"32\" tileheight=\"32\" margin=\"9007199254740992\"", 1,
          "layer 1 \"cells\", cell 0, 0: tile 0 lies outside the image of tileset \"t\"" },
        { "huge tile", "tilewidth=\"9007199254740992\" tileheight=\"32\" spacing=\"9007199254740992\"", 1,
          "layer 1 \"cells\", cell 0, 0: width 9007199254740992 is outside the 16 bits of a level (-32768 to 32767)" },
    };
    const fs::path folder = ScratchFolder("outside");
    WriteTilesetImages(folder);
    // Runs each row both ways, since without strict other faults are left out with a warning,
    // while these must still be refused with the same message.
    for (const Row& row : rows)
        for (bool strict : { false, true }) {
            SCOPED_TRACE(std::string(row.name) + (strict ? ", strict" : ""));
            const fs::path map = folder / "map.tmx";
            Spit(map, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                      "width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">\n"
                      " <tileset firstgid=\"1\" name=\"t\" " + row.attributes +
                          ">\n  <image source=\"ground.png\" width=\"71\" height=\"71\"/>\n </tileset>\n"
                          " <layer id=\"1\" name=\"cells\" width=\"2\" height=\"1\"><data encoding=\"csv\">" +
                          std::to_string(row.gid) + ",0</data></layer>\n</map>\n");
            ImportOptions options;
            options.strict = strict;
            const ImportResult result = ImportMap(map.string(), (folder / "level.lvl").string(), options);
            EXPECT_FALSE(result.ok);
            // The whole message is compared, so both modes have to word it alike.
            EXPECT_EQ(result.error, map.string() + ": " + row.expected);
            EXPECT_FALSE(fs::exists(folder / "level.lvl"));
        }
}

// An external tileset is read once for a run, however many times and by
// whatever names its maps give it: after the first map the file is spoilt,
// and the second map still gets the tileset as it was read.
TEST(TiledImport, ATilesetIsReadOncePerRun)
{
    const fs::path folder = ScratchFolder("tileset-once");
    // The folder stays empty, but it has to exist for the name "sub/../set.tsx" to be opened.
    fs::create_directories(folder / "sub");
    const std::string tileset = "<tileset name=\"strip\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"12\" "
                                "columns=\"12\"><image source=\"strip.png\" width=\"384\" height=\"32\"/></tileset>\n";
    Spit(folder / "set.tsx", tileset);
    // The link's target is taken relative to the folder the link is in, so it points at the
    // set.tsx beside it.
    fs::create_symlink("set.tsx", folder / "link.tsx");
    std::string references;
    const char* const names[] = { "set.tsx", "./set.tsx", "sub/../set.tsx", "link.tsx" };
    // The four spellings take turns, 50 times each. The tileset has 12 tiles, so the gids of one
    // reference end where the next begins, and the last starts at 1 + 12 * 199 = 2389.
    for (int i = 0; i < 200; ++i)
        references += "<tileset firstgid=\"" + std::to_string(1 + 12 * i) + "\" source=\"" + names[i % 4] + "\"/>\n";
    const std::string map = "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"32\" "
                            "tileheight=\"32\">\n" + references + "</map>\n";
    Spit(folder / "a.tmx", map);
    // The second map is JSON and names the TSX tileset, so the shelf has to serve both readers.
    Spit(folder / "b.json", "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":1,\"height\":1,"
                            "\"tilewidth\":32,\"tileheight\":32,\"tilesets\":[{\"firstgid\":5,\"source\":\"set.tsx\"}],"
                            "\"layers\":[]}");

    // Passed to both reads below; it is the only link between them, and what it keeps is what the
    // second map gets.
    TilesetShelf shelf;
    TiledMap a, b;
    std::string why;
    ASSERT_TRUE(ReadTiledMap((folder / "a.tmx").string(), a, why, &shelf)) << why;
    ASSERT_EQ(a.tilesets.size(), 200u);
    EXPECT_EQ(shelf.read.size(), 1u) << "four names of one file are one tileset";
    // The firstgid belongs to the reference in the map and not to the shared tileset, so each of
    // the 200 entries must have its own although they come from one read.
    EXPECT_EQ(a.tilesets[199].firstGid, 1 + 12 * 199);
    EXPECT_EQ(a.tilesets[199].image, "strip.png");

    // No longer a tileset at all, so a second look at the file would make the next read fail
    // instead of passing by luck.
    Spit(folder / "set.tsx", "spoilt");
    ASSERT_TRUE(ReadTiledMap((folder / "b.json").string(), b, why, &shelf)) << why;
    ASSERT_EQ(b.tilesets.size(), 1u);
    EXPECT_EQ(b.tilesets[0].firstGid, 5);
    EXPECT_EQ(b.tilesets[0].name, "strip");
    // Reads the same map with no shelf and expects failure, which shows that the success above
    // came from the shelf.
    EXPECT_FALSE(ReadTiledMap((folder / "b.json").string(), b, why)) << "without the shelf the file is read again";
}

// An image is decoded once for the file it is, however the maps of a run
// spell its name: a cache shared by two imports gives the second map the
// picture the first one read, even after the file changed under a name
// spelled another way.
TEST(TiledImport, TileImagesAreKeptByTheFileTheyAre)
{
    const fs::path folder = ScratchFolder("spellings");
    fs::create_directories(folder / "art");
    auto writeArt = [&](uint32_t colour) {
        // Always the same path and size, with just the colour changed, so a picture kept from
        // before can be told from the new one by its pixels.
        WritePng(folder / "art" / "b.png", std::vector<uint32_t>(32 * 32, colour), 32, 32);
    };
    auto mapNaming = [&](const std::string& image, const std::string& name) {
        Spit(folder / name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" "
                            "orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">\n"
                            " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\">\n"
                            "  <image source=\"" + image + "\" width=\"32\" height=\"32\"/>\n </tileset>\n"
                            " <layer id=\"1\" name=\"cells\" width=\"1\" height=\"1\"><data encoding=\"csv\">1"
                            "</data></layer>\n</map>\n");
        return (folder / name).string();
    };
    // The second round is the control: with a cache for each import the new colour has to show, so
    // the comparison at the end can tell the two cases apart.
    for (bool shared : { true, false }) {
        SCOPED_TRACE(shared ? "shared cache" : "a cache each");
        // Made anew for each round and kept until its end, since the options hold no more than a
        // plain pointer to it.
        const TileImageCacheOwner cache = NewTileImageCache();
        ImportOptions options;
        options.images = shared ? cache.get() : nullptr;
        writeArt(0xFF204080u);
        ASSERT_TRUE(ImportMap(mapNaming("art/b.png", "one.tmx"), (folder / "one.lvl").string(), options).ok);
        // The file is replaced between the two imports, and the second map names it by another
        // path. If the cache went by the spelling, it would read the file again and find the new
        // colour.
        writeArt(0xFF80C020u);
        ASSERT_TRUE(ImportMap(mapNaming("./art/../art/b.png", "two.tmx"), (folder / "two.lvl").string(), options).ok);
        // The baked strips hold the one tile's pixels, so they are equal exactly when the second
        // import used the first one's picture.
        EXPECT_EQ(Slurp(folder / "one_tiles.bmp") == Slurp(folder / "two_tiles.bmp"), shared);
    }
}

// Messages about objects of older maps, which have no ids, name the layer
// and the object's place in it.
TEST(TiledImport, ObjectsWithoutIdsAreNamedByTheirPlace)
{
    const fs::path folder = ScratchFolder("no-ids");
    WriteTilesetImages(folder);
    // The first object is an ordinary tile and causes no message, yet it counts: the rectangle is
    // object 2, with places counted from 1 over all objects of the layer.
    Spit(folder / "map.tmx", SmallMap("", "orthogonal",
                                      " <objectgroup name=\"Walls\">\n"
                                      "  <object gid=\"1\" x=\"0\" y=\"32\" width=\"32\" height=\"32\"/>\n"
                                      "  <object x=\"40\" y=\"40\" width=\"32\" height=\"32\"/>\n"
                                      " </objectgroup>\n"));
    ImportOptions strict;
    strict.strict = true;
    const ImportResult result = ImportMap((folder / "map.tmx").string(), (folder / "level.lvl").string(), strict);
    EXPECT_EQ(result.error, (folder / "map.tmx").string() + ": layer \"Walls\", object 2 (no id) is a rectangle; a "
                                                            "level holds only tiles (tile objects and tile layers)");
}

// A template instance's PowerUpType is its own when it states one, in
// whatever form either file holds it, and the template's otherwise.
TEST(TiledImport, AnInstancesOwnPowerUpOverridesItsTemplates)
{
    // The tileset has to be there for both templates, as they take their tile from ground.tsx and
    // not from the tilesets of the map.
    const fs::path folder = ScratchFolder("template-power-ups");
    WriteTilesetImages(folder);
    Spit(folder / "ground.tsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"g\" "
                                "tilewidth=\"32\" tileheight=\"32\" tilecount=\"4\" columns=\"2\">\n"
                                " <image source=\"ground.png\" width=\"71\" height=\"71\"/>\n</tileset>\n");
    // `powerUp` is finished text from PowerUp and becomes the template's default for its
    // instances.
    const auto writeTemplate = [&](const char* name, const std::string& powerUp) {
        Spit(folder / name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n"
                            " <tileset firstgid=\"1\" source=\"ground.tsx\"/>\n"
                            " <object name=\"rock\" gid=\"1\" width=\"32\" height=\"32\">\n" +
                                powerUp + " </object>\n</template>\n");
    };
    writeTemplate("three.tx", PowerUp("int", "3"));
    // A default that is no number. An instance that states its own value has to hide it, and one
    // that does not must be refused.
    writeTemplate("bad.tx", PowerUp("string", "many"));
    // Object 1 takes the template's 3. Object 2 overrides it with 7. Object 3 has its own 5, so
    // the template's "many" is not looked at. Object 4 states "2" as a string, which counts as a
    // whole number all the same. The expected list is therefore 3, 7, 5, 2.
    Spit(folder / "map.tmx",
         SmallMap("  <object id=\"1\" template=\"three.tx\" x=\"0\" y=\"32\"/>\n"
                  "  <object id=\"2\" template=\"three.tx\" x=\"32\" y=\"64\">\n" + PowerUp("int", "7") +
                  "  </object>\n"
                  "  <object id=\"3\" template=\"bad.tx\" x=\"64\" y=\"96\">\n" + PowerUp("int", "5") +
                  "  </object>\n"
                  "  <object id=\"4\" template=\"three.tx\" x=\"96\" y=\"128\">\n" + PowerUp("string", "2") +
                  "  </object>\n"));
    const ImportResult result = ImportMap((folder / "map.tmx").string(), (folder / "level.lvl").string());
    ASSERT_TRUE(result.ok) << result.error;
    std::istringstream level(Slurp(folder / "level.lvl"));
    std::string line;
    std::getline(level, line);   // the header
    std::vector<int> powerUps;
    // Reads the first four numbers of a block, and getline then drops the width, the height and
    // the line end, so the next round starts at a new x.
    for (int x, y, type, powerUp; level >> x >> y >> type >> powerUp && std::getline(level, line);)
        powerUps.push_back(powerUp);
    EXPECT_EQ(powerUps, (std::vector<int>{ 3, 7, 5, 2 }));

    // The template's own, not a whole number, is refused where it is used.
    Spit(folder / "map.tmx", SmallMap("  <object id=\"1\" template=\"bad.tx\" x=\"0\" y=\"32\"/>\n"));
    // The refusal comes without strict. The object has no name in the map, so the message uses the
    // template's name, "rock", together with the id and the path of the map.
    EXPECT_EQ(ImportMap((folder / "map.tmx").string(), (folder / "level.lvl").string()).error,
              (folder / "map.tmx").string() + ": object 1 \"rock\": PowerUpType \"many\" is not an integer");
}
