// Device contexts, bitmaps, brushes, the raster copies, and images read
// from BMP, ICO and CUR files.
#include "platform/win32.h"
#include "support/bmp_variants.h"
#include "support/bmp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A memory DC with a bitmap of its own, filled with one colour; released
// the way a surface is.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(0, 0, 0)) : w_(w), h_(h) {
        dc_ = CreateCompatibleDC(nullptr);
        bm_ = CreateCompatibleBitmap(GetDC(nullptr), w, h);   // like the screen
        old_ = SelectObject(dc_, bm_);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bm_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(COLORREF c) {
        RECT all = {0, 0, w_, h_};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    void Set(int x, int y, COLORREF c) {
        RECT one = {x, y, x + 1, y + 1};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc_, &one, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    operator HDC() const { return dc_; }
    HBITMAP bitmap() const { return bm_; }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bm_;
    HGDIOBJ old_;
};

// Colour that names its own position, so a copied pixel tells where it came from.
COLORREF Tag(int x, int y) { return RGB(BYTE(x + 1), BYTE(y + 1), 0x80); }

void FillTagged(Canvas& c) {
    for (int y = 0; y < c.h(); y++)
        for (int x = 0; x < c.w(); x++) c.Set(x, y, Tag(x, y));
}

}  // namespace

//
// Objects and their lifetimes
//

TEST(GdiObjects, FreshDcHoldsAnEmptyBitmapThatCanBeSelectedBack) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);

    HBITMAP bm = CreateCompatibleBitmap(nullptr, 3, 2);
    HGDIOBJ old = SelectObject(dc, bm);
    ASSERT_NE(old, nullptr);
    BITMAP info = {};
    EXPECT_EQ(GetObjectA(old, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 0);
    EXPECT_EQ(info.bmHeight, 0);
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 0)) << "a new bitmap is black";

    // Selecting nothing, or into no DC, changes nothing.
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    EXPECT_EQ(SelectObject(nullptr, bm), nullptr);
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 0));

    // A bitmap lives in one DC at a time, and is not deleted while it does.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bm), nullptr);
    EXPECT_EQ(DeleteObject(bm), FALSE);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));

    EXPECT_EQ(SelectObject(dc, old), bm);
    EXPECT_EQ(DeleteObject(bm), TRUE);
    EXPECT_EQ(DeleteObject(old), TRUE) << "stock objects are ignored";
    EXPECT_EQ(DeleteDC(dc), TRUE);
    EXPECT_EQ(DeleteDC(other), TRUE);
    EXPECT_EQ(DeleteDC(nullptr), FALSE);
    EXPECT_EQ(DeleteObject(nullptr), FALSE);
}

TEST(GdiObjects, DeletingTheDcReleasesItsBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(nullptr, 2, 2);
    SelectObject(dc, bm);
    DeleteDC(dc);
    EXPECT_EQ(DeleteObject(bm), TRUE);
}

TEST(GdiObjects, CreateCompatibleBitmapDescribesItselfAndRefusesBadSizes) {
    HBITMAP bm = CreateCompatibleBitmap(nullptr, 455, 255);
    ASSERT_NE(bm, nullptr);
    BITMAP info = {};
    EXPECT_EQ(GetObjectA(bm, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 455);
    EXPECT_EQ(info.bmHeight, 255);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmWidthBytes, 455 * 4);

    // A 32-bit caller's 24-byte record gets the leading fields only.
    unsigned char raw[40];
    std::memset(raw, 0xAB, sizeof raw);
    EXPECT_EQ(GetObjectA(bm, 24, raw), 24);
    BITMAP head;
    std::memcpy(&head, raw, 24);
    EXPECT_EQ(head.bmWidth, 455);
    EXPECT_EQ(head.bmHeight, 255);
    EXPECT_EQ(raw[24], 0xAB);
    DeleteObject(bm);

    EXPECT_EQ(GetObjectA(nullptr, sizeof info, &info), 0);
    const int bad[][2] = {{0, 10}, {10, 0}, {-1, 10}, {10, -5}, {100000, 100000}, {65536, 2048}};
    for (const auto& s : bad) EXPECT_EQ(CreateCompatibleBitmap(nullptr, s[0], s[1]), nullptr) << s[0] << "x" << s[1];
}

// Small blocks of pixels come from the heap, large ones from whole 2 MB
// pages: either way a bitmap starts black, keeps its last pixel, copies whole
// and can be made again after it is deleted.
TEST(GdiObjects, BitmapsOnEitherSideOfTheLargeBlockSizesHoldEveryPixel) {
    const int sizes[][2] = {{1, 1}, {255, 256}, {256, 256}, {512, 1024}, {513, 1024}, {784, 541}};
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1];
        for (int round = 0; round < 2; round++) {
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bm = CreateCompatibleBitmap(nullptr, w, h);
            ASSERT_NE(bm, nullptr) << w << "x" << h;
            HGDIOBJ old = SelectObject(dc, bm);
            EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << w << "x" << h;
            EXPECT_EQ(GetPixel(dc, w - 1, h - 1), RGB(0, 0, 0)) << w << "x" << h;
            RECT last = {w - 1, h - 1, w, h};
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            FillRect(dc, &last, brush);
            DeleteObject(brush);

            Canvas copy(w, h, RGB(9, 9, 9));
            BitBlt(copy, 0, 0, w, h, dc, 0, 0, SRCCOPY);
            EXPECT_EQ(copy.At(w - 1, h - 1), RGB(1, 2, 3)) << w << "x" << h;
            EXPECT_EQ(copy.At(0, 0), w * h > 1 ? RGB(0, 0, 0) : RGB(1, 2, 3)) << w << "x" << h;
            SelectObject(dc, old);
            EXPECT_EQ(DeleteObject(bm), TRUE);
            DeleteDC(dc);
        }
    }
}

