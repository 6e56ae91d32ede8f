// The tile-set reader on arbitrary bytes.
#include "files/File_Manager.h"
#include "model/Main.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadTileFile(InputFile(data, size, ".til"));
    TilePick2.clear();
    TilePick = Sprite{};
    return 0;
}
