// The PNG reader on arbitrary bytes, with the limit a tileset image has.
// Every pixel it hands back is touched, so that a short buffer shows.
#include "platform/codecs/imagecodec.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RgbaImage image;
    std::string why;
    if (!DecodePng(data, size, image, why, 64u << 20))
        return 0;
    uint32_t sum = 0;
    for (uint32_t pixel : image.pixels)
        sum += pixel;
    volatile uint32_t kept = sum;
    (void)kept;
    if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        __builtin_trap();
    return 0;
}
