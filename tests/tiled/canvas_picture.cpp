// canvas_picture -- cuts the canvas area out of a picture, laid over the gray
// the editor's first frame starts from, for comparing tmxrasterizer's picture
// of a map with levelrender's frame.  ImageMagick refuses pictures wider than
// 16,384 pixels, which a map reaching x = 32767 gives.
//
//   canvas_picture IN.png OUT.png X Y WIDTH HEIGHT
#include "platform/codecs/imagecodec.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: canvas_picture IN.png OUT.png X Y WIDTH HEIGHT\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RgbaImage image;
    std::string why;
    if (!DecodePng(reinterpret_cast<const unsigned char*>(png.data()), png.size(), image, why, size_t(4) << 30)) {
        std::fprintf(stderr, "canvas_picture: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    const int left = std::atoi(argv[3]), top = std::atoi(argv[4]), width = std::atoi(argv[5]),
              height = std::atoi(argv[6]);
    const uint32_t gray = 0x80;
    std::vector<uint32_t> out(size_t(width) * size_t(height), 0xFF000000u | gray * 0x010101u);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const int sx = left + x, sy = top + y;
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height)
                continue;
            const uint32_t p = image.pixels[size_t(sy) * size_t(image.width) + size_t(sx)];
            const uint32_t a = p >> 24;
            uint32_t blended = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t c = (p >> shift) & 0xFF;
                blended |= ((c * a + gray * (255 - a) + 127) / 255) << shift;
            }
            out[size_t(y) * size_t(width) + size_t(x)] = blended;
        }
    std::string encoded;
    if (!EncodePngPixels(out.data(), width, height, false, encoded, why)) {
        std::fprintf(stderr, "canvas_picture: %s\n", why.c_str());
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary) << encoded;
    return 0;
}
