// The export of a level as a Tiled map, in what Tiled itself does not judge
// (tests/tiled/roundtrip.sh holds the maps against Tiled): names a map
// cannot carry are refused and shown escaped; the grid, the tilesets and the
// gids follow the blocks; the strip and mask become one picture whose alpha
// is the mask; and levelconvert's exit status tells bad input from a failed
// write.
#include "files/tiled/TiledExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A strip of `frames` frames of w x h: frame k (from 1) has colour k in its
// left half (mask black) and is transparent in its right half (mask white).
TiledExportInput Level(int frames, int w, int h)
{
    TiledExportInput level;
    level.imageName = "s.bmp";
    level.maskName = "m.bmp";
    level.strip.width = level.stripMask.width = frames * w;
    level.strip.height = level.stripMask.height = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < frames * w; x++) {
            const bool opaque = x % w < w / 2;
            level.strip.pixels.push_back(0xFF000000u | (opaque ? uint32_t(x / w + 1) : 0u));
            level.stripMask.pixels.push_back(opaque ? 0xFF000000u : 0xFFFFFFFFu);
        }
    level.canvasX = 100, level.canvasY = 29, level.canvasWidth = 4, level.canvasHeight = 2;
    level.canvas.width = level.canvasMask.width = 4;
    level.canvas.height = level.canvasMask.height = 2;
    level.canvas.pixels.assign(8, 0xFF123456u);
    level.canvasMask.pixels.assign(8, 0xFF000000u);
    return level;
}

const TiledFile* FileNamed(const TiledExportResult& r, const std::string& name)
{
    for (const TiledFile& f : r.files)
        if (f.name == name)
            return &f;
    return nullptr;
}

} // namespace

TEST(TiledExport, RefusesNamesAMapCannotCarryAndShowsThemEscaped) {
    struct Case { std::string image, mask, map, why; };
    const Case cases[] = {
        {"s\xE9.bmp", "m.bmp", "a.tmx", "the level's image name \"s\\xE9.bmp\" is not UTF-8 text that a Tiled map can hold"},
        {"s.bmp", "m\x01.bmp", "a.json", "the level's mask name \"m\\x01.bmp\" is not UTF-8 text that a Tiled map can hold"},
        {"\xC0\xAF.bmp", "m.bmp", "a.tmx", "the level's image name \"\\xC0\\xAF.bmp\" is not UTF-8 text that a Tiled map can hold"},
        {"\xED\xA0\x80", "m.bmp", "a.tmx", "the level's image name \"\\xED\\xA0\\x80\" is not UTF-8 text that a Tiled map can hold"},
        {"s.bmp", "m.bmp", "\xFF.tmx", "the map's name \"\\xFF.tmx\" is not UTF-8 text that a Tiled map can hold"},
    };
    for (const Case& k : cases) {
        TiledExportInput level = Level(2, 8, 8);
        level.imageName = k.image;
        level.maskName = k.mask;
        TiledFormat format;
        ASSERT_TRUE(TiledFormatOf(k.map, format));
        const TiledExportResult r = ExportTiledMap(level, k.map, format);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, k.why);
        EXPECT_TRUE(r.files.empty());
    }
    // UTF-8 past ASCII, up to four bytes, travels.
    TiledExportInput level = Level(2, 8, 8);
    level.imageName = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80.bmp";
    EXPECT_TRUE(ExportTiledMap(level, "a.tmx", TiledFormat::Tmx).ok);
}

TEST(TiledExport, FormatFollowsTheExtension) {
    TiledFormat f;
    EXPECT_TRUE(TiledFormatOf("dir.x/Map.TMX", f));
    EXPECT_EQ(f, TiledFormat::Tmx);
    EXPECT_TRUE(TiledFormatOf("map.Json", f));
    EXPECT_EQ(f, TiledFormat::Json);
    EXPECT_FALSE(TiledFormatOf("map.lvl", f));
    EXPECT_FALSE(TiledFormatOf(".tmx", f));
    EXPECT_FALSE(TiledFormatOf("tmx", f));
}

