// The level reader on arbitrary bytes.
#include "files/File_Manager.h"
#include "model/Main.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadLvlFile(InputFile(data, size, ".lvl"));
    Tile2.clear();
    Tile = Sprite{};
    return 0;
}
