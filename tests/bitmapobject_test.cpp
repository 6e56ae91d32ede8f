// The drawing surface and the masked tile blit onto the back buffer.
#include "drawing/bitmapobject.h"
#include "model/Main.h"
#include "platform/win32.h"
#include "support/bmp_writer.h"
#include "support/editor_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;

COLORREF Ref(uint32_t rgb) { return RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb)); }

// A strip pixel that names its own place: red = x, green = y, blue = 1.
uint32_t StripPixel(int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 1; }

// Writes image and mask strips, and gives bmoMap a known background.
// bmoMap is the process's back buffer: the editor is put back to its start
// values afterwards.
class DrawTileTest : public ::testing::Test {
protected:
    static constexpr int StripW = 96, StripH = 32;   // three frames of 32 x 32
    static constexpr uint32_t Background = 0x204060;

    void SetUp() override {
        std::vector<uint32_t> image, mask(size_t(StripW) * StripH, Black);
        for (int y = 0; y < StripH; y++)
            for (int x = 0; x < StripW; x++) image.push_back(StripPixel(x, y));
        imagePath = dir.Write("strip.bmp", bmpw::EncodeBmp(StripW, StripH, image, 24));
        maskPath = dir.Write("stripmask.bmp", bmpw::EncodeBmp(StripW, StripH, mask, 1));
        MakeMap(100, 60);
    }
    void TearDown() override { ResetEditorState(); }

    void MakeMap(int w, int h) {
        bmoMap.Create(nullptr, w, h);
        RECT all = {0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(Ref(Background));
        FillRect(bmoMap, &all, brush);
        DeleteObject(brush);
    }

    // Checks the whole back buffer after DrawTile(x, y, tile, w, h) of the
    // strip with an all-black mask: the strip pixel that maps onto a pixel
    // where that lies inside the strip, the background elsewhere.
    void ExpectFrameDrawn(int x, int y, int tile, int w, int h, const std::string& what) {
        for (int py = 0; py < bmoMap.GetHeight(); py++)
            for (int px = 0; px < bmoMap.GetWidth(); px++) {
                int sx = px - x + (tile - 1) * w, sy = py - y;
                bool inFrame = px - x >= 0 && px - x < w && py - y >= 0 && py - y < h;
                bool inStrip = sx >= 0 && sx < StripW && sy >= 0 && sy < StripH;
                uint32_t expected = inFrame && inStrip ? StripPixel(sx, sy) : Background;
                ASSERT_EQ(GetPixel(bmoMap, px, py), Ref(expected)) << what << " at " << px << "," << py;
            }
    }

    bmpw::FixtureDir dir;
    std::string imagePath, maskPath;
};

}  // namespace

TEST_F(DrawTileTest, MaskConventionTruthTable) {
    // Four one-pixel frames side by side, one per row of the table.
    const uint32_t colour = 0x3070A0, dest = 0x4C0F02;
    struct Row { uint32_t mask, image, expected; const char* what; };
    const Row rows[] = {
        {White, Black, dest, "white mask, black image: unchanged"},
        {Black, colour, colour, "black mask, colour: the colour"},
        {White, colour, dest | colour, "white mask, colour: destination OR colour"},
        {Black, Black, Black, "black mask, black image: black"},
    };
    std::vector<uint32_t> mask, image;
    for (const Row& r : rows) {
        mask.push_back(r.mask);
        image.push_back(r.image);
    }
    BitMapObject bmoM, bmoI;
    bmoM.Load(nullptr, dir.Write("m.bmp", bmpw::EncodeBmp(4, 1, mask, 1)).c_str());
    bmoI.Load(nullptr, dir.Write("i.bmp", bmpw::EncodeBmp(4, 1, image, 24)).c_str());

    RECT all = {0, 0, bmoMap.GetWidth(), bmoMap.GetHeight()};
    HBRUSH brush = CreateSolidBrush(Ref(dest));
    FillRect(bmoMap, &all, brush);
    DeleteObject(brush);

    for (int pass = 0; pass < 2; pass++) {   // a second draw at the same place changes nothing
        for (int i = 0; i < 4; i++) DrawTile(short(10 + i), 5, short(i + 1), 1, 1, bmoM, bmoI);
        for (int i = 0; i < 4; i++) EXPECT_EQ(GetPixel(bmoMap, 10 + i, 5), Ref(rows[i].expected)) << rows[i].what;
    }
}

