// The TMX map reader, and the import behind it, on arbitrary bytes.  The
// map lies in a folder of small real pictures (fuzz_map.h), so that its
// tiles are cut and baked; the import writes nothing.
#include "fuzz_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzMap(data, size, "map.tmx", ReadTmxText);
    return 0;
}
