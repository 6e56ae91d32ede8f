// The TMX map reader, and the import behind it, on arbitrary bytes.  The
// level is aimed at a folder that cannot exist, so every check and the
// baking run but nothing is written.
#include "files/TiledImport.h"
#include "files/TiledMap.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiledMap map;
    std::string why;
    ReadTmxText(reinterpret_cast<const char*>(data), size, "/nonexistent/map.tmx", "/nonexistent/", map, why);
    ImportMap(InputFile(data, size, ".tmx"), "/dev/null/level.lvl");
    return 0;
}
