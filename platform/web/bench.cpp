// bench.cpp -- one frame's composition timed inside the page, for the
// benchmark of the web build (bench/web_bench.mjs), which sets it against
// the native build's (bench/frame_bench.cpp): the same level of 32 x 32
// blocks (bench_levels.h), the same pictures (the demo tile set and
// images/*.bmp), the same Game_Main.  Nothing in the page calls it; it is
// harmless in use.
#include "bench/bench_levels.h"
#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "model/Main.h"

#include <emscripten.h>

#include <algorithm>

// Composes `frames` frames with `blocks` blocks in place of the level, in
// runs of ten, and returns the milliseconds of one frame in the fastest run
// (the clock of a page counts in steps of 0.1 ms or so, too coarse for one
// frame).  The level is put back afterwards; the demo tile set, read for
// the first run as the native benchmark reads it, stays (its palette shows).
extern "C" EMSCRIPTEN_KEEPALIVE double le_compose_bench(int blocks, int frames)
{
    static const bool tileSetRead = LoadTileFile("examples/demo.til").Ok();
    if (!tileSetRead || blocks < 0 || frames < 1)
        return -1;

    std::vector<Sprite> level = bench_levels::CanvasBlocks(blocks);
    level.swap(Tile2);
    const int run = 10;
    double best = 1e30;
    for (int done = 0; done < frames; done += run) {
        const double start = emscripten_get_now();
        // No window: the frame is composed and nothing asks to show it.
        for (int i = 0; i < run; i++)
            Game_Main(nullptr);
        best = std::min(best, (emscripten_get_now() - start) / run);
    }
    level.swap(Tile2);
    return best;
}
