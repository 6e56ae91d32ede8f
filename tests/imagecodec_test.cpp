// The PNG and BMP codec: what the encoder writes decodes back to the same
// pixels; the decoder reads every colour type and bit depth, palettes with
// transparency, key colours and Adam7, each checked against pixels worked
// out here from the samples; damaged and oversized files are refused with a
// reason.
#include "platform/codecs/imagecodec.h"
#include "platform/win32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// This is 64 MiB, room for 16,777,216 pixels of four bytes. The "huge" row below expects that
// pixel count in its message, so a change here changes that text too.
constexpr size_t LIMIT = 64u << 20;

// PNG stores numbers with the highest byte first, and the cast to char keeps the low 8 bits of
// each shift: 40000 (0x9C40) goes out as 00 00 9C 40.
void PutBig32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(v >> shift);
}

// The length counts the data alone, while the CRC covers the type and the data, which is why those
// two are joined first. `type` must point at four characters or more. Empty data still makes a
// chunk of 12 bytes, as IEND needs.
void Chunk(std::string& png, const char* type, const std::string& data)
{
    PutBig32(png, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    PutBig32(png, crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
}

std::string Zlib(const std::string& raw)
{
    // `size` goes into compress as the room available and comes back as the length used, so the
    // string is cut to it afterwards. compressBound gives the largest size the result can take.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    out.resize(size);
    return out;
}

// A PNG built sample by sample, every row with filter 0, interlaced or not.
struct PngPicture {
    // The tests fill these fields by position, so their order matters. `channels` has to agree
    // with `colourType`, because the header states only the latter.
    int width, height, depth, colourType, channels;
    bool interlace = false;
    // Returns a raw sample, from 0 to 2^depth - 1. Samples under 16 bits are packed without a
    // mask, so a larger value would spill into its neighbours.
    std::function<unsigned(int x, int y, int channel)> sample;
    std::string beforeData;   // PLTE, tRNS: whole chunks
};

// Lays out the uncompressed rows pass by pass, compresses them as one stream, and puts that stream
// in a single IDAT chunk.
std::string BuildPng(const PngPicture& s)
{
    struct Pass { int x0, y0, dx, dy; };
    // Each pass has its first column and row, then its steps. In a picture 11 wide, the first
    // Adam7 pass takes columns 0 and 8 and the second only column 4. A plain picture is one pass
    // that visits every pixel.
    const std::vector<Pass> passes = s.interlace
        ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
        : std::vector<Pass>{{0, 0, 1, 1}};
    std::string raw;
    for (const Pass& p : passes) {
        for (int y = p.y0; y < s.height; y += p.dy) {
            // A pass without columns has no rows in the stream at all, not even filter bytes. A
            // picture 4 wide has nothing in the second pass, which starts at column 4.
            if (p.x0 >= s.width)
                break;
            raw += '\0';
            // Reset for each row, since a PNG row starts on a byte boundary.
            int bits = 0, acc = 0;
            for (int x = p.x0; x < s.width; x += p.dx)
                for (int c = 0; c < s.channels; c++) {
                    const unsigned v = s.sample(x, y, c);
                    if (s.depth == 16) {
                        raw += char(v >> 8);
                        raw += char(v);
                    } else {
                        // The first sample ends up in the highest bits: at depth 2, the samples 1,
                        // 2, 3, 0 make 0x6C. Depths of 1, 2, 4 and 8 divide 8, so `bits` lands
                        // exactly on 8.
                        acc = acc << s.depth | int(v);
                        bits += s.depth;
                        if (bits == 8) {
                            raw += char(acc);
                            acc = bits = 0;
                        }
                    }
                }
            // A partly filled last byte is moved up to the high bits. Eleven 1-bit pixels fill one
            // byte and leave 3 bits, which are shifted by 5.
            if (bits)
                raw += char(acc << (8 - bits));
        }
    }
    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    PutBig32(ihdr, uint32_t(s.width));
    PutBig32(ihdr, uint32_t(s.height));
    ihdr += char(s.depth);
    ihdr += char(s.colourType);
    // Compression and filter method, both 0. The explicit length keeps the NUL bytes, which would
    // otherwise end the string.
    ihdr += std::string("\0\0", 2);
    ihdr += char(s.interlace ? 1 : 0);
    Chunk(png, "IHDR", ihdr);
    // PLTE and tRNS have to come after IHDR and before the first IDAT.
    png += s.beforeData;
    Chunk(png, "IDAT", Zlib(raw));
    Chunk(png, "IEND", "");
    return png;
}

bool Decode(const std::string& png, RgbaImage& image, std::string& why, size_t limit = LIMIT)
{
    return DecodePng(reinterpret_cast<const unsigned char*>(png.data()), png.size(), image, why, limit);
}

// Maps the full range of a depth onto 0 to 255, to the nearest value: at depth 2, 1 becomes 85 and
// 3 becomes 255.
uint32_t Scale(unsigned v, int depth)
{
    return uint32_t(std::lround(v * 255.0 / ((1u << depth) - 1)));
}

} // namespace

TEST(ImageCodec, EncodedPicturesDecodeToTheSamePixels) {
    // Pictures with runs, gradients and noise.  The rows are compressed in
    // pieces of under 64 KB: a small picture is one piece, 300 x 200 is
    // several, and a row of 23,000 pixels is longer than a piece.  The
    // decoder checks the stream's checksum too.
    const struct { int w, h; } sizes[] = { { 37, 23 }, { 300, 200 }, { 23000, 3 } };
    for (const auto size : sizes) {
        const int w = size.w, h = size.h;
        std::vector<uint32_t> pixels(size_t(w) * h);
        uint32_t seed = 12345;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t noise = y % 3 == 0 || x % 50 < 5 ? seed >> 8
                                     : uint32_t(x * 7) << 16 | uint32_t(y * 11) << 8 | uint32_t(x + y);
                pixels[size_t(y) * w + x] = (y < 10 ? 0xFF000000u : uint32_t(x * 6) << 24) | (noise & 0xFFFFFF);
            }
        for (bool alpha : {false, true}) {
            std::string png, why;
            ASSERT_TRUE(EncodePngPixels(pixels.data(), w, h, alpha, png, why)) << why;
            RgbaImage back;
            ASSERT_TRUE(Decode(png, back, why)) << why << " (" << w << " x " << h << ")";
            ASSERT_EQ(back.width, w);
            ASSERT_EQ(back.height, h);
            for (size_t i = 0; i < pixels.size(); i++)
                ASSERT_EQ(back.pixels[i], alpha ? pixels[i] : pixels[i] | 0xFF000000u)
                    << w << " x " << h << ", alpha " << alpha << ", pixel " << i;
        }
    }
    // The same pixels give the same bytes, and a flat picture compresses to
    // under 1% of its 360,300 filtered bytes.
    std::vector<uint32_t> flat(size_t(400) * 300, 0xFF808080u);
    std::string a, b, why;
    ASSERT_TRUE(EncodePngPixels(flat.data(), 400, 300, false, a, why));
    ASSERT_TRUE(EncodePngPixels(flat.data(), 400, 300, false, b, why));
    EXPECT_EQ(a, b);
    EXPECT_LT(a.size(), 3600u);
}

