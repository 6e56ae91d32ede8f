// Pointer events on large levels.  A press and a held move scan the whole
// level up to four times; these measure that cost per event and per block
// scanned, against the same scans written as plain loops: each block's
// rectangle tested against the held one, as many passes as the event makes.
//
// The level is a grid of 32 x 32 blocks well away from the pointer, plus one
// block last in the list under the held rectangle but not under the pointer.
// So no scan stops early, nothing is picked up or placed, and the level is
// the same after every event.
#include "model/Editing.h"
#include "model/Main.h"
#include "resources/resource.h"

#include "bench_levels.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using bench_levels::PointerX;
using bench_levels::PointerY;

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

// One plain pass over the level: every block's rectangle tested against the
// held one, with nothing stopping early.  Gives the number of hits.
int PlainScan()
{
    const long long left = iMouseX - ObjectCenterX, right = iMouseX + ObjectCenterX;
    const long long top = iMouseY - ObjectCenterY, bottom = iMouseY + ObjectCenterY;
    int hits = 0;
    for (const Sprite& b : Tile2) {
        if (b.x < right && left < b.x + b.width && b.y < bottom && top < b.y + b.height)
            hits++;
    }
    return hits;
}

// Nanoseconds of one plain pass: the mean of many, as the events' time is.
double PlainScanNanoseconds()
{
    const int runs = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < runs; run++)
        benchmark::DoNotOptimize(PlainScan());
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
}

// Runs `event` for the benchmark and gives its mean time in nanoseconds.
template <typename Event>
double TimeEvents(benchmark::State& state, Event event)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        event();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return ns / double(state.iterations());
}

void Report(benchmark::State& state, int passes, double nsPerEvent)
{
    const double scanned = double(state.range(0)) * passes;
    state.counters["blocks_scanned"] = scanned;
    state.counters["time_per_block"] = benchmark::Counter(
        scanned, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["ratio_to_plain_scans"] = nsPerEvent / (passes * PlainScanNanoseconds());
    if (Tile2.size() != size_t(state.range(0)) || PlacedObjSel)
        state.SkipWithError("the level changed during the run");
    Tile2.clear();
    Tile2.shrink_to_fit();
}

void BM_PressHoldingTile(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldTile();
    Report(state, 1, TimeEvents(state, [] { PressRule(); }));
}

void BM_MoveHoldingTile(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldTile();
    Report(state, 1, TimeEvents(state, [] { MoveRule(PointerX, PointerY); }));
}

void BM_PressStamping(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldNothingStamping();
    Report(state, 3, TimeEvents(state, [] { PressRule(); }));
}

void BM_MoveStamping(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldNothingStamping();
    Report(state, 3, TimeEvents(state, [] { MoveRule(PointerX, PointerY); }));
}

// Baseline: one plain pass, as the ratios take it.
void BM_ScanBaseline(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldTile();
    Report(state, 1, TimeEvents(state, [] { benchmark::DoNotOptimize(PlainScan()); }));
}

} // namespace

BENCHMARK(BM_ScanBaseline)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PressHoldingTile)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_MoveHoldingTile)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PressStamping)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_MoveStamping)->Arg(1000)->Arg(10000)->Arg(100000);
