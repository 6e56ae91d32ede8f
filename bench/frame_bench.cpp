// One frame of the editor: Game_Main with 0, 1,000 and 10,000 placed
// 32 x 32 blocks, beside the memcpy bound of the pixels it draws.
#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "model/Main.h"
#include "shell/WinMain.h"

#include "memcpy_bound.h"

#include <chrono>
#include <cstdlib>

static HWND EditorWindow()
{
    // Runs on the first call only, so later block counts reuse the same window and tile set.
    // Offscreen mode is chosen before the window is created.
    static HWND hWnd = [] {
        UseOffscreenWindows();
        HWND w = CreateMainWindow(GetModuleHandleA(nullptr), false);
        Game_Init(w);
        LoadTileFile("examples/demo.til");
        return w;
    }();
    return hWnd;
}

static void BM_ComposeFrame(benchmark::State& state)
{
    HWND hWnd = EditorWindow();
    if (!hWnd || !HDC(bmoBlock)) {
        state.SkipWithError("run from the repository root: the assets did not load");
        return;
    }
    const int blocks = int(state.range(0));
    Tile2.clear();
    Sprite block = {};
    block.width = block.height = 32;
    for (int i = 0; i < blocks; i++) {
        // Thirteen columns by seven rows, then the grid starts over: block 14 lands at (136, 65),
        // block 91 back at (104, 33). Larger counts therefore stack blocks on top of each other.
        block.x = Low16(104 + (i * 32) % 416);
        block.y = Low16(33 + ((i / 13) * 32) % 224);
        block.type = Low16(1 + i % 12);
        Tile2.push_back(block);
    }

    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        Game_Main(hWnd);
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();

    // The canvas, the blocks, the two buttons and the palette.
    size_t pixels = size_t(455) * 255 + size_t(blocks) * 32 * 32 + 2 * 51 * 30 + TilePick2.size() * 32 * 32;
    double perFrame = ns / double(state.iterations());
    state.counters["us_per_frame"] = perFrame / 1000.0;
    // Four bytes a pixel, with stacked blocks counted in full. The first call runs its own timed
    // copies, so it has to come after the frame clock is read.
    state.counters["ratio_to_memcpy"] = perFrame / MemcpyNanoseconds(pixels * 4);
    Tile2.clear();
}
BENCHMARK(BM_ComposeFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