// Small pictures may share the huge pages of a large one (the tail its
// rounding leaves): each must keep its own pixels, outlive the large one,
// and everything must be made again after all is freed.  As with a back
// buffer, the large one is made and filled whole first, and its pixels are
// made only once the small ones hold theirs.
TEST(GdiObjects, SmallBitmapsBesideALargeOneKeepTheirOwnPixels) {
    struct Held { HDC dc; HBITMAP bm; HGDIOBJ old; int w, h; COLORREF colour; };
    auto paint = [](HDC dc, RECT r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    };
    // Filled whole, which takes no pixels; with `pixels`, one pixel drawn
    // again as well, which does.
    auto make = [&](int w, int h, COLORREF colour, bool pixels) {
        Held p{CreateCompatibleDC(nullptr), CreateCompatibleBitmap(nullptr, w, h), nullptr, w, h, colour};
        p.old = SelectObject(p.dc, p.bm);
        paint(p.dc, {0, 0, w, h}, colour);
        if (pixels)
            paint(p.dc, {w / 2, h / 2, w / 2 + 1, h / 2 + 1}, colour);
        return p;
    };
    auto holds = [](const Held& p) {
        return GetPixel(p.dc, 0, 0) == p.colour && GetPixel(p.dc, p.w - 1, p.h - 1) == p.colour &&
               GetPixel(p.dc, p.w / 2, p.h / 2) == p.colour;
    };
    auto free = [](Held& p) {
        SelectObject(p.dc, p.old);
        EXPECT_EQ(DeleteObject(p.bm), TRUE);
        DeleteDC(p.dc);
    };
    for (int round = 0; round < 2; round++) {
        Held large = make(784, 541, RGB(200, 0, 0), false);
        std::vector<Held> small;
        const int sizes[][2] = {{100, 100}, {1, 1}, {384, 32}, {102, 30}, {200, 200}, {7, 3}, {255, 255}};
        for (int i = 0; i < int(std::size(sizes)); i++)
            small.push_back(make(sizes[i][0], sizes[i][1], RGB(i + 1, 2 * i + 1, 100), true));
        paint(large.dc, {0, 0, 1, 1}, large.colour);   // its pixels, now
        EXPECT_TRUE(holds(large)) << "round " << round;
        for (const Held& p : small)
            EXPECT_TRUE(holds(p)) << p.w << "x" << p.h << ", round " << round;
        free(large);   // first, while the small ones live on
        for (const Held& p : small)
            EXPECT_TRUE(holds(p)) << p.w << "x" << p.h << " after the large one went, round " << round;
        for (size_t i = 0; i < small.size(); i += 2)
            free(small[i]);
        for (size_t i = 1; i < small.size(); i += 2) {
            EXPECT_TRUE(holds(small[i])) << small[i].w << "x" << small[i].h << ", round " << round;
            free(small[i]);
        }
    }
}

//
// Brushes and FillRect
//

TEST(GdiBrushes, StockAndSystemColourBrushesFill) {
    struct Case { HBRUSH brush; COLORREF expected; const char* name; };
    const Case cases[] = {
        {static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), RGB(255, 255, 255), "white"},
        {static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), RGB(192, 192, 192), "light gray"},
        {static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), RGB(128, 128, 128), "gray"},
        {static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)), RGB(64, 64, 64), "dark gray"},
        {static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), RGB(0, 0, 0), "black"},
        {reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)), RGB(255, 255, 255), "COLOR_WINDOW + 1"},
        {GetSysColorBrush(COLOR_WINDOW), RGB(255, 255, 255), "COLOR_WINDOW"},
    };
    Canvas c(4, 4, RGB(1, 2, 3));
    for (const Case& k : cases) {
        c.Fill(RGB(1, 2, 3));
        RECT r = {1, 1, 3, 3};
        EXPECT_NE(FillRect(c, &r, k.brush), 0) << k.name;
        EXPECT_EQ(c.At(1, 1), k.expected) << k.name;
        EXPECT_EQ(c.At(2, 2), k.expected) << k.name;
        EXPECT_EQ(c.At(0, 0), RGB(1, 2, 3)) << k.name;
        EXPECT_EQ(c.At(3, 3), RGB(1, 2, 3)) << k.name;
    }
    EXPECT_EQ(GetStockObject(99), nullptr);
    // Stock brushes survive an attempt to delete them.
    EXPECT_EQ(DeleteObject(GetStockObject(GRAY_BRUSH)), TRUE);
    RECT r = {0, 0, 1, 1};
    FillRect(c, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(c.At(0, 0), RGB(128, 128, 128));
}

TEST(GdiBrushes, FillRectClipsAndIgnoresNothingToDrawOn) {
    Canvas c(4, 3);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r = {-100, 2, 100, 1000};
    FillRect(c, &r, red);
    for (int x = 0; x < 4; x++) {
        EXPECT_EQ(c.At(x, 1), RGB(0, 0, 0));
        EXPECT_EQ(c.At(x, 2), RGB(255, 0, 0));
    }
    EXPECT_EQ(FillRect(nullptr, &r, red), 0);
    HDC empty = CreateCompatibleDC(nullptr);
    FillRect(empty, &r, red);   // no pixels: nothing happens
    DeleteDC(empty);
    DeleteObject(red);
}

//
// BitBlt
//

TEST(GdiBlit, RasterOperationsWorkOnWholePixelsBitwise) {
    const COLORREF d = RGB(0x12, 0x34, 0x56), s = RGB(0xF0, 0x0F, 0x5A);
    struct Case { DWORD rop; COLORREF expected; };
    const Case cases[] = {
        {SRCCOPY, s},
        {SRCAND, RGB(0x12 & 0xF0, 0x34 & 0x0F, 0x56 & 0x5A)},
        {SRCPAINT, RGB(0x12 | 0xF0, 0x34 | 0x0F, 0x56 | 0x5A)},
    };
    Canvas src(1, 1, s);
    for (const Case& k : cases) {
        Canvas dst(1, 1, d);
        EXPECT_EQ(BitBlt(dst, 0, 0, 1, 1, src, 0, 0, k.rop), TRUE);
        EXPECT_EQ(dst.At(0, 0), k.expected) << std::hex << k.rop;
    }
}

// Every destination pixel after a SRCCOPY of the rectangle: the source pixel
// that maps onto it when that lies in both images, the old value otherwise.
TEST(GdiBlit, ClipsAtEveryEdgeOfBothImages) {
    struct Case { int x, y, cx, cy, x1, y1; const char* what; };
    const Case cases[] = {
        {1, 1, 3, 2, 0, 0, "inside"},
        {-2, 1, 4, 2, 0, 0, "off the destination's left"},
        {1, -3, 2, 5, 0, 0, "off the destination's top"},
        {6, 1, 5, 2, 0, 0, "off the destination's right"},
        {1, 4, 2, 9, 0, 0, "off the destination's bottom"},
        {-3, -3, 20, 20, 0, 0, "larger than both on every side"},
        {2, 2, 4, 3, -2, -1, "off the source's left and top"},
        {0, 0, 8, 6, 3, 2, "off the source's right and bottom"},
        {0, 0, 3, 3, -3, 0, "wholly left of the source"},
        {0, 0, 3, 3, 5, 0, "wholly right of the source"},
        {8, 0, 3, 3, 0, 0, "wholly right of the destination"},
        {0, -3, 3, 3, 0, 0, "wholly above the destination"},
        {1, 1, 0, 3, 0, 0, "zero width"},
        {1, 1, 3, -2, 0, 0, "negative height"},
        {2147483647, 0, 10, 10, 0, 0, "near the largest int"},
        {-2147483647, 0, 2147483647, 3, 2147483647, 0, "huge offsets"},
    };
    Canvas src(5, 4);
    FillTagged(src);
    const COLORREF old = RGB(9, 9, 9);
    for (const Case& k : cases) {
        Canvas dst(8, 6, old);
        BitBlt(dst, k.x, k.y, k.cx, k.cy, src, k.x1, k.y1, SRCCOPY);
        for (int y = 0; y < dst.h(); y++)
            for (int x = 0; x < dst.w(); x++) {
                long long sx = (long long)x - k.x + k.x1, sy = (long long)y - k.y + k.y1;
                bool inRect = x >= (long long)k.x && x < (long long)k.x + k.cx && y >= (long long)k.y &&
                              y < (long long)k.y + k.cy;
                bool inSrc = sx >= 0 && sx < src.w() && sy >= 0 && sy < src.h();
                COLORREF expected = inRect && inSrc ? Tag(int(sx), int(sy)) : old;
                ASSERT_EQ(dst.At(x, y), expected) << k.what << " at " << x << "," << y;
            }
    }
}

