// tiled_bench.cpp -- levelconvert against Tiled on a level of 100,000 blocks,
// and on a map of a million cells written as XML <tile> elements.
//
// Both sides are whole programs, spawned directly (bench/child_process.h), so
// each pays its own start-up: levelconvert exports the level (or imports the
// map), and in the same round `tiled --export-map` reads and writes the same
// map; the two take turns, round after round.  "times_faster" is the median
// of Tiled's times over the median of ours; the goal is at least 5 for an
// import.  An import's peak memory (its maximum resident set, from GNU time
// in a run of its own each round) is set against the size of the map it
// reads: "peak_ratio_to_file", whose goal is at most 3.  When other work
// shares the machine, "cpu_times_faster" (the same ratio of user and system
// time) moves less.
//
//   editor_bench --benchmark_filter=Tiled
#include "platform/codecs/imagecodec.h"

#include "child_process.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32

namespace {

namespace fs = std::filesystem;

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

// A 12-frame strip of 32 x 32 and its mask.
void MakeStrip()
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
}

// A level of `count` blocks over the strip, spread over a 4000 x 4000 area
// in file order, with power-ups here and there.
void MakeLevel(int count)
{
    MakeStrip();
    std::string level = "strip.bmp mask.bmp\r\n";
    uint32_t seed = 1;
    for (int i = 0; i < count; i++) {
        seed = seed * 1103515245u + 12345u;
        const int x = int(seed >> 8) % 4000, y = int(seed >> 4) % 4000, frame = 1 + int(seed >> 20) % 12;
        level += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(frame) + " " +
                 std::to_string(i % 7 == 0 ? 3 : 0) + " 32 32\r\n";
    }
    std::ofstream(Folder() + "level.lvl", std::ios::binary) << level;
}

// A map made in Tiled's manner but not by our export, of `side` x `side`
// cells each holding one of the strip's 12 tiles, its tile layer written as
// XML <tile> elements (the layer format "XML (deprecated)").  Its import
// bakes a strip of its own.
void MakeTileMap(int side)
{
    const std::string s = std::to_string(side);
    std::string map = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
                      "renderorder=\"right-down\" width=\"" + s + "\" height=\"" + s +
                      "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
                      " <tileset firstgid=\"1\" name=\"strip\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"12\" "
                      "columns=\"12\">\n"
                      "  <image source=\"strip.bmp\" width=\"384\" height=\"32\"/>\n"
                      " </tileset>\n"
                      " <layer id=\"1\" name=\"cells\" width=\"" + s + "\" height=\"" + s + "\">\n"
                      "  <data>\n";
    uint32_t seed = 1;
    for (long i = 0; i < long(side) * side; i++) {
        seed = seed * 1103515245u + 12345u;
        map += "   <tile gid=\"" + std::to_string(1 + (seed >> 20) % 12) + "\"/>\n";
    }
    map += "  </data>\n </layer>\n</map>\n";
    std::ofstream(Folder() + "tiles.tmx", std::ios::binary) << map;
}

// Ours and Tiled's in turn, each round; `read` is the map an import reads
// ("" for an export), whose size the peak is set against.
void Compare(benchmark::State& state, const std::vector<std::string>& ours, const std::vector<std::string>& tiled,
             const std::string& read)
{
    const QtToolEnvironment env(Folder() + "runtime");
    std::vector<double> oursMs, tiledMs, oursCpu, tiledCpu, peakMb;
    for (auto _ : state) {
        const ChildRun a = RunChild(ours);
        const ChildRun b = RunChild(tiled, env.Get());
        const ChildRun m = RunChild(ours, environ, true, Measure::Peak);
        if (a.ms < 0 || b.ms < 0 || m.ms < 0) {
            state.SkipWithError(b.ms < 0 ? "tiled --export-map failed" : "levelconvert failed");
            return;
        }
        state.SetIterationTime(a.ms / 1000);
        oursMs.push_back(a.ms);
        tiledMs.push_back(b.ms);
        oursCpu.push_back(a.cpuMs);
        tiledCpu.push_back(b.cpuMs);
        peakMb.push_back(m.peakMb);
    }
    state.counters["levelconvert_ms"] = Median(oursMs);
    state.counters["tiled_ms"] = Median(tiledMs);
    state.counters["times_faster"] = Median(tiledMs) / Median(oursMs);
    state.counters["cpu_times_faster"] = Median(tiledCpu) / Median(oursCpu);
    state.counters["peak_MB"] = Median(peakMb);
    if (!read.empty()) {
        const double fileMb = double(fs::file_size(read)) / (1024.0 * 1024.0);
        state.counters["file_MB"] = fileMb;
        state.counters["peak_ratio_to_file"] = Median(peakMb) / fileMb;
    }
}

std::vector<std::string> TiledExport(const char* extension, const std::string& map)
{
    return { "/usr/bin/tiled", "--export-map", extension, map, Folder() + "tiled." + extension };
}

// One direction in one format on the 100,000-block level.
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
    const std::vector<std::string> exportLevel = { convert, dir + "level.lvl", "--output", map };
    if (RunChild(exportLevel).ms < 0) {
        state.SkipWithError("levelconvert could not export the level");
        return;
    }
    if (exporting)
        Compare(state, exportLevel, TiledExport(extension, map), "");
    else
        Compare(state, { convert, map, "--output", dir + "back.lvl" }, TiledExport(extension, map), map);
}

void BM_TiledExportTmx(benchmark::State& state) { Convert(state, true, "tmx"); }
void BM_TiledImportTmx(benchmark::State& state) { Convert(state, false, "tmx"); }
void BM_TiledExportJson(benchmark::State& state) { Convert(state, true, "json"); }
void BM_TiledImportJson(benchmark::State& state) { Convert(state, false, "json"); }

// The import of a map of 1000 x 1000 cells written as XML <tile> elements.
void BM_TiledImportTmxXmlTiles(benchmark::State& state)
{
    if (!HaveTiled()) {
        state.SkipWithError("Tiled is not installed");
        return;
    }
    const std::string dir = Folder();
    MakeStrip();   // the map's tileset image
    MakeTileMap(1000);
    const std::string map = dir + "tiles.tmx";
    Compare(state, { LE_LEVELCONVERT, map, "--output", dir + "tiles.lvl" }, TiledExport("tmx", map), map);
}

} // namespace

BENCHMARK(BM_TiledExportTmx)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledImportTmx)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledExportJson)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledImportJson)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledImportTmxXmlTiles)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

#endif
