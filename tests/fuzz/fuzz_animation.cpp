// The animation reader on arbitrary bytes, then a few steps of the preview.
#include "drawing/AnimPlay.h"
#include "files/Animation.h"
#include "model/Main.h"
#include "platform/testing.h"

#include "fuzz_input.h"

static void NoPause(DWORD) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetSleepHook(NoPause);   // a file's pause must not stall the fuzzer
    LoadAnim(InputFile(data, size, ".anm"));
    for (int i = 0; i < 4; i++)
        AnimPlay();
    Animation2.clear();
    Animation = Sprite{};
    loop = 0;
    repeat = false;
    return 0;
}