TEST_F(DrawTileTest, DrawsTheFrameItIsGivenClippedToBufferAndStrip) {
    struct Case { int x, y, tile, w, h; const char* what; };
    const Case cases[] = {
        {5, 6, 1, 32, 32, "frame 1 from source x 0"},
        {5, 6, 3, 32, 32, "frame 3 of width 32 from source x 64"},
        {7, 2, 5, 10, 20, "frame 5 of width 10 from source x 40"},
        {-10, 6, 2, 32, 32, "off the left edge"},
        {5, -20, 2, 32, 32, "off the top edge"},
        {80, 6, 2, 32, 32, "off the right edge"},
        {5, 50, 2, 32, 32, "off the bottom edge"},
        {-20, -20, 1, 200, 200, "larger than the buffer"},
        {100, 0, 1, 32, 32, "wholly right of the buffer"},
        {0, -32, 1, 32, 32, "wholly above the buffer"},
        {5, 6, 0, 32, 32, "frame 0: before the strip"},
        {5, 6, -3, 32, 32, "a negative frame"},
        {5, 6, 4, 32, 32, "frame 4: past the strip"},
        {5, 6, 3, 40, 32, "a frame reaching past the strip's end"},
        {5, 6, 1, 32, 40, "a frame taller than the strip"},
        {5, 6, 1, 0, 32, "zero width"},
        {5, 6, 1, 32, 0, "zero height"},
        {5, 6, 1, -32, 32, "negative width"},
        {5, 6, 1, 32, -32, "negative height"},
    };
    BitMapObject bmoM, bmoI;
    bmoM.Load(nullptr, maskPath.c_str());
    bmoI.Load(nullptr, imagePath.c_str());
    for (const Case& k : cases) {
        MakeMap(100, 60);
        DrawTile(short(k.x), short(k.y), short(k.tile), short(k.w), short(k.h), bmoM, bmoI);
        ExpectFrameDrawn(k.x, k.y, k.tile, k.w, k.h, k.what);
    }
}

TEST_F(DrawTileTest, CoordinatesWrapToSixteenBits) {
    BitMapObject bmoM, bmoI;
    bmoM.Load(nullptr, maskPath.c_str());
    bmoI.Load(nullptr, imagePath.c_str());

    // A buffer wide enough to show a draw at x = 40000 if it happened there.
    MakeMap(40040, 2);
    int wide = 40000;
    DrawTile(short(wide), 0, 1, 32, 32, bmoM, bmoI);
    EXPECT_EQ(GetPixel(bmoMap, 40000, 0), Ref(Background)) << "40000 arrives as 40000 - 65536";
    EXPECT_EQ(GetPixel(bmoMap, 0, 0), Ref(Background));

    MakeMap(100, 60);
    int justLeft = 65536 - 10;   // the low 16 bits are -10
    DrawTile(short(justLeft), 3, 1, 32, 32, bmoM, bmoI);
    ExpectFrameDrawn(-10, 3, 1, 32, 32, "x = 65526");
}

TEST_F(DrawTileTest, AnEmptySurfaceSkipsItsPassOnly) {
    // Left half of the frame opaque (black mask, coloured image), right half
    // transparent (white mask) where the image is black, except one coloured
    // pixel at (3, 0).
    const uint32_t colour = 0x0A0B0C;
    std::vector<uint32_t> mask, image;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) {
            mask.push_back(x < 2 ? Black : White);
            image.push_back(x < 2 || (x == 3 && y == 0) ? colour : Black);
        }
    BitMapObject bmoM, bmoI, empty;
    bmoM.Load(nullptr, dir.Write("m.bmp", bmpw::EncodeBmp(4, 2, mask, 1)).c_str());
    bmoI.Load(nullptr, dir.Write("i.bmp", bmpw::EncodeBmp(4, 2, image, 24)).c_str());

    // No mask: the image pass alone ORs the coloured pixels on.
    DrawTile(0, 0, 1, 4, 2, empty, bmoI);
    EXPECT_EQ(GetPixel(bmoMap, 0, 0), Ref(Background | colour));
    EXPECT_EQ(GetPixel(bmoMap, 2, 0), Ref(Background));
    EXPECT_EQ(GetPixel(bmoMap, 3, 0), Ref(Background | colour));

    // No image: the mask pass alone turns the opaque part black.
    MakeMap(100, 60);
    DrawTile(0, 0, 1, 4, 2, bmoM, empty);
    EXPECT_EQ(GetPixel(bmoMap, 0, 1), Ref(Black));
    EXPECT_EQ(GetPixel(bmoMap, 1, 1), Ref(Black));
    EXPECT_EQ(GetPixel(bmoMap, 2, 1), Ref(Background));
    EXPECT_EQ(GetPixel(bmoMap, 3, 0), Ref(Background));

    // Neither: nothing at all.
    MakeMap(100, 60);
    DrawTile(0, 0, 1, 4, 2, empty, empty);
    ExpectFrameDrawn(0, 0, 1, 0, 0, "two empty surfaces");
}

