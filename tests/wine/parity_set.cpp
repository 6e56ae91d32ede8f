// parity_set.cpp -- writes the levels on which the Windows levelrender (under
// Wine) and the Linux one must draw the same pixels.  Each case is a level
// and a tile set over one image strip and its mask; together they take
// every path of the masked blit: image depths 1, 4, 8, 16, 24 and 32 bits
// (and run-length coded ones), odd frame sizes, frames before, past and
// straddling the end of the strip, negative positions, blocks over the
// edges of the back buffer, a mask missing, a mask of another depth or
// smaller than its image.
//
//     parity_set FOLDER     writes FOLDER/<case>.lvl, .til and the images,
//                           and prints one case name per line
#include "support/bmp_writer.h"

#include <cstdio>
#include <string>
#include <vector>

using bmpw::BmpOptions;
using bmpw::EncodeBmp;
using bmpw::WriteBytes;

namespace {

constexpr int FrameW = 13;   // odd on purpose: rows are padded differently
constexpr int FrameH = 11;
constexpr int Frames = 3;
constexpr int StripW = FrameW * Frames;

// A strip whose colours fit `colours` entries: bands and a diagonal, so a
// misplaced frame, a flipped row or a shifted column all show.
std::vector<uint32_t> Strip(int colours)
{
    static const uint32_t Rich[] = {
        0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080, 0xC0C0C0,
        0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080, 0xFFFFFF, 0x000000,
    };
    std::vector<uint32_t> px(size_t(StripW) * FrameH);
    for (int y = 0; y < FrameH; y++)
        for (int x = 0; x < StripW; x++) {
            uint32_t c;
            if (colours == 2)
                c = ((x + y) % 3 == 0 || x % FrameW == 0) ? 0xFFFFFF : 0x000000;
            else if (colours > 0)
                c = Rich[(x / 3 + y + x / FrameW * 5) % colours];
            else   // many colours; 16-bit keeps 5 bits of each, so stay on that grid
                c = uint32_t(((x * 37) & 0xF8) << 16 | ((y * 53 + x) & 0xF8) << 8 | ((x * y * 7) & 0xF8));
            px[size_t(y) * StripW + x] = c;
        }
    return px;
}

// The mask: black where a frame is opaque, white where it is see-through.
std::vector<uint32_t> Mask(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int fx = x % FrameW;
            const bool hole = (fx > 3 && fx < 9 && y > 2 && y < 8) || fx == 12 || y == 0;
            px[size_t(y) * w + x] = hole ? 0xFFFFFF : 0x000000;
        }
    return px;
}

// The strip's image wherever the mask is white, black.
std::vector<uint32_t> Cut(std::vector<uint32_t> px, const std::vector<uint32_t>& mask, int maskW, int maskH)
{
    for (int y = 0; y < FrameH; y++)
        for (int x = 0; x < StripW; x++)
            if (x < maskW && y < maskH && mask[size_t(y) * maskW + x] == 0xFFFFFF)
                px[size_t(y) * StripW + x] = 0;
    return px;
}

struct Case {
    const char* name;
    int bits;               // of the image strip
    BmpOptions options;
    int maskBits;           // 0: the level names no mask
    int maskW, maskH;       // the mask's size (smaller than the strip in one case)
};

// Blocks: "x y frame PowerUpType width height".
const char* const Blocks[] = {
    "120 40 1 0 13 11",      // inside the canvas, each frame
    "140 40 2 0 13 11",
    "160 40 3 0 13 11",
    "180 40 4 0 13 11",      // wholly past the end of the strip
    "200 40 0 0 13 11",      // frame 0: before the strip
    "220 40 -1 0 13 11",
    "240 40 2 0 20 11",      // wider than a frame: runs into the next one
    "270 40 3 0 20 15",      // straddles the end of the strip, taller than it
    "300 40 1 0 7 5",        // smaller than a frame
    "320 40 2 0 0 11",       // empty
    "340 40 2 0 -13 11",     // negative sizes draw nothing
    "360 40 2 0 13 -11",
    "-5 -7 1 0 13 11",       // over the top-left corner of the back buffer
    "-20 300 2 0 13 11",     // left of it
    "790 300 3 0 13 11",     // over the right edge
    "400 595 1 0 13 11",     // over the bottom edge
    "-32768 -32768 1 0 13 11",   // far outside
    "32767 32767 1 0 13 11",
    "130 60 1 0 13 11",      // overlapping blocks: AND and OR over each other
    "136 64 2 0 13 11",
    "142 68 3 0 13 11",
};

const Case Cases[] = {
    { "bits1", 1, {}, 1, StripW, FrameH },
    { "bits4", 4, {}, 1, StripW, FrameH },
    { "bits8", 8, {}, 1, StripW, FrameH },
    { "bits16", 16, {}, 1, StripW, FrameH },
    { "bits24", 24, {}, 1, StripW, FrameH },
    { "bits32", 32, {}, 1, StripW, FrameH },
    { "rle8", 8, { false, true }, 1, StripW, FrameH },
    { "rle4", 4, { false, true }, 1, StripW, FrameH },
    { "topdown8", 8, { true, false }, 1, StripW, FrameH },
    { "topdown24", 24, { true, false }, 1, StripW, FrameH },
    { "mask8", 24, {}, 8, StripW, FrameH },
    { "mask24", 8, {}, 24, StripW, FrameH },
    { "nomask", 24, {}, 0, StripW, FrameH },
    { "smallmask", 24, {}, 1, StripW - FrameW - 4, FrameH - 3 },
};

int ColoursFor(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 16 : 0; }

bool WriteText(const std::string& path, const std::string& text)
{
    return WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: parity_set FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (const Case& c : Cases) {
        const std::string name = c.name;
        const std::vector<uint32_t> mask = Mask(c.maskW, c.maskH);
        const std::vector<uint32_t> strip = Cut(Strip(ColoursFor(c.bits)), mask, c.maskW, c.maskH);
        ok &= WriteBytes(dir + "/" + name + ".bmp", EncodeBmp(StripW, FrameH, strip, c.bits, c.options));
        std::string maskName;
        if (c.maskBits) {
            maskName = dir + "/" + name + "_mask.bmp";
            ok &= WriteBytes(maskName, EncodeBmp(c.maskW, c.maskH, mask, c.maskBits));
        }
        // Names relative to the folder the renderers run in.
        const std::string image = "set/" + name + ".bmp";
        const std::string maskRef = c.maskBits ? "set/" + name + "_mask.bmp" : "";

        std::string level = image + " " + maskRef + "\r\n";
        for (const char* block : Blocks)
            level += std::string(block) + "\r\n";
        ok &= WriteText(dir + "/" + name + ".lvl", level);
        // A palette of five entries down the right, frames 1, 2, 3, 4 and 5.
        if (c.maskBits)
            ok &= WriteText(dir + "/" + name + ".til",
                            image + " " + maskRef + " blocks 4 624 24 " + std::to_string(FrameW) + " " +
                                std::to_string(FrameH) + " 1\n");
        std::printf("%s\n", c.name);
    }
    return ok ? 0 : 1;
}
