// tiled_bench.cpp -- levelconvert against Tiled on a level of 100,000 blocks.
//
// Both sides are whole programs started from the shell, so each pays its own
// start-up: levelconvert exports the level (or imports the map), and in the
// same run `tiled --export-map` reads and writes the same map.  The counter
// "times_faster" is Tiled's time over ours; the goal is at least 2 both ways.
//
//   editor_bench --benchmark_filter=Tiled
#include "platform/codecs/imagecodec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/tiled_bench.XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return folder;
}

bool HaveTiled()
{
    return std::system("command -v tiled > /dev/null 2>&1") == 0;
}

// A level of `count` blocks over a 12-frame strip of 32 x 32, spread over
// a 4000 x 4000 area in file order, with power-ups here and there.
void MakeLevel(int count)
{
    const std::string& dir = Folder();
    std::vector<uint32_t> strip(size_t(384) * 32), mask(strip.size());
    for (size_t i = 0; i < strip.size(); i++) {
        const bool hole = (i % 384) % 32 < 4;
        strip[i] = hole ? 0xFF000000u : 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        mask[i] = hole ? 0xFFFFFFFFu : 0xFF000000u;
    }
    std::ofstream(dir + "strip.bmp", std::ios::binary) << EncodeBmp24(strip.data(), 384, 32);
    std::ofstream(dir + "mask.bmp", std::ios::binary) << EncodeBmp24(mask.data(), 384, 32);
    std::string level = "strip.bmp mask.bmp\r\n";
    uint32_t seed = 1;
    for (int i = 0; i < count; i++) {
        seed = seed * 1103515245u + 12345u;
        const int x = int(seed >> 8) % 4000, y = int(seed >> 4) % 4000, frame = 1 + int(seed >> 20) % 12;
        level += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(frame) + " " +
                 std::to_string(i % 7 == 0 ? 3 : 0) + " 32 32\r\n";
    }
    std::ofstream(dir + "level.lvl", std::ios::binary) << level;
}

double Seconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " > /dev/null 2>&1").c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One direction in one format: ours (manual time) against Tiled's
// --export-map of the same map in the same iteration.
void Convert(benchmark::State& state, bool exporting, const char* extension)
{
    if (!HaveTiled()) {
        state.SkipWithError("Tiled is not installed");
        return;
    }
    const std::string dir = Folder();
    static bool made = false;
    if (!made) {
        MakeLevel(100000);
        made = true;
    }
    const std::string convert = std::string(LE_LEVELCONVERT);
    const std::string map = dir + "map." + extension;
    if (Seconds(convert + " " + dir + "level.lvl --output " + map) < 0) {
        state.SkipWithError("levelconvert could not export the level");
        return;
    }
    const std::string ours = exporting ? convert + " " + dir + "level.lvl --output " + map
                                       : convert + " " + map + " --output " + dir + "back.lvl";
    const std::string tiled = std::string("QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=") + dir +
                              " tiled --export-map " + extension + " " + map + " " + dir + "tiled." + extension;
    double oursTotal = 0, tiledTotal = 0;
    for (auto _ : state) {
        const double a = Seconds(ours), b = Seconds(tiled);
        if (a < 0 || b < 0) {
            state.SkipWithError("a conversion failed");
            return;
        }
        state.SetIterationTime(a);
        oursTotal += a;
        tiledTotal += b;
    }
    state.counters["tiled_s"] = tiledTotal / double(state.iterations());
    state.counters["times_faster"] = tiledTotal / oursTotal;
}

void BM_TiledExportTmx(benchmark::State& state) { Convert(state, true, "tmx"); }
void BM_TiledImportTmx(benchmark::State& state) { Convert(state, false, "tmx"); }
void BM_TiledExportJson(benchmark::State& state) { Convert(state, true, "json"); }
void BM_TiledImportJson(benchmark::State& state) { Convert(state, false, "json"); }

} // namespace

BENCHMARK(BM_TiledExportTmx)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledImportTmx)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledExportJson)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledImportJson)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

#endif