TEST(TiledExport, GridTilesetsAndGidsFollowTheBlocks) {
    TiledExportInput level = Level(4, 16, 16);
    level.blocks = {
        {10, 10, 2, 0, 8, 8},       // one 8 x 8 block first...
        {20, 30, 1, 5, 16, 16},     // ...but 16 x 16 is the most common size
        {40, 30, 4, 0, 16, 16},
        {-5, 900, 0, 7, 16, 16},    // frame 0 draws nothing: blank, and it widens the map
        {60, 30, 5, 0, 16, 16},     // frame 5 starts past the strip's 64 pixels
        {70, 30, 3, 0, 24, 16},     // frame 3 of 24 runs past the end: the picture widens to 72
    };
    const TiledExportResult r = ExportTiledMap(level, "m.tmx", TiledFormat::Tmx);
    ASSERT_TRUE(r.ok) << r.error;
    const std::string& tmx = r.files[0].bytes;
    auto has = [&](const std::string& s) { return tmx.find(s) != std::string::npos; };
    // Map: grid 16 x 16, covering x < 555 (canvas) and y < 916 (the blank block).
    EXPECT_TRUE(has("width=\"7\" height=\"58\" tilewidth=\"16\" tileheight=\"16\"")) << tmx;
    EXPECT_TRUE(has("nextobjectid=\"7\""));
    // Tilesets in order of first appearance, over one 72 x 16 picture.
    EXPECT_TRUE(has("<tileset firstgid=\"1\" name=\"tiles 8x8\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"18\" columns=\"9\">"));
    EXPECT_TRUE(has("<tileset firstgid=\"19\" name=\"tiles 16x16\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\" columns=\"4\">"));
    EXPECT_TRUE(has("<tileset firstgid=\"23\" name=\"tiles 24x16\" tilewidth=\"24\" tileheight=\"16\" tilecount=\"3\" columns=\"3\">"));
    EXPECT_TRUE(has("<tileset firstgid=\"26\" name=\"blank\""));
    EXPECT_TRUE(has("<image source=\"m-tiles.png\" width=\"72\" height=\"16\"/>"));
    // Objects: gid = firstgid + frame - 1, y = top + height; blank keeps its frame.
    EXPECT_TRUE(has("<object id=\"1\" gid=\"2\" x=\"10\" y=\"18\" width=\"8\" height=\"8\">"));
    EXPECT_TRUE(has("<object id=\"3\" gid=\"22\" x=\"40\" y=\"46\" width=\"16\" height=\"16\">"));
    EXPECT_TRUE(has("<object id=\"4\" gid=\"26\" x=\"-5\" y=\"916\" width=\"16\" height=\"16\">\n   <properties>\n"
                    "    <property name=\"PowerUpType\" type=\"int\" value=\"7\"/>\n"
                    "    <property name=\"type\" type=\"int\" value=\"0\"/>"));
    EXPECT_TRUE(has("<object id=\"5\" gid=\"26\" x=\"60\""));
    EXPECT_TRUE(has("<object id=\"6\" gid=\"25\" x=\"70\""));

    // The picture: the mask as alpha, transparent where it is white and past the strip.
    const TiledFile* tiles = FileNamed(r, "m-tiles.png");
    ASSERT_NE(tiles, nullptr);
    RgbaImage picture;
    std::string why;
    ASSERT_TRUE(DecodePng(reinterpret_cast<const unsigned char*>(tiles->bytes.data()), tiles->bytes.size(), picture,
                          why, 1 << 20)) << why;
    ASSERT_EQ(picture.width, 72);
    EXPECT_EQ(picture.pixels[0], 0xFF000001u);           // frame 1, opaque half
    EXPECT_EQ(picture.pixels[8], 0x00000000u);           // frame 1, masked half
    EXPECT_EQ(picture.pixels[16 * 3 + 7], 0xFF000004u);  // frame 4
    EXPECT_EQ(picture.pixels[70], 0x00000000u);          // past the strip
    ASSERT_NE(FileNamed(r, "m-canvas.png"), nullptr);
    ASSERT_NE(FileNamed(r, "m-blank.png"), nullptr);
}

