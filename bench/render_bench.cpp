// levelrender as a whole process, beside baselines measured in the same run.
// Run from the repository root.
//
// One level: levelrender on the demo level and Tiled's tmxrasterizer (Debian
// package "tiled") on the same level as a Tiled map (bench/demo.tmx, made by
// hand), run in turn; the speed-up is the ratio of the medians.  A second
// ratio compares with levelrender as it was when it started Qt: 80 ms for
// this level, noted when that build was current.  levelrender's peak memory
// (its maximum resident set size, from GNU time, in a run of its own) is
// compared with the pixels it holds: its back buffer and the images it reads,
// counted at four bytes a pixel, and again at the bytes they take (pictures
// with a palette keep one byte a pixel).
//
// A batch: 1,000 levels of 100 blocks in one levelrender run, beside a plain
// loop that reads and decodes 1,000 PNG files of the same size (the
// pictures the batch wrote, with the program's own decoder).
#include "drawing/Frame.h"
#include "model/Main.h"
#include "platform/codecs/imagecodec.h"

#include "child_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;

// levelrender on this level, with Qt, before it had a backend of its own.
constexpr double QtLevelRenderMs = 80.0;

using Run = ChildRun;

// A folder of its own under the system's temporary folder.
fs::path MakeFolder(const char* tag)
{
    const fs::path dir = fs::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// An image file's pixels, counted at four bytes each (`asHeld` false), or
// at what the program holds them in: a picture with a palette (at most 8
// bits a pixel in its file) keeps one byte a pixel.
double ImageBytes(const char* path, bool asHeld = false)
{
    BitMapObject image;
    image.Load(nullptr, path);
    unsigned char header[30] = {};
    if (FILE* f = std::fopen(path, "rb")) {
        if (std::fread(header, 1, sizeof header, f) != sizeof header)
            header[28] = 32;
        std::fclose(f);
    }
    const double perPixel = asHeld && header[28] <= 8 ? 1.0 : 4.0;
    return perPixel * image.GetWidth() * image.GetHeight();
}

// The pixels levelrender holds for the demo level: its back buffer and the
// images it reads.
double DemoPixelsMb(bool asHeld)
{
    const double backBuffer = 4.0 * 784 * 541;
    const double images = ImageBytes("images/MapArea.bmp", asHeld) + ImageBytes("images/MapAreaMask.bmp", asHeld) +
                          ImageBytes("images/Edit.bmp", asHeld) + ImageBytes("images/EditMask.bmp", asHeld) +
                          2 * (ImageBytes("examples/demo_tiles.bmp", asHeld) +
                               ImageBytes("examples/demo_tiles_mask.bmp", asHeld));
    return (backBuffer + images) / (1024.0 * 1024.0);
}

void BM_OneLevel_LevelRender_vs_TmxRasterizer(benchmark::State& state)
{
    const fs::path dir = MakeFolder("render_bench_");
    const std::string tmxOut = (dir / "tmx.png").string(), ourOut = (dir / "level.png").string();

    // tmxrasterizer is a Qt program: the offscreen platform, and a runtime
    // folder of its own.
    const fs::path runtime = dir / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> tmxEnvText = { "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.string(),
                                            std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "") };
    std::vector<char*> tmxEnv;
    for (std::string& e : tmxEnvText)
        tmxEnv.push_back(e.data());
    tmxEnv.push_back(nullptr);

    std::vector<double> ours, theirs, peak, oursCpu, theirsCpu;
    for (auto _ : state) {
        const std::vector<std::string> render = { LE_RENDERER, "--tiles", "examples/demo.til", "--output", ourOut,
                                                  "examples/demo.lvl" };
        const Run r = RunChild(render);
        const Run t = RunChild({ "/usr/bin/tmxrasterizer", "bench/demo.tmx", tmxOut }, tmxEnv.data());
        const Run m = RunChild(render, environ, true, Measure::Peak);
        if (r.ms < 0 || t.ms < 0 || m.ms < 0) {
            state.SkipWithError(r.ms < 0 || m.ms < 0 ? "levelrender failed (run from the repository root)"
                                         : "tmxrasterizer failed (is the package tiled installed?)");
            fs::remove_all(dir);
            return;
        }
        ours.push_back(r.ms);
        theirs.push_back(t.ms);
        oursCpu.push_back(r.cpuMs);
        theirsCpu.push_back(t.cpuMs);
        peak.push_back(m.peakMb);
    }

    // What levelrender holds: the back buffer at the window's client size,
    // the canvas and the tool buttons with their masks, and the tile strip
    // and its mask twice (the tile set's, and the level's on its shelf).
    const double pixelsMb = DemoPixelsMb(false), heldMb = DemoPixelsMb(true);

    state.counters["levelrender_ms"] = Median(ours);
    state.counters["tmxrasterizer_ms"] = Median(theirs);
    state.counters["speedup_over_tmxrasterizer"] = Median(theirs) / Median(ours);
    state.counters["cpu_speedup_over_tmxrasterizer"] = Median(theirsCpu) / Median(oursCpu);
    state.counters["speedup_over_qt_levelrender_80ms"] = QtLevelRenderMs / Median(ours);
    state.counters["levelrender_peak_MB"] = Median(peak);
    state.counters["pixels_held_MB"] = pixelsMb;
    state.counters["peak_ratio_to_pixels"] = Median(peak) / pixelsMb;
    state.counters["pixel_bytes_held_MB"] = heldMb;
    state.counters["peak_ratio_to_pixel_bytes_held"] = Median(peak) / heldMb;
    fs::remove_all(dir);
}
BENCHMARK(BM_OneLevel_LevelRender_vs_TmxRasterizer)->Iterations(20)->Unit(benchmark::kMillisecond);

