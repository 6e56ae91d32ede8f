// output.cpp -- make_art's file writers.
#include "tools/art/output.h"

#include "tools/art/bmp_encode.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace art {

namespace {

// Set on the first write that fails and not cleared again, so make_art goes on to the remaining
// files and still ends with exit status 1.
bool failed = false;

}  // namespace

void writeFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::filesystem::path p(path);
    std::error_code ec;
    // A bare file name has no parent folder and skips this step. The error code keeps
    // create_directories from throwing; if the folder could not be made, the open below fails and
    // reports it.
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A stream that did not open skips the write and lands here too, so both cases give the same
    // message.
    if (!out) {
        std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
        failed = true;
    }
}

void writeText(const std::string& path, const std::string& text)
{
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool writeFailed()
{
    return failed;
}

Strip split(const Picture& p)
{
    Strip s;
    s.w = p.w;
    s.h = p.h;
    for (const Rgba& c : p.px) {
        // The same threshold as Picture::opaque. Colour (200, 16, 8) at alpha 128 gives image
        // 0xC81008 and mask 0; at alpha 127 it gives image 0 and mask 0xFFFFFF. Both zeros matter:
        // ANDing a white mask and ORing black leaves the background as it was.
        bool shown = c.a >= 128;
        s.image.push_back(shown ? (uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b) : 0u);
        s.mask.push_back(shown ? 0u : 0xFFFFFFu);
    }
    return s;
}

namespace {

// Whether the pixels have at most 256 colours, so a palette of 8 bits holds them.
bool fitsPalette(const std::vector<uint32_t>& px)
{
    // The scan stops at the 257th distinct colour; exactly 256 still fit. The black that split
    // puts under transparent pixels counts as one of them.
    std::set<uint32_t> colours;
    for (uint32_t p : px)
        if (colours.insert(p).second && colours.size() > 256)
            return false;
    return true;
}

}  // namespace

void writeStrip(const std::string& root, const std::string& image, const std::string& mask, const Strip& s)
{
    // A picture of few colours is stored at 8 bits: the editor then keeps
    // it at a byte a pixel rather than four.
    writeFile(root + "/" + image, bmpw::EncodeBmp(s.w, s.h, s.image, fitsPalette(s.image) ? 8 : 24));
    // The mask's palette is fixed, black then white, whatever colours it holds.
    writeFile(root + "/" + mask, bmpw::EncodeBmpWithPalette(s.w, s.h, s.mask, 1, {0x000000, 0xFFFFFF}));
}

std::vector<uint8_t> iconFile(const std::vector<IconPicture>& images, bool cursor)
{
    std::vector<bmpw::IconImage> encoded;
    // Unlike split, this keeps partial alpha, so a cursor's shadow of black at alpha 80 is stored
    // as 0x50000000.
    for (const IconPicture& im : images) {
        bmpw::IconImage e;
        e.w = im.pic.w;
        e.h = im.pic.h;
        e.xHot = im.hotX;
        e.yHot = im.hotY;
        for (const Rgba& c : im.pic.px)   // a fully transparent pixel is stored as 0
            e.argb.push_back(c.a == 0 ? 0u : uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        encoded.push_back(e);
    }
    return bmpw::EncodeIcon(encoded, cursor);
}

namespace {

uint32_t crc32(const uint8_t* data, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        // The CRC runs low bit first. Subtracting the low bit from zero gives a mask of all ones
        // or all zeros, so the polynomial is XORed in only when the bit shifted out was 1.
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void be32(std::vector<uint8_t>& b, uint32_t v)
{
    // Highest byte first, as PNG and the zlib checksum require: 32 becomes 00 00 00 20.
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    // The length counts the data alone, while the CRC covers the four type letters and the data,
    // hence the joined copy. An empty chunk such as IEND still gets a length of 0 and a CRC.
    be32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    be32(out, crc32(typed.data(), typed.size()));
}

// A zlib stream of uncompressed ("stored") deflate blocks, which every
// reader accepts.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw)
{
    // The zlib header; read as one big-endian number it is 30721 = 31 x 991, and zlib requires a
    // multiple of 31.
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block's length has 16 bits, so 65535 bytes is its limit. A 256 x 256 picture has
    // 256 x 1025 = 262400 raw bytes and takes five blocks, the last of 260. The test for at == 0
    // lets empty input still produce one final, empty block.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        // The length and then its complement, each low byte first: 4128 (0x1020) is written as 20
        // 10 DF EF.
        z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        if (last)
            break;
    }
    uint32_t a = 1, b = 0;   // Adler-32 of the raw bytes
    for (uint8_t v : raw) {
        // Reducing at every step keeps both sums below 65521, so they fit the two 16-bit halves of
        // the result.
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    return z;
}

}  // namespace

std::vector<uint8_t> pngFile(const Picture& p)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < p.h; ++y) {
        // Each row is therefore 1 + 4 x width bytes long.
        raw.push_back(0);   // no filter
        for (int x = 0; x < p.w; ++x) {
            Rgba c = p.get(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    be32(header, static_cast<uint32_t>(p.w));
    be32(header, static_cast<uint32_t>(p.h));
    header.insert(header.end(), {8, 6, 0, 0, 0});   // 8-bit RGBA
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", storedZlib(raw));
    chunk(out, "IEND", {});
    return out;
}

}  // namespace art