TEST(GdiBlit, NothingToDrawFromOrOnto) {
    Canvas dst(2, 2, RGB(7, 7, 7));
    Canvas src(2, 2, RGB(200, 0, 0));
    HDC empty = CreateCompatibleDC(nullptr);
    BitBlt(dst, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY);
    BitBlt(dst, 0, 0, 2, 2, empty, 0, 0, SRCCOPY);
    BitBlt(nullptr, 0, 0, 2, 2, src, 0, 0, SRCCOPY);
    BitBlt(empty, 0, 0, 2, 2, src, 0, 0, SRCCOPY);
    BitBlt(dst, 0, 0, 2, 2, src, 0, 0, 0x00550009);   // a raster operation the layer lacks
    EXPECT_EQ(dst.At(0, 0), RGB(7, 7, 7));
    EXPECT_EQ(dst.At(1, 1), RGB(7, 7, 7));
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dst, -1, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dst, 2, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dst, 0, 2), CLR_INVALID);
    DeleteDC(empty);
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmapReadsBeforeWriting) {
    Canvas c(6, 4);
    FillTagged(c);
    BitBlt(c, 1, 1, 5, 3, c, 0, 0, SRCCOPY);
    for (int y = 1; y < 4; y++)
        for (int x = 1; x < 6; x++) EXPECT_EQ(c.At(x, y), Tag(x - 1, y - 1)) << x << "," << y;
    EXPECT_EQ(c.At(0, 0), Tag(0, 0));
}

// The one-sweep masked copy gives what the two passes give, also where the
// mask and the image strips differ in size and so clip differently.
TEST(GdiBlit, MaskedBitBltMatchesAndThenOr) {
    struct Case { int x, y, cx, cy, x1, y1; };
    const Case cases[] = {{0, 0, 6, 5, 0, 0}, {-2, 3, 6, 5, 1, 0}, {3, -1, 9, 9, 2, 1}, {1, 1, 5, 5, -1, 0}};
    Canvas mask(6, 4), image(5, 5);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 6; x++) {
            mask.Set(x, y, (x + y) % 3 == 0 ? RGB(255, 255, 255) : RGB(x * 40, 0xF0, y * 50));
            image.Set(x, y, (x * y) % 2 ? RGB(0, 0, 0) : Tag(x, y));
        }
    for (const Case& k : cases) {
        Canvas fused(8, 7), twoPass(8, 7);
        FillTagged(fused);
        FillTagged(twoPass);
        MaskedBitBlt(fused, k.x, k.y, k.cx, k.cy, mask, image, k.x1, k.y1);
        BitBlt(twoPass, k.x, k.y, k.cx, k.cy, mask, k.x1, k.y1, SRCAND);
        BitBlt(twoPass, k.x, k.y, k.cx, k.cy, image, k.x1, k.y1, SRCPAINT);
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 8; x++) ASSERT_EQ(fused.At(x, y), twoPass.At(x, y)) << x << "," << y;
    }
}

TEST(GdiBlit, EncodePngGivesAPngPicture) {
    Canvas c(3, 2, RGB(10, 20, 30));
    std::string png;
    ASSERT_EQ(EncodePng(c, &png), TRUE);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_STREQ(LastPngError(), "");

    HDC empty = CreateCompatibleDC(nullptr);
    EXPECT_EQ(EncodePng(empty, &png), FALSE);
    EXPECT_STREQ(LastPngError(), "there is no picture to write");
    DeleteDC(empty);
}

//
// Bitmap files
//

namespace {

// A 5 x 3 picture (an odd width, so rows are padded) using `colours`
// colours.  At 16 bits per pixel a component keeps its top 5 bits, and
// reads back with them repeated into the low 3: 0xF8 gives 0xFF, so white
// stays white.
std::vector<uint32_t> TestPicture(int colours, bool fiveBits = false) {
    const uint32_t palette[] = {0x000000, 0xFFFFFF, 0xF80000, 0x00F800, 0x0000F8, 0x808080, 0x102030};
    std::vector<uint32_t> px;
    for (int i = 0; i < 15; i++) {
        uint32_t p = palette[(i * 3 + i / 5) % colours];
        px.push_back(fiveBits ? (p & 0xF8F8F8) | (p >> 5 & 0x070707) : p);
    }
    return px;
}

// The reason a load failed comes back with it, in *why ("" on success).
HBITMAP LoadBmp(const std::string& path, std::string* why = nullptr) {
    return static_cast<HBITMAP>(LoadImageFromFileA(path.c_str(), IMAGE_BITMAP, 0, 0, why));
}

// Checks every pixel of a loaded bitmap against 0xRRGGBB words.
void ExpectPixels(HBITMAP bm, int w, int h, const std::vector<uint32_t>& px, const std::string& what) {
    ASSERT_NE(bm, nullptr) << what;
    BITMAP info = {};
    GetObjectA(bm, sizeof info, &info);
    ASSERT_EQ(info.bmWidth, w) << what;
    ASSERT_EQ(info.bmHeight, h) << what;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p = px[size_t(y) * w + x];
            EXPECT_EQ(GetPixel(dc, x, y), RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p))) << what << " at " << x << "," << y;
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

}  // namespace