TEST_F(DrawTileTest, NoBackBufferDrawsNothing) {
    bmoMap.Destroy();
    BitMapObject bmoM, bmoI;
    bmoM.Load(nullptr, maskPath.c_str());
    bmoI.Load(nullptr, imagePath.c_str());
    DrawTile(0, 0, 1, 32, 32, bmoM, bmoI);
    // No back buffer is made on the way, and the strips are left as they were.
    EXPECT_EQ(HDC(bmoMap), nullptr);
    EXPECT_EQ(bmoMap.GetWidth(), 0);
    for (int x : { 0, 5, 31 })
        EXPECT_EQ(GetPixel(bmoI, x, 3), Ref(StripPixel(x, 3))) << x;
}

//
// The surface itself
//

TEST_F(DrawTileTest, LoadAndCreateFillTheSurface) {
    BitMapObject s;
    EXPECT_EQ(static_cast<HDC>(s), nullptr);
    EXPECT_EQ(s.GetWidth(), 0);

    s.Load(nullptr, imagePath.c_str());
    ASSERT_NE(static_cast<HDC>(s), nullptr);
    EXPECT_EQ(s.GetWidth(), StripW);
    EXPECT_EQ(s.GetHeight(), StripH);
    EXPECT_EQ(GetPixel(s, 70, 9), Ref(StripPixel(70, 9)));

    s.Create(nullptr, 7, 5);
    EXPECT_EQ(s.GetWidth(), 7);
    EXPECT_EQ(s.GetHeight(), 5);
    EXPECT_EQ(GetPixel(s, 6, 4), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(s, 7, 4), CLR_INVALID);
}

TEST_F(DrawTileTest, SecondLoadReplacesTheFirst) {
    BitMapObject s;
    s.Load(nullptr, imagePath.c_str());
    std::vector<uint32_t> px(6, 0x123456);
    s.Load(nullptr, dir.Write("small.bmp", bmpw::EncodeBmp(3, 2, px, 24)).c_str());
    EXPECT_EQ(s.GetWidth(), 3);
    EXPECT_EQ(s.GetHeight(), 2);
    EXPECT_EQ(GetPixel(s, 2, 1), Ref(0x123456));
    EXPECT_EQ(GetPixel(s, 3, 1), CLR_INVALID);
}

TEST_F(DrawTileTest, FailedLoadLeavesAContextWithoutAnImage) {
    std::vector<uint8_t> truncated = bmpw::EncodeBmp(StripW, StripH, std::vector<uint32_t>(StripW * StripH, 0x777777), 24);
    truncated.resize(truncated.size() / 2);
    const std::string bad[] = {dir.Path("missing.bmp"), dir.Path(""), dir.Write("half.bmp", truncated)};

    BitMapObject bmoM;
    bmoM.Load(nullptr, maskPath.c_str());
    for (const std::string& path : bad) {
        BitMapObject s;
        s.Load(nullptr, imagePath.c_str());   // holding something before
        s.Load(nullptr, path.c_str());
        EXPECT_NE(static_cast<HDC>(s), nullptr) << path;
        EXPECT_EQ(s.GetWidth(), 0) << path;
        EXPECT_EQ(s.GetHeight(), 0) << path;

        // Drawn as the image it adds nothing; the mask pass still happens.
        MakeMap(100, 60);
        DrawTile(0, 0, 1, 4, 4, bmoM, s);
        EXPECT_EQ(GetPixel(bmoMap, 3, 3), Ref(Black)) << path;
        EXPECT_EQ(GetPixel(bmoMap, 4, 4), Ref(Background)) << path;
    }
}

TEST_F(DrawTileTest, DestroyIsHarmlessAnyNumberOfTimes) {
    BitMapObject never;
    never.Destroy();
    never.Destroy();
    EXPECT_EQ(static_cast<HDC>(never), nullptr);

    BitMapObject s;
    s.Load(nullptr, imagePath.c_str());
    s.Destroy();
    EXPECT_EQ(static_cast<HDC>(s), nullptr);
    EXPECT_EQ(s.GetWidth(), 0);
    EXPECT_EQ(s.GetHeight(), 0);
    s.Destroy();

    // The surface can be filled again after being emptied.
    s.Load(nullptr, maskPath.c_str());
    EXPECT_EQ(s.GetWidth(), StripW);
}
