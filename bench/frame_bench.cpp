// One frame of the editor: Game_Main with 0, 1,000 and 10,000 placed
// 32 x 32 blocks, beside the memcpy bound of the pixels it draws
// (memcpy_bound.h).
//
// The pictures are the editor's own, read by Game_Init and LoadTileFile
// from their BMP files (the demo tile set and images/*.bmp): their masks
// are 1-bit, kept as indices, so the frame takes the blit's indexed path.
// The same frame also runs with every picture it draws drawn into a 32-bit
// one, the blit's other path.  The label names the path and the vector unit.
#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "model/Main.h"
#include "shell/WinMain.h"

#include "bench_levels.h"
#include "memcpy_bound.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

enum class Path { IndexedMask, ThirtyTwoBit };

HWND EditorWindow()
{
    static HWND hWnd = [] {
        UseOffscreenWindows();
        HWND w = CreateMainWindow(GetModuleHandleA(nullptr), false);
        Game_Init(w);
        LoadTileFile("examples/demo.til");
        return w;
    }();
    return hWnd;
}

// The pictures a frame draws, each beside its 32-bit copy; swapping each
// pair lends the copies to the editor's surfaces, and swapping again takes
// them back.
class ThirtyTwoBitPictures {
public:
    ThirtyTwoBitPictures()
    {
        BitMapObject* drawn[Count] = { &bmoArea, &bmoAreaMask, &bmoBlock, &bmoMask, &bmoEdit, &bmoEditMask };
        for (int i = 0; i < Count; i++) {
            surfaces[i] = drawn[i];
            copies[i].Create(nullptr, drawn[i]->GetWidth(), drawn[i]->GetHeight());
            BitBlt(copies[i], 0, 0, drawn[i]->GetWidth(), drawn[i]->GetHeight(), *drawn[i], 0, 0, SRCCOPY);
        }
    }
    void Swap()
    {
        for (int i = 0; i < Count; i++)
            surfaces[i]->Swap(copies[i]);
    }

private:
    static const int Count = 6;
    BitMapObject* surfaces[Count];
    BitMapObject copies[Count];
};

void BM_ComposeFrame(benchmark::State& state, Path path)
{
    HWND hWnd = EditorWindow();
    if (!hWnd || !HDC(bmoBlock)) {
        state.SkipWithError("run from the repository root: the assets did not load");
        return;
    }
    const int blocks = int(state.range(0));
    Tile2 = bench_levels::CanvasBlocks(blocks);
    ThirtyTwoBitPictures pictures;
    if (path == Path::ThirtyTwoBit)
        pictures.Swap();

    // The canvas, the blocks, the two buttons and the palette.
    const size_t pixels = size_t(455) * 255 + size_t(blocks) * 32 * 32 + 2 * 51 * 30 + TilePick2.size() * 32 * 32;
    // The fastest frame and the fastest run of the bound, timed in turn, as
    // in the DrawTile benchmark.
    double perFrame = 1e30, bound = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Game_Main(hWnd);
        perFrame = std::min(perFrame,
                            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        bound = std::min(bound, WarmMemcpyNanoseconds(pixels * 4));
        state.ResumeTiming();
    }

    if (path == Path::ThirtyTwoBit)
        pictures.Swap();
    state.counters["us_per_frame"] = perFrame / 1000.0;
    state.counters["ratio_to_memcpy"] = perFrame / bound;
    state.counters["ratio_to_old_main_memory_bound"] = perFrame / MainMemoryMemcpyNanoseconds(pixels * 4);
    state.SetLabel(std::string(path == Path::IndexedMask ? "indexed mask" : "32-bit") + ", blit loops: " +
                   BlitVectorUnit());
    Tile2.clear();
}

}  // namespace

BENCHMARK_CAPTURE(BM_ComposeFrame, indexed_mask, Path::IndexedMask)
    ->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComposeFrame, 32bit, Path::ThirtyTwoBit)
    ->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