TEST(BitmapFiles, DecodeEveryDepthAndRowOrder) {
    struct Case { int bits; int colours; bmpw::BmpOptions opt; const char* what; };
    const Case cases[] = {
        {1, 2, {}, "1-bit mask"},
        {4, 6, {}, "4-bit palette"},
        {8, 7, {}, "8-bit palette"},
        {16, 7, {}, "16-bit"},
        {24, 7, {}, "24-bit"},
        {32, 7, {}, "32-bit"},
        {24, 7, {true, false}, "24-bit top-down"},
        {8, 7, {true, false}, "8-bit top-down"},
        {8, 7, {false, true}, "RLE8"},
        {4, 6, {false, true}, "RLE4"},
    };
    bmpw::FixtureDir dir;
    for (const Case& k : cases) {
        std::vector<uint32_t> px = TestPicture(k.colours, k.bits == 16);
        std::string path = dir.Write("p.bmp", bmpw::EncodeBmp(5, 3, px, k.bits, k.opt));
        ExpectPixels(LoadBmp(path), 5, 3, px, k.what);
    }
    // A 1-bit row of more than a byte goes eight pixels at a time, then
    // pixel by pixel for the rest.
    std::vector<uint32_t> mask;
    for (int i = 0; i < 21 * 3; i++)
        mask.push_back((i * 7 + i / 21) % 3 == 0 ? 0xFFFFFF : 0x000000);
    ExpectPixels(LoadBmp(dir.Write("m.bmp", bmpw::EncodeBmp(21, 3, mask, 1, {}))), 21, 3, mask, "1-bit, 21 wide");
}

namespace {

// A one-row bitmap of 16- or 32-bit `values`; with `masks`, as bit fields.
std::vector<uint8_t> MaskedRow(uint32_t headerSize, uint16_t bits, const std::vector<uint32_t>& masks,
                               const std::vector<uint32_t>& values) {
    bmpv::Bmp f;
    f.headerSize = headerSize;
    f.width = int32_t(values.size());
    f.bits = bits;
    f.compression = masks.empty() ? bmpv::BI_RGB : bmpv::BI_BITFIELDS;
    f.masks = masks;
    f.pixels = bmpv::Row(values, bits / 8);
    return bmpv::Encode(f);
}

// A one-row bitmap of palette indices packed into `row`; the header
// declares `declared` colours (0: as many as the depth indexes).
std::vector<uint8_t> IndexedRow(uint32_t headerSize, uint16_t bits, const std::vector<uint32_t>& palette,
                                uint32_t declared, int width, const std::vector<uint8_t>& row) {
    bmpv::Bmp f;
    f.headerSize = headerSize;
    f.width = width;
    f.bits = bits;
    f.palette = palette;
    f.coloursUsed = declared;
    f.pixels = row;
    f.pixels.resize((row.size() + 3) / 4 * 4, 0);
    return bmpv::Encode(f);
}

std::vector<uint32_t> Ramp(int n) {
    std::vector<uint32_t> pal;
    for (int i = 0; i < n; i++) pal.push_back(uint32_t(i % 256) << 16 | uint32_t(i / 256) << 8 | 0x40);
    return pal;
}

}  // namespace

// Bitmaps as paint programs and image tools write them.  A channel narrower
// than 8 bits is widened by repeating its high bits into the low ones, so
// its largest value is 255; a wider one keeps its top 8 bits.
TEST(BitmapFiles, ChannelsHeadersAndPalettesReadAsWindowsReadsThem) {
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;
    struct Case { std::vector<uint8_t> bytes; std::vector<uint32_t> px; const char* what; };
    const Case cases[] = {
        {MaskedRow(40, 16, {}, {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x4210, 0x8000}), {W, R, G, B, 0x848484, K},
         "16 bits: 5-5-5, the top bit unused"},
        {MaskedRow(40, 16, {0xF800, 0x07E0, 0x001F}, {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0821}),
         {W, R, G, B, 0x080408}, "bit fields 5-6-5"},
        {MaskedRow(40, 16, {0x0F00, 0x00F0, 0x000F}, {0x0FFF, 0x0F00, 0x0008, 0xF000}), {W, R, 0x000088, K},
         "bit fields 4-4-4"},
        {MaskedRow(40, 16, {0x8000, 0x6000, 0x1C00}, {0xFC00, 0x8000, 0x2000, 0x1000}), {W, R, 0x005500, 0x000092},
         "bit fields of 1, 2 and 3 bits"},
        {MaskedRow(40, 32, {0x3FF00000, 0x000FFC00, 0x000003FF}, {0x3FFFFFFF, 0x3FF00000, 0x0007FC00, 0x00000200}),
         {W, R, 0x007F00, 0x000080}, "bit fields 10-10-10"},
        {MaskedRow(40, 32, {0xFFE00000, 0x001FFC00, 0x000003FF}, {0xFFFFFFFF, 0x80000000, 0x00100000, 0x000003FF}),
         {W, 0x800000, 0x008000, B}, "bit fields 11-11-10"},
        {MaskedRow(40, 32, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x00332211, 0xFF0000FF}), {0x112233, R},
         "bit fields 8-8-8, blue highest"},
        {MaskedRow(52, 16, {0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0821}), {W, 0x080408}, "version 2 header, 5-6-5"},
        {MaskedRow(56, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {0x80112233, 0x00FFFFFF}), {0x112233, W},
         "version 3 header with an alpha mask"},
        {MaskedRow(108, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x7FFF, 0x8010}), {W, 0x000084}, "version 4 header, 5-5-5"},
        {IndexedRow(52, 8, {R, G, B}, 0, 4, {2, 1, 0, 9}), {B, G, R, K}, "version 2 header, 8 bits"},
        {IndexedRow(56, 4, {R, G, B}, 3, 4, {0x21, 0x0F}), {B, G, R, K}, "version 3 header, 4 bits"},
        {IndexedRow(12, 8, {R, G, B}, 0, 4, {2, 1, 0, 9}), {B, G, R, K}, "OS/2 header, 8 bits, 3 entries"},
        {IndexedRow(12, 4, Ramp(16), 0, 4, {0x0F, 0x72}), {0x000040, 0x0F0040, 0x070040, 0x020040},
         "OS/2 header, 4 bits, a full palette"},
        {IndexedRow(12, 1, {0x102030, W}, 0, 3, {0x40}), {0x102030, W, 0x102030}, "OS/2 header, 1 bit"},
        {IndexedRow(40, 8, Ramp(300), 300, 4, {0, 255, 1, 44}), {0x000040, 0xFF0040, 0x010040, 0x2C0040},
         "8 bits, a palette declaring 300 colours"},
        {IndexedRow(40, 4, Ramp(20), 20, 4, {0x0F, 0x31}), {0x000040, 0x0F0040, 0x030040, 0x010040},
         "4 bits, a palette declaring 20 colours"},
    };
    bmpw::FixtureDir dir;
    for (const Case& k : cases) {
        std::string path = dir.Write("variant.bmp", k.bytes);
        ExpectPixels(LoadBmp(path), int(k.px.size()), 1, k.px, k.what);
    }
}