TEST(TiledExport, ZeroSidesTravelAndHugePicturesAreRefused) {
    // A zero side is replaced by Tiled with the tile's; it is kept in a property.
    TiledExportInput level = Level(1, 8, 8);
    level.blocks = {{1, 2, 1, 0, 0, 5}};
    const TiledExportResult r = ExportTiledMap(level, "m.json", TiledFormat::Json);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.files[0].bytes.find("\"name\":\"BlockWidth\""), std::string::npos);
    EXPECT_NE(r.files[0].bytes.find("\"visible\":true"), std::string::npos);
    EXPECT_NE(r.files[0].bytes.find("\"opacity\":1"), std::string::npos);
    // A frame so far past the strip that the picture would be huge is refused.
    level.blocks = {{1, 2, 1, 0, 32767, 8}, {1, 2, 1, 0, 8, 32767}};
    const TiledExportResult huge = ExportTiledMap(level, "m.tmx", TiledFormat::Tmx);
    EXPECT_FALSE(huge.ok);
    EXPECT_EQ(huge.error, "block 2 (frame 1, 8 x 32767) reaches so far past the strip that its tileset picture "
                          "would be 32767 x 32767 pixels");
}

#ifndef _WIN32
TEST(LevelConvert, ExitStatusTellsBadInputFromAFailedWrite) {
    const std::string tool = LE_LEVELCONVERT;
    const std::string dir = testing::TempDir() + "levelconvert_test/";
    std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
    // A name that is not UTF-8, of a picture that is there.
    const uint32_t pixel = 0xFF000000u;
    std::ofstream(dir + "\xFF.bmp", std::ios::binary) << EncodeBmp24(&pixel, 1, 1);
    std::ofstream(dir + "m.bmp", std::ios::binary) << EncodeBmp24(&pixel, 1, 1);
    std::ofstream(dir + "bad.lvl", std::ios::binary) << "\xFF.bmp m.bmp\r\n";
    std::ofstream(dir + "ok.lvl", std::ios::binary) << " \r\n1 2 1 0 8 8\r\n";
    auto run = [&](const std::string& args) {
        const int status = std::system((tool + " " + args + " > " + dir + "out.txt 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto said = [&] {
        std::ifstream in(dir + "out.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(said(), std::string("levelconvert ") + LE_VERSION + "\n");
    EXPECT_EQ(run("--help"), 0);
    EXPECT_EQ(run(dir + "ok.lvl"), 1);                                    // no --output
    EXPECT_EQ(run(dir + "ok.lvl --output " + dir + "x.png"), 1);          // neither .tmx nor .json
    EXPECT_EQ(run(dir + "missing.lvl --output " + dir + "x.tmx"), 1);
    EXPECT_NE(said().find("missing.lvl"), std::string::npos);
    EXPECT_EQ(run(dir + "bad.lvl --output " + dir + "x.tmx"), 1);
    EXPECT_NE(said().find("\\xFF.bmp"), std::string::npos) << said();
    EXPECT_EQ(run(dir + "ok.lvl --output " + dir + "no/such/folder/x.tmx"), 2);
    EXPECT_NE(said().find("no/such/folder/x.tmx"), std::string::npos);
    // A map in UTF-16 that cannot be decoded: one line says why, and the
    // XML reader prints nothing of its own.
    std::ofstream(dir + "utf16.tmx", std::ios::binary) << std::string("\xFF\xFE<\0m\0a\0p\0 \0\0\xD8=\0>\0", 16);
    EXPECT_EQ(run(dir + "utf16.tmx --output " + dir + "x.lvl"), 1);
    const std::string utf16 = said();
    EXPECT_EQ(utf16.rfind("levelconvert: " + dir + "utf16.tmx: line 1: ", 0), 0u) << utf16;
    EXPECT_EQ(std::count(utf16.begin(), utf16.end(), '\n'), 1) << utf16;
    EXPECT_EQ(run(dir + "ok.lvl --output " + dir + "x.tmx"), 0);
    EXPECT_EQ(run(dir + "x.tmx --output " + dir + "back.lvl"), 0);
    std::ifstream back(dir + "back.lvl", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>()),
              " \r\n1 2 1 0 8 8\r\n");
}
#endif
