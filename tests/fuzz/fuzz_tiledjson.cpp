// The JSON map reader, and the import behind it, on arbitrary bytes.  The
// level is aimed at a folder that cannot exist, so every check and the
// baking run but nothing is written.
#include "files/TiledImport.h"
#include "files/TiledMap.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiledMap map;
    std::string why;
    ReadJsonText(reinterpret_cast<const char*>(data), size, "/nonexistent/map.json", "/nonexistent/", map, why);
    ImportMap(InputFile(data, size, ".json"), "/dev/null/level.lvl");
    return 0;
}