// Run-length streams that end rows early, move with delta codes and stop
// before the last row.  Every pixel the stream skips is black, however often
// the same picture is read and whatever was read before it; palette entry 0
// is red, so a skipped pixel that took index 0 would show.  A full palette
// with no black in it has no entry a skipped pixel could name.
TEST(BitmapFiles, RunLengthSkipsAndMovesLeaveBlack) {
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0x000000;
    auto picture = [&](uint16_t bits, const std::vector<uint8_t>& stream, bool fullPalette = false) {
        bmpv::Bmp f;
        f.width = 4;
        f.height = 3;
        f.bits = bits;
        f.compression = bits == 8 ? bmpv::BI_RLE8 : bmpv::BI_RLE4;
        f.palette = {R, G, B};
        f.coloursUsed = 3;
        if (fullPalette) {
            f.palette.resize(size_t(1) << bits, 0x808080);
            f.coloursUsed = 0;
        }
        f.pixels = stream;
        return bmpv::Encode(f);
    };
    struct Case { std::vector<uint8_t> bytes; std::vector<uint32_t> px; const char* what; };
    // The stream draws the bottom row first: green green, end of line; blue,
    // a move of 1 right and 1 up, green green, end of bitmap.
    const std::vector<uint32_t> moved = {K, K, G, G, B, K, K, K, G, G, K, K};
    const Case cases[] = {
        {picture(8, {2, 1, 0, 0, 1, 2, 0, 2, 1, 1, 2, 1, 0, 1}), moved, "RLE8: a move inside the picture"},
        {picture(4, {2, 0x11, 0, 0, 1, 0x22, 0, 2, 1, 1, 2, 0x11, 0, 1}), moved, "RLE4: a move inside the picture"},
        {picture(8, {0, 3, 1, 2, 1, 0, 0, 0, 0, 2, 0, 1, 0, 3, 2, 1, 0, 0, 0, 0}), {B, G, R, K, K, K, K, K, G, B, G, K},
         "RLE8: literals, a move up from a row's start, and an end of line leaving the last row"},
        {picture(4, {0, 3, 0x12, 0x10, 0, 1}), {K, K, K, K, K, K, K, K, G, B, G, K}, "RLE4: an early end of bitmap"},
        {picture(8, {2, 1, 0, 0, 1, 2, 0, 2, 1, 1, 2, 1, 0, 1}, true), moved, "RLE8: a full palette, none of it black"},
        {picture(4, {2, 0x11, 0, 0, 1, 0x22, 0, 2, 1, 1, 2, 0x11, 0, 1}, true), moved,
         "RLE4: a full palette, none of it black"},
    };
    bmpw::FixtureDir dir;
    const std::string bright = dir.Write("bright.bmp", bmpw::EncodeBmp(4, 3, std::vector<uint32_t>(12, 0xFFFFFF), 24));
    for (const Case& k : cases) {
        std::string path = dir.Write("rle.bmp", k.bytes);
        for (int round = 0; round < 3; round++) {
            DeleteObject(LoadBmp(bright));   // leaves bright pixels in freed memory
            ExpectPixels(LoadBmp(path), 4, 3, k.px, k.what);
        }
    }
}

TEST(BitmapFiles, BackslashesSeparateDirectories) {
    bmpw::FixtureDir dir;
    std::filesystem::create_directories(dir.Path("images"));
    std::vector<uint32_t> px = TestPicture(7);
    dir.Write("images/strip.bmp", bmpw::EncodeBmp(5, 3, px, 24));
    ExpectPixels(LoadBmp(dir.Path("images") + "\\strip.bmp"), 5, 3, px, "backslash path");
}

// Each file gives no bitmap, and the loader's reason, which the report of a
// failed image quotes, says what was wrong with it.
TEST(BitmapFiles, UnreadableFilesGiveNoBitmapAndSayWhy) {
    bmpw::FixtureDir dir;
    std::vector<uint8_t> good = bmpw::EncodeBmp(5, 3, TestPicture(7), 24);
    std::vector<uint8_t> rle = bmpw::EncodeBmp(5, 3, TestPicture(7), 8, {false, true});

    auto withSize = [&](int32_t w, int32_t h) {
        std::vector<uint8_t> b = good;
        bmpw::Set32(b, 18, uint32_t(w));
        bmpw::Set32(b, 22, uint32_t(h));
        return b;
    };
    auto withDepth = [&](int bits, uint32_t compression = 0) {
        std::vector<uint8_t> b = good;
        b[28] = uint8_t(bits);
        bmpw::Set32(b, 30, compression);
        return b;
    };
    auto cut = [](std::vector<uint8_t> b, size_t keep) {
        b.resize(keep);
        return b;
    };
    std::vector<uint8_t> garbage(200, 0x5A);
    garbage[0] = 'B';
    garbage[1] = 'M';
    std::vector<uint8_t> farData = good;
    bmpw::Set32(farData, 10, 5000);
    // A 1 x 1 run-length picture whose stream moves by nothing, over and
    // over, far longer than a picture of one pixel can use.
    bmpv::Bmp idle;
    idle.bits = 8;
    idle.compression = bmpv::BI_RLE8;
    idle.palette = {0xFF0000};
    for (int i = 0; i < 1000; i++) idle.pixels.insert(idle.pixels.end(), {0, 2, 0, 0});

    struct Case { std::vector<uint8_t> bytes; const char* reason; const char* what; };
    const Case cases[] = {
        {{}, "not a BMP file", "empty file"},
        {cut(good, 10), "truncated BMP header", "cut inside the file header"},
        {cut(good, 30), "truncated BMP header", "cut inside the info header"},
        {cut(good, good.size() - 1), "truncated pixel data (47 of 48 bytes)", "last byte of the pixels missing"},
        {cut(rle, rle.size() - 5), "truncated run-length data", "run-length data cut inside the last row"},
        {cut(rle, rle.size() - 12), "truncated run-length data", "run-length data cut rows before the end"},
        {bmpv::Encode(idle), "run-length data longer than the picture can use", "run-length data that never ends"},
        {std::vector<uint8_t>(100, 0), "not a BMP file", "not a bitmap"},
        {garbage, "unsupported BMP header of 1515870810 bytes", "garbage after the signature"},
        {farData, "pixel data offset 5000 lies outside the file", "pixel data offset past the end"},
        {withSize(100000, 100000), "image of 100000 x 100000 pixels is too large", "claims 100000 x 100000"},
        {withSize(100000, -100000), "image of 100000 x 100000 pixels is too large", "claims 100000 x 100000 top-down"},
        {withSize(0, 3), "bad image size 0 x 3", "zero width"},
        {withSize(5, 0), "bad image size 5 x 0", "zero height"},
        {withSize(-5, 3), "bad image size -5 x 3", "negative width"},
        {withSize(5, int32_t(0x80000000)), "image of 5 x 2147483648 pixels is too large", "most negative height"},
        {withDepth(7), "unsupported depth of 7 bits per pixel", "7 bits per pixel"},
        {withDepth(24, 1), "unsupported compression 1 at 24 bits per pixel", "RLE8 at 24 bits"},
        {withDepth(24, 3), "unsupported compression 3 at 24 bits per pixel", "bit fields at 24 bits"},
    };
    for (const Case& k : cases) {
        std::string path = dir.Write("bad.bmp", k.bytes);
        std::string why;
        HBITMAP bm = LoadBmp(path, &why);
        EXPECT_EQ(bm, nullptr) << k.what;
        EXPECT_EQ(why, k.reason) << k.what;
        DeleteObject(bm);
    }

    std::string why;
    EXPECT_EQ(LoadBmp(dir.Path("missing.bmp"), &why), nullptr);
    EXPECT_EQ(why, "no such file");
    EXPECT_EQ(LoadBmp(dir.Path(""), &why), nullptr);
    EXPECT_EQ(why, "is a directory");
    EXPECT_EQ(LoadImageFromFileA(nullptr, IMAGE_BITMAP, 0, 0, &why), nullptr);
    EXPECT_EQ(why, "no file name");

    // A good file after all that loads, and clears the reason.
    HBITMAP bm = LoadBmp(dir.Write("good.bmp", good), &why);
    EXPECT_NE(bm, nullptr);
    EXPECT_EQ(why, "");
    DeleteObject(bm);
}