namespace {

#ifndef _WIN32
// The RGBA bytes ImageMagick decodes a PNG file to: a decoder that is not ours.
std::string DecodedByImageMagick(const std::string& png)
{
    char path[] = "/tmp/imagecodec_test_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "";
    const bool written = write(fd, png.data(), png.size()) == ssize_t(png.size());
    close(fd);
    std::string rgba;
    if (FILE* pipe = written ? popen(("convert png:" + std::string(path) + " -depth 8 rgba:- 2>/dev/null").c_str(), "r") : nullptr) {
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            rgba.append(buffer, n);
        pclose(pipe);
    }
    unlink(path);
    return rgba;
}
#endif

} // namespace

TEST(ImageCodec, FewColoursGoInAPaletteAndOpaquePixelsInRgb) {
    // Colour type and bit depth by the number of colours and whether any
    // pixel is not opaque; odd widths leave a row's last byte part filled
    // at 1, 2 and 4 bits.  The colours lie in bands down the picture and
    // vary along each row, so that the Up filter sees both.
    struct Case { int colours; bool transparent, withAlpha; int colourType, depth; };
    const Case cases[] = {
        { 1, false, false, 3, 1 },  { 2, false, false, 3, 1 },   { 3, false, false, 3, 2 },
        { 16, false, false, 3, 4 }, { 17, false, false, 3, 8 },  { 256, false, false, 3, 8 },
        { 257, false, false, 2, 8 }, { 257, true, false, 2, 8 },  // alpha ignored: RGB
        { 1, true, true, 3, 1 },    { 16, true, true, 3, 4 },    { 256, true, true, 3, 8 },
        { 256, false, true, 3, 8 }, { 257, false, true, 2, 8 },  { 257, true, true, 6, 8 },
    };
    for (const Case& c : cases)
        for (const int w : { 1, 7, 33, 300 }) {
            const int h = 21;
            if (c.colours > w * h)
                continue;
            std::vector<uint32_t> pixels(size_t(w) * h);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const uint32_t n = uint32_t(x / 3 + y * 37) % uint32_t(c.colours);
                    const uint32_t alpha = c.transparent ? (n * 97) & 0xFF : 0xFF;
                    pixels[size_t(y) * w + x] = alpha << 24 | (n * 0x010307u & 0xFFFFFF);
                }
            // Every colour appears once at least, as the case says.
            for (int i = 0; i < c.colours; i++)
                pixels[size_t(i)] = (c.transparent ? uint32_t(i * 97 & 0xFF) << 24 : 0xFF000000u) | (uint32_t(i) * 0x010307u & 0xFFFFFF);
            const std::string label = std::to_string(c.colours) + " colours, " + std::to_string(w) + " wide, " +
                                      (c.transparent ? "some transparent" : "opaque") + ", alpha " +
                                      (c.withAlpha ? "kept" : "ignored");
            std::string png, why;
            ASSERT_TRUE(EncodePngPixels(pixels.data(), w, h, c.withAlpha, png, why)) << why;
            EXPECT_EQ(int(png[24]), c.depth) << label;
            EXPECT_EQ(int(png[25]), c.colourType) << label;
            std::vector<uint32_t> expected = pixels;
            if (!c.withAlpha)
                for (uint32_t& p : expected)
                    p |= 0xFF000000u;
            RgbaImage back;
            ASSERT_TRUE(Decode(png, back, why)) << why << " (" << label << ")";
            ASSERT_EQ(back.pixels, expected) << label;
#ifndef _WIN32
            std::string rgba;
            for (const uint32_t p : expected) {
                const char bytes[4] = { char(p >> 16), char(p >> 8), char(p), char(p >> 24) };
                rgba.append(bytes, 4);
            }
            ASSERT_EQ(DecodedByImageMagick(png), rgba) << label;
#endif
        }
}

