// DrawTile: 10,000 tiles of 32 x 32 onto an 800 x 600 back buffer, beside
// the memcpy bound of the same pixels.  The label names the vector unit the
// blit's loops run on, which the loader picks for the machine.  The second
// benchmark makes the same draws as two separate blits (AND, then OR), to
// show what the one-sweep masked copy saves.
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
const int Frames = 4;

// A strip of four frames with a mask: the left half of every frame opaque,
// the right half transparent.  The values do not change the cost; they only
// make the draws do real work.
void MakeStrips(BitMapObject& bmoM, BitMapObject& bmoI)
{
    bmoM.Create(nullptr, Side * Frames, Side);
    bmoI.Create(nullptr, Side * Frames, Side);
    RECT all = {0, 0, Side * Frames, Side};
    FillRect(bmoM, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(bmoI, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HBRUSH colour = CreateSolidBrush(RGB(200, 120, 40));
    for (int f = 0; f < Frames; f++) {
        RECT opaque = {f * Side, 0, f * Side + Side / 2, Side};
        FillRect(bmoM, &opaque, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        FillRect(bmoI, &opaque, colour);
    }
    DeleteObject(colour);
}

// Where tile i goes: spread over the whole buffer, every tile inside it.
short TileX(int i) { return short((i * 97) % (800 - Side)); }
short TileY(int i) { return short((i * 61) % (600 - Side)); }

template <typename Draw>
void RunTiles(benchmark::State& state, Draw draw)
{
    BitMapObject bmoM, bmoI;
    MakeStrips(bmoM, bmoI);
    bmoMap.Create(nullptr, 800, 600);

    // The fastest pass, as the memcpy bound is the fastest of its runs: on
    // a busy machine a pass the scheduler interrupted says nothing of the blit.
    double perPass = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Tiles; i++)
            draw(TileX(i), TileY(i), short(1 + i % Frames), bmoM, bmoI);
        benchmark::ClobberMemory();
        perPass = std::min(perPass,
                           std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }

    const size_t pixels = size_t(Tiles) * Side * Side;
    state.counters["ns_per_pixel"] = perPass / double(pixels);
    state.counters["ratio_to_memcpy"] = perPass / MemcpyNanoseconds(pixels * 4);
    state.SetLabel(std::string("blit loops: ") + BlitVectorUnit());
    bmoMap.Destroy();
}

void BM_DrawTile(benchmark::State& state)
{
    RunTiles(state, [](short x, short y, short tile, BitMapObject& bmoM, BitMapObject& bmoI) {
        DrawTile(x, y, tile, Side, Side, bmoM, bmoI);
    });
}
BENCHMARK(BM_DrawTile)->Unit(benchmark::kMicrosecond);

void BM_DrawTileTwoBlits(benchmark::State& state)
{
    RunTiles(state, [](short x, short y, short tile, BitMapObject& bmoM, BitMapObject& bmoI) {
        int sourceX = (tile - 1) * Side;
        BitBlt(bmoMap, x, y, Side, Side, bmoM, sourceX, 0, SRCAND);
        BitBlt(bmoMap, x, y, Side, Side, bmoI, sourceX, 0, SRCPAINT);
    });
}
BENCHMARK(BM_DrawTileTwoBlits)->Unit(benchmark::kMicrosecond);

}  // namespace