//
// Indexed bitmaps: a file with a palette is kept a byte a pixel, and must
// read and draw exactly as the same picture read at 24 bits.
//

namespace {

// A picture read from a file, selected into a DC of its own.
class Loaded {
public:
    explicit Loaded(const std::string& path) : bm_(LoadBmp(path)) {
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bm_);
    }
    ~Loaded() {
        SelectObject(dc_, old_);
        DeleteObject(bm_);
        DeleteDC(dc_);
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    operator HDC() const { return dc_; }
    bool ok() const { return bm_ != nullptr; }
    HBITMAP bitmap() const { return bm_; }

private:
    HBITMAP bm_;
    HDC dc_;
    HGDIOBJ old_;
};

// The files that keep indices.  A picture of more colours than one holds
// is written with as many of its colours as fit.
struct IndexedFormat { int bits; bool rle; const char* what; };
const IndexedFormat IndexedFormats[] = {
    {1, false, "1 bit"}, {4, false, "4 bits"}, {8, false, "8 bits"}, {4, true, "RLE4"}, {8, true, "RLE8"},
};

// The same picture written in an indexed format and at 24 bits; the
// palette is `colours` in order, at most as many as the format holds.  With
// `shortPalette` the file declares one colour fewer than its pixels use, so
// the last colour's pixels name an index past the palette: they read black,
// and are black in the 24-bit file.
struct PicturePair {
    std::string indexed, fullColour;
    PicturePair(const bmpw::FixtureDir& dir, const std::string& name, int w, int h, std::vector<uint32_t> colours,
                const IndexedFormat& format, bool shortPalette = false) {
        colours.resize(std::min(colours.size(), size_t(1) << format.bits));
        std::vector<uint32_t> px;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) px.push_back(colours[size_t(x * x + 3 * y + x / 4) % colours.size()]);
        std::vector<uint8_t> file = bmpw::EncodeBmpWithPalette(w, h, px, format.bits, colours, {false, format.rle});
        if (shortPalette) {
            bmpw::Set32(file, 46, uint32_t(colours.size() - 1));   // colours used
            std::replace(px.begin(), px.end(), colours.back(), 0u);
        }
        indexed = dir.Write(name + format.what + ".bmp", file);
        fullColour = dir.Write(name + "24.bmp", bmpw::EncodeBmp(w, h, px, 24));
    }
};

void ExpectSamePixels(HDC a, HDC b, int w, int h, const std::string& what) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ASSERT_EQ(GetPixel(a, x, y), GetPixel(b, x, y)) << what << " at " << x << "," << y;
}

// Red and blue first: the colours must come from the palette, not be black
// and white.  Six colours take the lookup a pixel; two, the two-colour loop.
const std::vector<uint32_t> ImageColours = {0xE01020, 0x2040F0, 0x30C060, 0xF0F0F0, 0x101010, 0x8080FF};
const std::vector<uint32_t> MaskColours = {0xFFFFFF, 0x30C060};

}  // namespace

// Every blit that reads an indexed source, clipped every way, over rows
// wider than a vector register and not a multiple of one, from each format.
TEST(IndexedBitmaps, BlitsGiveWhatTheFullColourPictureGives) {
    bmpw::FixtureDir dir;
    for (const IndexedFormat& format : IndexedFormats) {
        SCOPED_TRACE(format.what);
        const PicturePair image(dir, "image", 37, 5, ImageColours, format, true);
        const PicturePair mask(dir, "mask", 37, 5, MaskColours, format);
        // Clips apart from the image; of one colour at 1 bit, so that a
        // palette of one entry is read too.
        const PicturePair strip(dir, "strip", 29, 4,
                                format.bits == 1 ? std::vector<uint32_t>{0x0F0F0F} : std::vector<uint32_t>{0x0F0F0F, 0xF0F0F0, 0x00FF00},
                                format);
        Loaded image1(image.indexed), image24(image.fullColour), mask1(mask.indexed), mask24(mask.fullColour),
            strip1(strip.indexed), strip24(strip.fullColour);
        ASSERT_TRUE(image1.ok() && image24.ok() && mask1.ok() && mask24.ok() && strip1.ok() && strip24.ok());
        BITMAP info = {};
        GetObjectA(image1.bitmap(), sizeof info, &info);
        EXPECT_EQ(info.bmBitsPixel, 32);   // as every bitmap here says
        EXPECT_EQ(info.bmWidthBytes, 37 * 4);

        struct Rect { int x, y, cx, cy, x1, y1; const char* what; };
        const Rect rects[] = {
            {2, 1, 37, 5, 0, 0, "whole"},
            {0, 0, 3, 2, 5, 1, "narrower than a vector"},
            {-4, 2, 30, 9, 0, 0, "off the destination's left and bottom"},
            {20, -1, 40, 3, 0, 0, "off the destination's top and right"},
            {0, 0, 41, 9, -3, -2, "off the source's left and top"},
            {1, 1, 41, 9, 9, 3, "off the source's right and bottom"},
            {0, 0, 5, 5, 37, 0, "wholly right of the source"},
        };
        // Each blit, given the image, the mask and the strip to read.
        typedef void (*Blit)(HDC, const Rect&, HDC, HDC, HDC);
        struct Op { Blit blit; const char* what; };
        const Op ops[] = {
            {[](HDC d, const Rect& r, HDC i, HDC, HDC) { BitBlt(d, r.x, r.y, r.cx, r.cy, i, r.x1, r.y1, SRCCOPY); }, "SRCCOPY"},
            {[](HDC d, const Rect& r, HDC i, HDC, HDC) { BitBlt(d, r.x, r.y, r.cx, r.cy, i, r.x1, r.y1, SRCAND); }, "SRCAND"},
            {[](HDC d, const Rect& r, HDC i, HDC, HDC) { BitBlt(d, r.x, r.y, r.cx, r.cy, i, r.x1, r.y1, SRCPAINT); }, "SRCPAINT"},
            {[](HDC d, const Rect& r, HDC i, HDC m, HDC) { MaskedBitBlt(d, r.x, r.y, r.cx, r.cy, m, i, r.x1, r.y1); },
             "masked, in one sweep"},
            {[](HDC d, const Rect& r, HDC i, HDC, HDC s) { MaskedBitBlt(d, r.x, r.y, r.cx, r.cy, s, i, r.x1, r.y1); },
             "masked, mask clipped apart"},
            {[](HDC d, const Rect& r, HDC i, HDC m, HDC) { MaskedBitBlt(d, r.x, r.y, r.cx, r.cy, i, m, r.x1, r.y1); },
             "masked, the mask and image swapped"},
        };
        for (const Rect& r : rects)
            for (const Op& op : ops) {
                Canvas fromIndexed(41, 9), fromFullColour(41, 9);
                FillTagged(fromIndexed);
                FillTagged(fromFullColour);
                op.blit(fromIndexed, r, image1, mask1, strip1);
                op.blit(fromFullColour, r, image24, mask24, strip24);
                ExpectSamePixels(fromIndexed, fromFullColour, 41, 9, std::string(op.what) + ", " + r.what);
            }
        ExpectSamePixels(image1, image24, 37, 5, "the image read back");
        ExpectSamePixels(strip1, strip24, 29, 4, "the strip read back");
        // Mixed: an indexed mask over a full-colour image.
        Canvas mixed(41, 9), full(41, 9);
        MaskedBitBlt(mixed, 1, 2, 37, 5, mask1, image24, 0, 0);
        MaskedBitBlt(full, 1, 2, 37, 5, mask24, image24, 0, 0);
        ExpectSamePixels(mixed, full, 41, 9, "indexed mask, full-colour image");
    }
}

