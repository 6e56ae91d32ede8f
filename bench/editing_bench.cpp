// Pointer events on large levels.  A press and a held move scan the whole
// level up to four times; these measure that cost per event and per block
// scanned, against a plain pass over the same blocks.
//
// The level is a grid of 32 x 32 blocks well away from the pointer, plus one
// block last in the list under the held rectangle but not under the pointer.
// So no scan stops early, nothing is picked up or placed, and the level is
// the same after every event.
#include "model/Editing.h"
#include "model/Main.h"
#include "resources/resource.h"

#include <benchmark/benchmark.h>

namespace {

const int PointerX = 300, PointerY = 150;

Sprite Block(int x, int y)
{
    Sprite s = {};
    s.x = short(x);
    s.y = short(y);
    s.width = 32;
    s.height = 32;
    s.type = 1;
    return s;
}

void BuildLevel(int blocks)
{
    Tile2.clear();
    for (int i = 0; i < blocks - 1; i++)
        Tile2.push_back(Block(1000 + (i % 500) * 32, (i / 500) * 32));
    Tile2.push_back(Block(PointerX + 10, PointerY + 10));

    CanvesArea = {};
    CanvesArea.x = 100;
    CanvesArea.y = 29;
    CanvesArea.width = 455;
    CanvesArea.height = 255;
    CanvesArea.type = 1;
    EditTiles = { Block(560, 29), Block(560, 58) };
    TilePick2 = { Block(20, 40), Block(20, 80), Block(20, 120) };
    ObjectCenterX = ObjectCenterY = 16;
    ObjectWidth = ObjectHeight = 32;
    resetValues();
    iMouseX = PointerX;
    iMouseY = PointerY;
}

// A tile held over the canvas: only the placement test scans, and it finds
// the last block in the way.
void HoldTile()
{
    ObjSetSel = ID_TILESETS_NORMAL;
    ObjSelToPlace = true;
    CursorObjtype = 1;
    LeftButtonDown = true;
}

// Nothing held in the "Power Up's" set: pick-up, stamping and the placement
// test each scan the whole level.
void HoldNothingStamping()
{
    ObjSetSel = ID_TILESETS_POWERUPS;
    LeftButtonDown = true;
}

void Report(benchmark::State& state, int passes)
{
    const double scanned = double(state.range(0)) * passes;
    state.counters["blocks_scanned"] = scanned;
    state.counters["time_per_block"] = benchmark::Counter(
        scanned, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (Tile2.size() != size_t(state.range(0)) || PlacedObjSel)
        state.SkipWithError("the level changed during the run");
    Tile2.clear();
    Tile2.shrink_to_fit();
}

void BM_PressHoldingTile(benchmark::State& state)
{
    BuildLevel(int(state.range(0)));
    HoldTile();
    for (auto _ : state)
        PressRule();
    Report(state, 1);
}

void BM_MoveHoldingTile(benchmark::State& state)
{
    BuildLevel(int(state.range(0)));
    HoldTile();
    for (auto _ : state)
        MoveRule(PointerX, PointerY);
    Report(state, 1);
}

void BM_PressStamping(benchmark::State& state)
{
    BuildLevel(int(state.range(0)));
    HoldNothingStamping();
    for (auto _ : state)
        PressRule();
    Report(state, 3);
}

void BM_MoveStamping(benchmark::State& state)
{
    BuildLevel(int(state.range(0)));
    HoldNothingStamping();
    for (auto _ : state)
        MoveRule(PointerX, PointerY);
    Report(state, 3);
}

// Baseline: one plain pass reading one field of every block, the least any
// scan of the level can cost.
void BM_ScanBaseline(benchmark::State& state)
{
    BuildLevel(int(state.range(0)));
    for (auto _ : state) {
        int sum = 0;
        for (const Sprite& b : Tile2)
            sum += b.x;
        benchmark::DoNotOptimize(sum);
    }
    Report(state, 1);
}

} // namespace

BENCHMARK(BM_ScanBaseline)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PressHoldingTile)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_MoveHoldingTile)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PressStamping)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_MoveStamping)->Arg(1000)->Arg(10000)->Arg(100000);
