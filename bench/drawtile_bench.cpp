// DrawTile: 10,000 tiles of 32 x 32 onto a back buffer of the editor's
// client size, beside the memcpy bound of the same pixels (memcpy_bound.h).
// The second benchmark makes the same draws as two separate blits (AND,
// then OR), to show what the one-sweep masked copy saves.
//
// The tiles come from the demo tile set, read from its BMP files as the
// editor reads them: a 24-bit strip and a 1-bit mask, which is kept as
// indices and so takes the blit's indexed path.  Each benchmark also runs
// with the same strip and mask drawn into 32-bit pictures, the blit's other
// path.  The label names the path and the vector unit the blit's loops run
// on, which the loader picks for the machine.
//
// The AVX2 path on a machine with AVX-512 too: build with
// -DLEVELEDIT_BLIT_AT_MOST_AVX2=ON, and run the benchmark with the
// environment variable
//   GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD
// so that memcpy leaves AVX-512 as well, as on a machine without it.
#include "drawing/bitmapobject.h"
#include "model/Main.h"

#include "memcpy_bound.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace {

const int Tiles = 10000;
const int Side = 32;

enum class Path { IndexedMask, ThirtyTwoBit };

// The same picture as `from`, as a 32-bit one.
void CopyAs32Bit(BitMapObject& to, const BitMapObject& from)
{
    to.Create(nullptr, from.GetWidth(), from.GetHeight());
    BitBlt(to, 0, 0, from.GetWidth(), from.GetHeight(), from, 0, 0, SRCCOPY);
}

// The demo strip and its mask, as read from their files or as 32-bit
// pictures; false when the files cannot be read.
bool LoadStrips(Path path, BitMapObject& bmoM, BitMapObject& bmoI)
{
    if (!bmoM.Load(nullptr, "examples/demo_tiles_mask.bmp") || !bmoI.Load(nullptr, "examples/demo_tiles.bmp"))
        return false;
    if (path == Path::ThirtyTwoBit) {
        BitMapObject mask, image;
        CopyAs32Bit(mask, bmoM);
        CopyAs32Bit(image, bmoI);
        bmoM.Swap(mask);
        bmoI.Swap(image);
    }
    return true;
}

std::string PathName(Path path)
{
    return path == Path::IndexedMask ? "indexed mask" : "32-bit";
}

// Where tile i goes: spread over the whole buffer, every tile inside it,
// at every alignment.  A level's blocks lie inside the canvas (455 x 255:
// some 460 KB of the back buffer, about what a second-level cache holds,
// 512 KB here), so this is the harder case: the whole back buffer is the
// working set, as for the bound.  The frame benchmark draws blocks where a
// level has them.
short TileX(int i) { return short((i * 97) % (BackBufferWidth - Side)); }
short TileY(int i) { return short((i * 61) % (BackBufferHeight - Side)); }

template <typename Draw>
void RunTiles(benchmark::State& state, Path path, Draw draw)
{
    BitMapObject bmoM, bmoI;
    if (!LoadStrips(path, bmoM, bmoI)) {
        state.SkipWithError("run from the repository root: the demo tile set did not load");
        return;
    }
    const int frames = bmoI.GetWidth() / Side;
    bmoMap.Create(nullptr, BackBufferWidth, BackBufferHeight);

    // The fastest pass and the fastest run of the bound, timed in turn: on
    // a busy machine a pass the scheduler interrupted says nothing of the
    // blit, and a slow spell slows both alike.  The bound stays out of the
    // time the benchmark reports.
    const size_t pixels = size_t(Tiles) * Side * Side;
    double perPass = 1e30, bound = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Tiles; i++)
            draw(TileX(i), TileY(i), short(1 + i % frames), bmoM, bmoI);
        benchmark::ClobberMemory();
        perPass = std::min(perPass,
                           std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        bound = std::min(bound, WarmMemcpyNanoseconds(pixels * 4));
        state.ResumeTiming();
    }

    state.counters["ns_per_pixel"] = perPass / double(pixels);
    state.counters["ratio_to_memcpy"] = perPass / bound;
    state.counters["ratio_to_old_main_memory_bound"] = perPass / MainMemoryMemcpyNanoseconds(pixels * 4);
    state.SetLabel(PathName(path) + ", blit loops: " + BlitVectorUnit());
    bmoMap.Destroy();
}

void BM_DrawTile(benchmark::State& state, Path path)
{
    RunTiles(state, path, [](short x, short y, short tile, BitMapObject& bmoM, BitMapObject& bmoI) {
        DrawTile(x, y, tile, Side, Side, bmoM, bmoI);
    });
}
BENCHMARK_CAPTURE(BM_DrawTile, indexed_mask, Path::IndexedMask)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawTile, 32bit, Path::ThirtyTwoBit)->Unit(benchmark::kMicrosecond);

void BM_DrawTileTwoBlits(benchmark::State& state, Path path)
{
    RunTiles(state, path, [](short x, short y, short tile, BitMapObject& bmoM, BitMapObject& bmoI) {
        int sourceX = (tile - 1) * Side;
        BitBlt(bmoMap, x, y, Side, Side, bmoM, sourceX, 0, SRCAND);
        BitBlt(bmoMap, x, y, Side, Side, bmoI, sourceX, 0, SRCPAINT);
    });
}
BENCHMARK_CAPTURE(BM_DrawTileTwoBlits, indexed_mask, Path::IndexedMask)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawTileTwoBlits, 32bit, Path::ThirtyTwoBit)->Unit(benchmark::kMicrosecond);

}  // namespace