// The masked blit through a mask kept as indices gives, pixel for pixel,
// what the two plain passes (AND, then OR) give through the same mask read
// at 24 bits: masks of black and white as the program's own are (also one
// whose palette has white first, and one of 256 entries naming black and
// white among others, as paint programs write them), of two other colours,
// and of three; through an image of 24 bits and the same image kept as
// indices (as the canvas picture is); over widths about the loops' steps of
// 32, and rectangles clipped on every side.  The mask is narrower than the
// image, so that the two are read at different offsets.
TEST(IndexedBitmaps, MaskedBlitGivesWhatTheTwoPassesGive) {
    bmpw::FixtureDir dir;
    const int w = 100, h = 6;
    const uint32_t K = 0x000000, Wh = 0xFFFFFF;
    std::vector<uint32_t> greys;
    for (uint32_t i = 0; i < 256; i++) greys.push_back(i * 0x010101);
    struct Mask { int bits; std::vector<uint32_t> palette; int colours; const char* what; };
    const Mask masks[] = {
        {1, {K, Wh}, 2, "1 bit, black and white"},
        {1, {Wh, K}, 2, "1 bit, white first"},
        {8, greys, 2, "8 bits, black and white of 256 greys"},
        {8, {0x30C060, 0xE01020}, 2, "8 bits, two other colours"},
        {4, {K, 0x808080, Wh}, 3, "4 bits, three colours"},
    };
    std::vector<uint32_t> imageColours, imagePixels;
    for (uint32_t i = 0; i < 40; i++) imageColours.push_back(i * 6 << 16 | (255 - i * 5) << 8 | 0x41);
    for (int y = 0; y < h + 1; y++)
        for (int x = 0; x < w + 20; x++) imagePixels.push_back(imageColours[size_t(x * 7 + y * 3) % 40]);
    Loaded image(dir.Write("image.bmp", bmpw::EncodeBmp(w + 20, h + 1, imagePixels, 24))),
        indexedImage(dir.Write("image8.bmp", bmpw::EncodeBmpWithPalette(w + 20, h + 1, imagePixels, 8, imageColours)));
    ASSERT_TRUE(image.ok() && indexedImage.ok());

    struct Rect { int x, y, cx, cy, x1, y1; };
    std::vector<Rect> rects;
    for (int width : {1, 7, 31, 32, 33, 63, 64, 65, 100}) rects.push_back({3, 1, width, h, 0, 0});
    rects.push_back({-5, 2, 40, h, 3, 0});    // off the destination's left and bottom
    rects.push_back({80, -2, 40, h, 10, 0});  // off its right and top
    rects.push_back({2, 1, 70, 5, 50, 2});    // past the mask's right, not the image's
    rects.push_back({3, 0, 64, h, -3, -1});   // off the sources' left and top
    rects.push_back({4, 2, 40, 4, 7, 1});     // inside both, from below their top row
    for (const Mask& k : masks) {
        SCOPED_TRACE(k.what);
        std::vector<uint32_t> px;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // Black and white (or the first two) where the colours are
                // two, so that the 256-entry palette uses just its ends.
                const int pick = (x * x + 3 * y + x / 4) % k.colours;
                px.push_back(k.colours == 2 && k.palette.size() == 256 ? (pick ? Wh : K) : k.palette[size_t(pick)]);
            }
        Loaded indexed(dir.Write("mask.bmp", bmpw::EncodeBmpWithPalette(w, h, px, k.bits, k.palette))),
            fullColour(dir.Write("mask24.bmp", bmpw::EncodeBmp(w, h, px, 24)));
        ASSERT_TRUE(indexed.ok() && fullColour.ok());
        for (const Rect& r : rects) {
            Canvas twoPass(110, 9);
            FillTagged(twoPass);
            BitBlt(twoPass, r.x, r.y, r.cx, r.cy, fullColour, r.x1, r.y1, SRCAND);
            BitBlt(twoPass, r.x, r.y, r.cx, r.cy, image, r.x1, r.y1, SRCPAINT);
            for (HDC through : {HDC(image), HDC(indexedImage)}) {
                Canvas fused(110, 9);
                FillTagged(fused);
                MaskedBitBlt(fused, r.x, r.y, r.cx, r.cy, indexed, through, r.x1, r.y1);
                ExpectSamePixels(fused, twoPass, 110, 9,
                                 std::string(through == image ? "24-bit" : "indexed") + " image, rectangle at " +
                                     std::to_string(r.x) + "," + std::to_string(r.y) + " of " + std::to_string(r.cx) +
                                     " x " + std::to_string(r.cy) + " from " + std::to_string(r.x1) + "," +
                                     std::to_string(r.y1));
            }
        }
        ExpectSamePixels(indexed, fullColour, w, h, "the mask read back");
    }
}