TEST(ImageCodec, EncoderRefusesNoPicture) {
    std::string png, why;
    EXPECT_FALSE(EncodePngPixels(nullptr, 0, 0, true, png, why));
    EXPECT_EQ(why, "there is no picture to write");
}

TEST(ImageCodec, DecodesEveryColourTypeAndDepthPlainAndInterlaced) {
    struct Case { int colourType, depth; };
    const Case cases[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
                          {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    // 11 x 9 leaves some Adam7 passes with partial columns and rows.
    const int w = 11, h = 9;
    for (const Case& k : cases)
        for (bool interlace : {false, true}) {
            const int channels = k.colourType == 2 ? 3 : k.colourType == 4 ? 2 : k.colourType == 6 ? 4 : 1;
            const unsigned top = (1u << k.depth) - 1;
            // At depth 8 the palette stops at 200 colours, fewer than the 256 an index can
            // express. The sample function takes its values modulo this count, so no index falls
            // outside.
            const unsigned colours = k.colourType == 3 ? std::min(top + 1, 200u) : 0;
            PngPicture picture{w, h, k.depth, k.colourType, channels, interlace,
                         [&](int x, int y, int c) {
                             const unsigned v = unsigned(x * 37 + y * 101 + c * 53) * 2654435761u >> 7;
                             return k.colourType == 3 ? v % colours : v & top;
                         }, ""};
            std::vector<uint32_t> palette;
            if (k.colourType == 3) {
                std::string plte, trns;
                for (unsigned i = 0; i < colours; i++) {
                    const uint32_t c = (i * 0x9E3779B9u) & 0xFFFFFF;
                    plte += char(c >> 16);
                    plte += char(c >> 8);
                    plte += char(c);
                    // Entries without a tRNS byte are opaque. With 200 colours, entry 99 gets
                    // alpha 126 and entries 100 to 199 get 255.
                    const unsigned alpha = i < colours / 2 ? i * 255 / colours : 255;   // a shorter tRNS
                    if (i < colours / 2)
                        trns += char(alpha);
                    palette.push_back(alpha << 24 | c);
                }
                Chunk(picture.beforeData, "PLTE", plte);
                Chunk(picture.beforeData, "tRNS", trns);
            }
            const std::string png = BuildPng(picture);
            RgbaImage image;
            std::string why;
            ASSERT_TRUE(Decode(png, image, why)) << why << " type " << k.colourType << " depth " << k.depth;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    uint32_t want;
                    // Palette indices bypass this scaling, because they select a colour and are
                    // not an intensity.
                    auto s = [&](int c) { return Scale(picture.sample(x, y, c), k.depth); };
                    switch (k.colourType) {
                    // The multiplication copies the grey level into red, green and blue: 0x55
                    // becomes 0x555555.
                    case 0: want = 0xFF000000u | s(0) * 0x010101u; break;
                    case 2: want = 0xFF000000u | s(0) << 16 | s(1) << 8 | s(2); break;
                    case 3: want = palette[picture.sample(x, y, 0)]; break;
                    case 4: want = s(1) << 24 | s(0) * 0x010101u; break;
                    default: want = s(3) << 24 | s(0) << 16 | s(1) << 8 | s(2); break;
                    }
                    ASSERT_EQ(image.pixels[size_t(y) * w + x], want)
                        << "type " << k.colourType << " depth " << k.depth << " interlaced " << interlace << " at " << x
                        << "," << y;
                }
        }
}

TEST(ImageCodec, KeyColourMakesOnlyThatColourTransparent) {
    // Grey 16-bit key 0x1234 must not catch 0x12FF, which is the same in 8 bits.
    PngPicture grey{2, 1, 16, 0, 1, false, [](int x, int, int) { return x ? 0x12FFu : 0x1234u; }, ""};
    Chunk(grey.beforeData, "tRNS", std::string("\x12\x34", 2));
    PngPicture rgb{3, 1, 8, 2, 3, false, [](int x, int, int c) { return unsigned(x == 1 && c == 2 ? 7 : 0); }, ""};
    // A key has 16 bits per channel even in an 8-bit picture, hence six bytes for three channels.
    Chunk(rgb.beforeData, "tRNS", std::string("\0\0\0\0\0\0", 6));   // black is the key
    RgbaImage image;
    std::string why;
    ASSERT_TRUE(Decode(BuildPng(grey), image, why)) << why;
    EXPECT_EQ(image.pixels[0] >> 24, 0u);
    EXPECT_EQ(image.pixels[1] >> 24, 0xFFu);
    ASSERT_TRUE(Decode(BuildPng(rgb), image, why)) << why;
    EXPECT_EQ(image.pixels[0], 0x00000000u);
    EXPECT_EQ(image.pixels[1], 0xFF000007u);
    EXPECT_EQ(image.pixels[2], 0x00000000u);
}

TEST(ImageCodec, RefusesDamagedAndOversizedFiles) {
    auto grey = [](int w, int h) {
        return BuildPng(PngPicture{w, h, 8, 0, 1, false, [](int x, int y, int) { return unsigned(x ^ y) & 0xFF; }, ""});
    };
    const std::string good = grey(16, 16);
    std::string badCrc = good;
    // The signature and IHDR's length, type and data fill bytes 0 to 28, and its stored CRC bytes
    // 29 to 32. This flip therefore changes the stored CRC and leaves the picture's fields as they
    // were.
    badCrc[30] ^= 1;   // inside IHDR's CRC-covered bytes
    // An IHDR that claims 40000 x 40000 in a tiny file: refused before any allocation.
    std::string huge("\x89PNG\r\n\x1a\n", 8), ihdr;
    PutBig32(ihdr, 40000);
    PutBig32(ihdr, 40000);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);
    Chunk(huge, "IHDR", ihdr);
    // A zip bomb: 16 x 16 declared, megabytes of zeros in the data.
    std::string bomb = good.substr(0, 33);
    // A 16 x 16 grey picture needs only 272 bytes of this, 16 rows of 17. The 33 bytes kept from
    // `good` are the signature and the whole IHDR chunk.
    Chunk(bomb, "IDAT", Zlib(std::string(8u << 20, '\0')));
    Chunk(bomb, "IEND", "");
    // A palette picture whose pixel names colour 5 of a 2-colour palette.
    PngPicture pal{2, 1, 8, 3, 1, false, [](int x, int, int) { return unsigned(x * 5); }, ""};
    Chunk(pal.beforeData, "PLTE", std::string(6, '\x40'));

    struct Case { const char* name; std::string png; const char* why; };
    // The truncated row loses the 12 bytes of IEND and 18 more from IDAT, whose stated length then
    // reaches past the end.
    const Case cases[] = {
        {"not a PNG", "GIF89a....", "it is not a PNG picture"},
        {"truncated", good.substr(0, good.size() - 30), "a chunk runs past the end of the file"},
        {"bad CRC", badCrc, "the chunk \"IHDR\" is damaged (wrong CRC)"},
        {"huge", huge, "the picture is 40000 x 40000 pixels, more than the 16777216 allowed"},
        {"palette index", BuildPng(pal), "a pixel names a colour past the end of its palette"},
    };
    for (const Case& k : cases) {
        RgbaImage image;
        std::string why;
        EXPECT_FALSE(Decode(k.png, image, why)) << k.name;
        EXPECT_EQ(why, k.why) << k.name;
        // A refusal leaves no pixels behind, even for the palette row, whose headers are in order
        // and whose bad index lies in the pixel data.
        EXPECT_TRUE(image.pixels.empty()) << k.name;
    }
    // The bomb is read no further than the declared size needs: it decodes.
    RgbaImage image;
    std::string why;
    EXPECT_TRUE(Decode(bomb, image, why)) << why;
    EXPECT_EQ(image.width, 16);
}

TEST(ImageCodec, Bmp24ReadsBackThroughTheBitmapLoader) {
    // 5 pixels wide: rows padded to 16 bytes; bottom-up rows.
    const int w = 5, h = 3;
    std::vector<uint32_t> pixels(w * h);
    for (int i = 0; i < w * h; i++)
        pixels[i] = 0xAA000000u | uint32_t(i * 17) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 3);
    const std::string bmp = EncodeBmp24(pixels.data(), w, h);
    // The file and info headers take 14 and 40 bytes, followed by three rows of 15 bytes padded to
    // 16.
    ASSERT_EQ(bmp.size(), 54u + 16u * 3u);
    const std::string path = testing::TempDir() + "codec_test.bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    // Closing flushes the buffered bytes, so the loader finds the whole file.
    std::fclose(f);
    HBITMAP loaded = HBITMAP(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(loaded, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, loaded);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t p = pixels[size_t(y) * w + x];
            // The 0xAA alpha given to the encoder plays no part here, as 24-bit pixels hold colour
            // only.
            EXPECT_EQ(GetPixel(dc, x, y), RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p))) << x << "," << y;
        }
    // The bitmap has to leave the device context before it is deleted, since GDI does not delete
    // one that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(loaded);
    std::remove(path.c_str());
}
