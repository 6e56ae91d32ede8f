// tiled_bench.cpp -- levelconvert against Tiled on a level of 100,000 blocks.
//
// Both sides are whole programs started from the shell, so each pays its own
// start-up: levelconvert exports the level (or imports the map), and in the
// same run `tiled --export-map` reads and writes the same map.  The counter
// "times_faster" is Tiled's time over ours; the goal is at least 2 both ways.
//
// The import of the JSON map is measured as its goal is stated: both
// programs started directly (no shell), in turn, five rounds, and the ratio
// of the medians; beside it levelconvert's peak memory (GNU time, in a run
// of its own) against the size of the map file.  The goal: at least 5 times
// faster, and a peak of at most 3 times the file.
//
//   editor_bench --benchmark_filter=Tiled
#include "platform/codecs/imagecodec.h"

#include "child_process.h"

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

// Tiled is a Qt program: the offscreen platform, and a runtime folder of
// its own.
class TiledEnvironment {
public:
    TiledEnvironment()
    {
        text = { "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + Folder(),
                 std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "") };
        for (std::string& e : text)
            env.push_back(e.data());
        env.push_back(nullptr);
    }
    char** Get() const { return const_cast<char**>(env.data()); }

private:
    std::vector<std::string> text;
    std::vector<char*> env;
};

// The import of the JSON map, each iteration a round of levelconvert,
// tiled --export-map and levelconvert again under GNU time for its peak.
void ImportJsonAgainstTiled(benchmark::State& state)
{
    if (!HaveTiled()) {
        state.SkipWithError("Tiled is not installed");
        return;
    }
    const std::string dir = Folder();
    const std::string map = dir + "map.json";
    MakeLevel(100000);
    if (RunChild({ LE_LEVELCONVERT, dir + "level.lvl", "--output", map }).ms < 0) {
        state.SkipWithError("levelconvert could not export the level");
        return;
    }
    const std::vector<std::string> ours = { LE_LEVELCONVERT, map, "--output", dir + "back.lvl" };
    const std::vector<std::string> tiled = { "/usr/bin/tiled", "--export-map", "json", map, dir + "tiled.json" };
    const TiledEnvironment tiledEnv;
    std::vector<double> oursMs, tiledMs, peakMb;
    for (auto _ : state) {
        const ChildRun a = RunChild(ours);
        const ChildRun b = RunChild(tiled, tiledEnv.Get());
        const ChildRun peak = RunChild(ours, environ, true, Measure::Peak);
        if (a.ms < 0 || b.ms < 0 || peak.ms < 0) {
            state.SkipWithError("a conversion failed");
            return;
        }
        state.SetIterationTime(a.ms / 1e3);
        oursMs.push_back(a.ms);
        tiledMs.push_back(b.ms);
        peakMb.push_back(peak.peakMb);
    }
    std::ifstream file(map, std::ios::binary | std::ios::ate);
    const double fileMb = double(file.tellg()) / (1024.0 * 1024.0);
    state.counters["ours_ms"] = Median(oursMs);
    state.counters["tiled_ms"] = Median(tiledMs);
    state.counters["times_faster"] = Median(tiledMs) / Median(oursMs);
    state.counters["peak_mb"] = Median(peakMb);
    state.counters["file_mb"] = fileMb;
    state.counters["peak_per_file"] = Median(peakMb) / fileMb;
}

void BM_TiledExportTmx(benchmark::State& state) { Convert(state, true, "tmx"); }
void BM_TiledImportTmx(benchmark::State& state) { Convert(state, false, "tmx"); }
void BM_TiledExportJson(benchmark::State& state) { Convert(state, true, "json"); }
void BM_TiledImportJson(benchmark::State& state) { ImportJsonAgainstTiled(state); }

} // namespace

BENCHMARK(BM_TiledExportTmx)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledImportTmx)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledExportJson)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledImportJson)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

#endif