// Whatever draws on an indexed bitmap, or reads it other than by a blit,
// sees the same pixels as on the full-colour one.
TEST(IndexedBitmaps, DrawingOnItGivesWhatTheFullColourPictureGives) {
    bmpw::FixtureDir dir;
    struct Case { void (*draw)(HDC); const char* what; };
    const Case cases[] = {
        {[](HDC) {}, "nothing"},
        {[](HDC dc) {
             RECT r = {3, -2, 8, 4};
             FillRect(dc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
         }, "FillRect of a part"},
        {[](HDC dc) {
             RECT r = {-1, -1, 30, 30};
             FillRect(dc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
         }, "FillRect of all"},
        {[](HDC dc) {
             Canvas src(4, 4);
             FillTagged(src);
             BitBlt(dc, 16, 2, 4, 4, src, 0, 0, SRCPAINT);
         }, "BitBlt onto it"},
        {[](HDC dc) { BitBlt(dc, 2, 1, 19, 6, dc, 0, 0, SRCCOPY); }, "BitBlt from itself onto itself"},
        {[](HDC dc) { MaskedBitBlt(dc, 1, 0, 19, 6, dc, dc, 0, 1); }, "itself as mask and image onto itself"},
        {[](HDC dc) {
             Canvas src(19, 6);
             FillTagged(src);
             MaskedBitBlt(src, 0, 0, 19, 6, dc, dc, 0, 0);   // read, not drawn on
             BitBlt(dc, 0, 0, 19, 6, src, 0, 0, SRCAND);
         }, "read by a blit, then drawn on"},
    };
    for (const IndexedFormat& format : IndexedFormats) {
        SCOPED_TRACE(format.what);
        const PicturePair picture(dir, "p", 19, 6, ImageColours, format, true);
        for (const Case& k : cases) {
            Loaded indexed(picture.indexed), fullColour(picture.fullColour);
            ASSERT_TRUE(indexed.ok() && fullColour.ok());
            k.draw(indexed);
            k.draw(fullColour);
            ExpectSamePixels(indexed, fullColour, 19, 6, k.what);
        }

        // The PNG writer takes the pixels; they are the same picture.
        Loaded indexed(picture.indexed), fullColour(picture.fullColour);
        std::string a, b;
        ASSERT_EQ(EncodePng(indexed, &a), TRUE);
        ASSERT_EQ(EncodePng(fullColour, &b), TRUE);
        EXPECT_EQ(a, b);
    }
}

//
// Icon and cursor files
//

namespace {

bmpw::IconImage Square(int side, uint32_t argb, int xHot, int yHot) {
    bmpw::IconImage im;
    im.w = im.h = side;
    im.xHot = xHot;
    im.yHot = yHot;
    im.argb.assign(size_t(side) * side, argb);
    im.argb[0] = 0x00000000;   // a transparent corner
    return im;
}

}  // namespace

TEST(IconFiles, CursorTakesItsHotSpotFromTheChosenEntry) {
    bmpw::FixtureDir dir;
    std::string path = dir.Write("move.cur", bmpw::EncodeIcon({Square(16, 0xFF112233, 3, 5),
                                                               Square(32, 0xFF445566, 40, 2)}, true));
    struct Case { int cx, cy; int side, xHot, yHot; const char* what; };
    const Case cases[] = {
        {0, 0, 32, 31, 2, "the largest entry; its hot spot clamped onto the image"},
        {16, 16, 16, 3, 5, "the entry of the size asked for"},
        {20, 20, 16, 3, 5, "the entry nearest the size asked for"},
    };
    for (const Case& k : cases) {
        std::string why;
        HCURSOR cur = static_cast<HCURSOR>(LoadImageFromFileA(path.c_str(), IMAGE_CURSOR, k.cx, k.cy, &why));
        ASSERT_NE(cur, nullptr) << k.what << ": " << why;
        IconShape info = {};
        EXPECT_EQ(GetIconShape(cur, &info), TRUE);
        EXPECT_EQ(info.width, k.side) << k.what;
        EXPECT_EQ(info.height, k.side) << k.what;
        EXPECT_EQ(info.xHotspot, k.xHot) << k.what;
        EXPECT_EQ(info.yHotspot, k.yHot) << k.what;
        EXPECT_EQ(DestroyCursor(cur), TRUE);
    }

    HCURSOR cur = LoadCursorFromFileA(path.c_str());
    IconShape info = {};
    GetIconShape(cur, &info);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.xHotspot, 31);
    DestroyCursor(cur);
}

TEST(IconFiles, IconPointsWithItsCentre) {
    bmpw::FixtureDir dir;
    std::string path = dir.Write("app.ico", bmpw::EncodeIcon({Square(32, 0xFF00FF00, 0, 0)}, false));
    std::string why;
    HICON icon = static_cast<HICON>(LoadImageFromFileA(path.c_str(), IMAGE_ICON, 0, 0, &why));
    ASSERT_NE(icon, nullptr) << why;
    IconShape info = {};
    GetIconShape(icon, &info);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.xHotspot, 16);
    EXPECT_EQ(info.yHotspot, 16);
    EXPECT_EQ(DestroyIcon(icon), TRUE);
    EXPECT_EQ(DestroyIcon(nullptr), FALSE);
    EXPECT_EQ(GetIconShape(nullptr, &info), FALSE);
}

TEST(IconFiles, UnreadableFilesGiveNoCursor) {
    bmpw::FixtureDir dir;
    std::vector<uint8_t> good = bmpw::EncodeIcon({Square(16, 0xFF112233, 3, 5)}, true);
    std::vector<uint8_t> huge = good;
    bmpw::Set32(huge, 22 + 4, 100000);   // the image header's width
    std::vector<uint8_t> farAway = good;
    bmpw::Set32(farAway, 6 + 12, 0x7FFFFFF0);   // the entry's data offset
    struct Case { std::vector<uint8_t> bytes; const char* what; };
    const Case cases[] = {
        {{}, "empty file"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 10), "cut inside the directory"},
        {std::vector<uint8_t>(good.begin(), good.end() - 20), "cut inside the image"},
        {huge, "an image header claiming 100000 pixels across"},
        {farAway, "image data past the end of the file"},
        {std::vector<uint8_t>(64, 0x33), "not an icon"},
    };
    for (const Case& k : cases) {
        std::string path = dir.Write("bad.cur", k.bytes);
        HCURSOR cur = LoadCursorFromFileA(path.c_str());
        EXPECT_EQ(cur, nullptr) << k.what;
        DestroyCursor(cur);
    }
    EXPECT_EQ(LoadCursorFromFileA(dir.Path("missing.cur").c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(dir.Path("").c_str()), nullptr);
}
