// The picture compressor on arbitrary bytes: zlib's inflate must give them
// back.  The input is also laid out again, repeated with small changes, so
// that a short input reaches past the 64 KB window and the 32 KB distance
// limit: its first byte says how many copies (up to 32) and its second how
// large the pieces handed to the compressor are.
#include "platform/codecs/deflate.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t copies = 1 + data[0] % 32;
    const size_t piece = 1 + size_t(data[1]) * 509;
    std::string input;
    for (size_t c = 0; c < copies; c++) {
        input.append(reinterpret_cast<const char*>(data + 2), size - 2);
        if (!input.empty())
            input[input.size() - 1 - c % input.size()] ^= char(c);
    }

    std::string stream;
    DeflateWriter deflater(stream);
    for (size_t at = 0; at < input.size(); at += piece)
        deflater.Write(reinterpret_cast<const unsigned char*>(input.data()) + at, std::min(piece, input.size() - at));
    deflater.Finish();

    std::string back(input.size() + 1, '\0');
    uLongf backSize = uLongf(back.size());
    if (uncompress(reinterpret_cast<Bytef*>(&back[0]), &backSize, reinterpret_cast<const Bytef*>(stream.data()),
                   uLong(stream.size())) != Z_OK
        || backSize != input.size() || back.compare(0, backSize, input) != 0)
        std::abort();
    return 0;
}
