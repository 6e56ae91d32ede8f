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

// Runs `event` once an iteration and after it the plain passes the event
// makes (`passes` of them), each part timed on its own, so that the event
// and its baseline see the same caches, the same level and the same
// moment of the machine.  The baseline timed apart, after all the events,
// moved by a third from run to run: the plain scan against itself came out
// anywhere from 1.0 to 1.4.  The benchmark's time is the event's alone.
template <typename Event>
void TimeBesidePlainScans(benchmark::State& state, int passes, Event event)
{
    using Clock = std::chrono::steady_clock;
    double eventSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        event();
        const Clock::time_point between = Clock::now();
        for (int pass = 0; pass < passes; pass++)
            benchmark::DoNotOptimize(PlainScan());
        const Clock::time_point end = Clock::now();
        const double seconds = std::chrono::duration<double>(between - start).count();
        state.SetIterationTime(seconds);
        eventSeconds += seconds;
        plainSeconds += std::chrono::duration<double>(end - between).count();
    }
    const double scanned = double(state.range(0)) * passes;
    state.counters["blocks_scanned"] = scanned;
    state.counters["time_per_block"] = eventSeconds / double(state.iterations()) / scanned;
    state.counters["ratio_to_plain_scans"] = eventSeconds / plainSeconds;
    if (Tile2.size() != size_t(state.range(0)) || PlacedObjSel)
        state.SkipWithError("the level changed during the run");
    Tile2.clear();
    Tile2.shrink_to_fit();
}

void BM_PressHoldingTile(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldTile();
    TimeBesidePlainScans(state, 1, [] { PressRule(); });
}

void BM_MoveHoldingTile(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldTile();
    TimeBesidePlainScans(state, 1, [] { MoveRule(PointerX, PointerY); });
}

void BM_PressStamping(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldNothingStamping();
    TimeBesidePlainScans(state, 3, [] { PressRule(); });
}

void BM_MoveStamping(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldNothingStamping();
    TimeBesidePlainScans(state, 3, [] { MoveRule(PointerX, PointerY); });
}

// Baseline: one plain pass, as the ratios take it; its own ratio shows how
// far the timing itself can move one (it should be near 1).
void BM_ScanBaseline(benchmark::State& state)
{
    bench_levels::PointerScene(int(state.range(0)));
    HoldTile();
    TimeBesidePlainScans(state, 1, [] { benchmark::DoNotOptimize(PlainScan()); });
}

} // namespace

BENCHMARK(BM_ScanBaseline)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime();
BENCHMARK(BM_PressHoldingTile)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime();
BENCHMARK(BM_MoveHoldingTile)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime();
BENCHMARK(BM_PressStamping)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime();
BENCHMARK(BM_MoveStamping)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime();