// Writes `count` levels of `blocks` blocks each, all different, naming the
// demo tiles; returns their paths.
std::vector<std::string> WriteLevels(const fs::path& dir, int count, int blocks)
{
    const fs::path tiles = fs::absolute("examples/demo_tiles.bmp"), mask = fs::absolute("examples/demo_tiles_mask.bmp");
    std::vector<std::string> paths;
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        const fs::path path = dir / ("level" + std::to_string(i) + ".lvl");
        std::ofstream out(path, std::ios::binary);
        out << tiles.string() << ' ' << mask.string() << "\r\n";
        for (int b = 0; b < blocks; ++b) {
            seed = seed * 1103515245u + 12345u;
            const int x = 104 + int(seed >> 8) % 416, y = 32 + int(seed >> 16) % 216;
            out << x << ' ' << y << ' ' << 1 + int(seed >> 4) % 12 << " 0 32 32\r\n";
        }
        paths.push_back(path.string());
    }
    return paths;
}

void BM_Batch_LevelRender_vs_PngDecodeLoop(benchmark::State& state)
{
    const int Levels = 1000, Blocks = 100;
    const fs::path dir = MakeFolder("render_batch_bench_");
    const fs::path out = dir / "out";
    const std::vector<std::string> levels = WriteLevels(dir, Levels, Blocks);
    std::vector<std::string> args = { LE_RENDERER, "--tiles", "examples/demo.til", "--output-dir", out.string() };
    args.insert(args.end(), levels.begin(), levels.end());

    std::vector<double> batch, decode, peak;
    for (auto _ : state) {
        const Run r = RunChild(args);
        const Run m = RunChild(args, environ, true, Measure::Peak);
        if (r.ms < 0 || m.ms < 0) {
            state.SkipWithError("levelrender failed on the batch (run from the repository root)");
            fs::remove_all(dir);
            return;
        }
        batch.push_back(r.ms);
        peak.push_back(m.peakMb);

        // The baseline: read and decode as many PNG files of the same size.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Levels; ++i) {
            std::ifstream in(out / ("level" + std::to_string(i) + ".png"), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            RgbaImage image;
            std::string why;
            if (!DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image, why,
                           size_t(64) << 20)) {
                state.SkipWithError(("a picture of the batch does not decode: " + why).c_str());
                fs::remove_all(dir);
                return;
            }
            benchmark::DoNotOptimize(image.pixels.data());
        }
        decode.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["batch_ms"] = Median(batch);
    state.counters["png_decode_loop_ms"] = Median(decode);
    state.counters["ratio_to_png_decode_loop"] = Median(batch) / Median(decode);
    state.counters["ms_per_level"] = Median(batch) / Levels;
    state.counters["batch_peak_MB"] = Median(peak);
    fs::remove_all(dir);
}
BENCHMARK(BM_Batch_LevelRender_vs_PngDecodeLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
