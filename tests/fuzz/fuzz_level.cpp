// The level reader on arbitrary bytes, checked against a plain reading of
// the records by the format's rules: the reader's fast path (whole records
// from the buffered bytes) must agree with it to the last field.
#include "files/File_Manager.h"
#include "model/Main.h"

#include "fuzz_input.h"

#include <cstdlib>
#include <vector>

namespace {

bool IsSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= 4u; }

// Reads one number of -32768 ... 32767 at `p`, as the format says.
bool Number(const char*& p, const char* end, short& value)
{
    while (p != end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    long magnitude = 0;
    const char* digits = p;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
        if ((magnitude = magnitude * 10 + (*p - '0')) > 32768)
            return false;
    if (p == digits || magnitude > 32767 + negative)
        return false;
    value = static_cast<short>(negative ? -magnitude : magnitude);
    return true;
}

short Sprite::*const Fields[6] = { &Sprite::x, &Sprite::y, &Sprite::type, &Sprite::PowerUpType, &Sprite::width, &Sprite::height };

bool SameFields(const Sprite& a, const Sprite& b)
{
    for (short Sprite::*field : Fields)
        if (a.*field != b.*field)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ReadResult result = LoadLvlFile(InputFile(data, size, ".lvl"));

    // The records start after the header line, which ends at CR LF, LF or a
    // lone CR: the header's words never hold one and stop at it.  A rejected
    // header reads no records at all.
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (p != end && *p != '\r' && *p != '\n')
        ++p;
    if (p != end && *p++ == '\r' && p != end && *p == '\n')
        ++p;
    if (result.Ok()) {
        std::vector<Sprite> expected;
        Sprite tile = {};
        for (;;) {
            int i = 0;
            for (short value = 0; i < 6 && Number(p, end, value); ++i)
                tile.*Fields[i] = value;
            if (i < 6)
                break;
            expected.push_back(tile);
        }
        if (expected.size() != Tile2.size())
            std::abort();
        for (size_t i = 0; i < expected.size(); ++i)
            if (!SameFields(expected[i], Tile2[i]))
                std::abort();
        if (!SameFields(tile, Tile))
            std::abort();
    }

    Tile2.clear();
    Tile = Sprite{};
    return 0;
}
