// levelrender as a whole process, beside baselines measured in the same run.
// Run from the repository root.
//
// One level: levelrender on the demo level and Tiled's tmxrasterizer (Debian
// package "tiled") on the same level as a Tiled map (bench/demo.tmx, made by
// hand: the same picture of 784 x 541, but for the gray that levelrender
// fills the background with), run in turn; the speed-up is the ratio of the
// medians, of wall time and of CPU time.  levelrender's
// peak memory (its maximum resident set size, from GNU time, in a run of
// its own) is set against the bytes of the frame it draws (784 x 541 at
// four bytes a pixel), and against all the pixels it holds: the frame and
// the images it reads, at the bytes they take (pictures with a palette keep
// one byte a pixel).
//
// A batch: 100 levels of 100 blocks in one levelrender run, beside the same
// levels drawn one process each, by levelrender and by tmxrasterizer.
//
// The PNG compressors: levelrender as it is, beside copies of it that each
// compress another way, and tmxrasterizer, whole runs on the demo level; a
// table gives each one's median time, its spread, its picture's size, its
// time against levelrender's (the median of each round's ratio) and
// tmxrasterizer's against it.
#include "drawing/Frame.h"
#include "model/Main.h"
#include "platform/additions.h"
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

using Run = ChildRun;

// A folder of its own under the system's temporary folder.
fs::path MakeFolder(const char* tag)
{
    const fs::path dir = fs::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The bytes an image file's pixels take in the program: four a pixel, or
// one for a picture with a palette (at most 8 bits a pixel in its file),
// which keeps its indices.
double HeldImageBytes(const char* path)
{
    BitMapObject image;
    image.Load(nullptr, path);
    unsigned char header[30] = {};
    if (FILE* f = std::fopen(path, "rb")) {
        if (std::fread(header, 1, sizeof header, f) != sizeof header)
            header[28] = 32;
        std::fclose(f);
    }
    const double perPixel = header[28] <= 8 ? 1.0 : 4.0;
    return perPixel * image.GetWidth() * image.GetHeight();
}

// The frame levelrender draws for the demo level: its back buffer, at the
// client size of the editor's window.
constexpr double DemoFrameBytes = 4.0 * 784 * 541;

// The pixels levelrender holds for the demo level, in megabytes: the frame,
// the canvas and the tool buttons with their masks, and the tile strip and
// its mask (read once: the level names the tile set's own).
double DemoPixelsHeldMb()
{
    const double images = HeldImageBytes("images/MapArea.bmp") + HeldImageBytes("images/MapAreaMask.bmp") +
                          HeldImageBytes("images/Edit.bmp") + HeldImageBytes("images/EditMask.bmp") +
                          HeldImageBytes("examples/demo_tiles.bmp") + HeldImageBytes("examples/demo_tiles_mask.bmp");
    return (DemoFrameBytes + images) / (1024.0 * 1024.0);
}

void BM_OneLevel_LevelRender_vs_TmxRasterizer(benchmark::State& state)
{
    const fs::path dir = MakeFolder("render_bench_");
    const std::string tmxOut = (dir / "tmx.png").string(), ourOut = (dir / "level.png").string();

    const QtToolEnvironment tmxEnv(dir / "runtime");

    std::vector<double> ours, theirs, peak, oursCpu, theirsCpu;
    const std::vector<std::string> render = { LE_RENDERER, "--tiles", "examples/demo.til", "--output", ourOut,
                                              "examples/demo.lvl" };
    bool oursFirst = true;
    for (auto _ : state) {
        // The two take turns at going first, so that neither always runs
        // on what the other left in the caches.
        Run r, t;
        if (oursFirst)
            r = RunChild(render);
        t = RunChild({ "/usr/bin/tmxrasterizer", "bench/demo.tmx", tmxOut }, tmxEnv.Get());
        if (!oursFirst)
            r = RunChild(render);
        oursFirst = !oursFirst;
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

    const double frameMb = DemoFrameBytes / (1024.0 * 1024.0), heldMb = DemoPixelsHeldMb();

    state.counters["levelrender_ms"] = Median(ours);
    state.counters["tmxrasterizer_ms"] = Median(theirs);
    state.counters["speedup_over_tmxrasterizer"] = Median(theirs) / Median(ours);
    state.counters["cpu_speedup_over_tmxrasterizer"] = Median(theirsCpu) / Median(oursCpu);
    state.counters["levelrender_peak_MB"] = Median(peak);
    state.counters["frame_MB"] = frameMb;
    state.counters["peak_ratio_to_frame"] = Median(peak) / frameMb;
    state.counters["pixel_bytes_held_MB"] = heldMb;
    state.counters["peak_ratio_to_pixel_bytes_held"] = Median(peak) / heldMb;
    fs::remove_all(dir);
}
BENCHMARK(BM_OneLevel_LevelRender_vs_TmxRasterizer)->Iterations(40)->Unit(benchmark::kMillisecond);

// The ways levelrender might compress its PNGs, each a copy of the program
// built with another compressor (CMakeLists.txt, platform/codecs/pngcompress.cpp),
// timed on the demo level as whole runs beside the program itself and
// tmxrasterizer, in turn, the order turning each round so that none always
// follows the same one.  Each picture must decode to the program's pixels.
// The program itself, first, compresses with zlib's fastest level.
struct Renderer {
    const char* name;
    const char* path;
};
const Renderer renderers[] = {
    { "levelrender (zlib level 1, Up rows)", LE_RENDERER },
#ifdef LE_RENDERER_ZLIB_RLE
    { "zlib level 1 as one stream, Up rows", LE_RENDERER_ZLIB_ONE_STREAM },
    { "zlib Z_RLE, Up rows", LE_RENDERER_ZLIB_RLE },
    { "zlib level 1, rows filtered by sum", LE_RENDERER_ZLIB_ROWS },
    { "libdeflate level 1, Up rows", LE_RENDERER_LIBDEFLATE },
#endif
};
constexpr int RendererCount = int(sizeof renderers / sizeof renderers[0]);

double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[size_t(q * double(v.size() - 1) + 0.5)];
}

// Each round's time of renderer `i` against levelrender's in the same
// round: the machine's other work moves both alike.
std::vector<double> ToLevelRender(const std::vector<std::vector<double>>& ms, int i)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < ms[i].size(); r++)
        ratios.push_back(ms[i][r] / ms[0][r]);
    return ratios;
}

bool SamePixels(const std::string& a, const std::string& b, std::string& why)
{
    RgbaImage images[2];
    const std::string* files[2] = { &a, &b };
    for (int i = 0; i < 2; i++) {
        std::ifstream in(*files[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (!DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), images[i], why,
                       size_t(64) << 20)) {
            why = *files[i] + " does not decode: " + why;
            return false;
        }
    }
    if (images[0].width != images[1].width || images[0].height != images[1].height ||
        images[0].pixels != images[1].pixels) {
        why = b + " has other pixels than " + a;
        return false;
    }
    return true;
}

void BM_OneLevel_PngCompressors(benchmark::State& state)
{
    const fs::path dir = MakeFolder("render_png_bench_");
    const QtToolEnvironment tmxEnv(dir / "runtime");
    const std::string tmxOut = (dir / "tmx.png").string();
    std::vector<std::string> outputs;
    for (int i = 0; i < RendererCount; i++)
        outputs.push_back((dir / ("level" + std::to_string(i) + ".png")).string());

    // Slot RendererCount is tmxrasterizer.
    std::vector<std::vector<double>> ms(RendererCount + 1), cpuMs(RendererCount + 1);
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k <= RendererCount; k++) {
            const int i = (k + round) % (RendererCount + 1);
            const Run r = i == RendererCount
                ? RunChild({ "/usr/bin/tmxrasterizer", "bench/demo.tmx", tmxOut }, tmxEnv.Get())
                : RunChild({ renderers[i].path, "--tiles", "examples/demo.til", "--output", outputs[i],
                             "examples/demo.lvl" });
            if (r.ms < 0) {
                state.SkipWithError((std::string(i == RendererCount ? "tmxrasterizer" : renderers[i].path) +
                                     " failed (run from the repository root)").c_str());
                fs::remove_all(dir);
                return;
            }
            ms[i].push_back(r.ms);
            cpuMs[i].push_back(r.cpuMs);
        }
        round++;
    }

    const double tmx = Median(ms[RendererCount]);
    int best = 0;   // the fastest of the other compressors
    std::printf("\nPNG compressors, whole runs on the demo level (%d rounds; blit and row loops: %s)\n",
                round, BlitVectorUnit());
    std::printf("%-36s %9s %17s %7s %10s %9s %8s\n", "", "median ms", "spread q1..q3 ms", "cpu ms", "PNG bytes",
                "to levelr", "tmxr/it");
    for (int i = 0; i <= RendererCount; i++) {
        std::string why;
        if (i < RendererCount && !SamePixels(outputs[0], outputs[i], why)) {
            state.SkipWithError(why.c_str());
            fs::remove_all(dir);
            return;
        }
        const double median = Median(ms[i]);
        const auto bytes = double(fs::file_size(i < RendererCount ? outputs[i] : tmxOut));
        std::printf("%-36s %9.2f %8.2f..%-8.2f %7.2f %10.0f %9.2f %8.2f\n",
                    i < RendererCount ? renderers[i].name : "tmxrasterizer", median, Quantile(ms[i], 0.25),
                    Quantile(ms[i], 0.75), Median(cpuMs[i]), bytes, Median(ToLevelRender(ms, i)), tmx / median);
        if (i > 0 && i < RendererCount && (best == 0 || median < Median(ms[best])))
            best = i;
    }
    if (best > 0) {
        const std::vector<double> ratios = ToLevelRender(ms, best);
        std::printf("the fastest other compressor: %s, %.2f times levelrender's time (q1..q3 %.2f..%.2f)\n",
                    renderers[best].name, Median(ratios), Quantile(ratios, 0.25), Quantile(ratios, 0.75));
    }
    state.counters["tmxrasterizer_ms"] = tmx;
    fs::remove_all(dir);
}
BENCHMARK(BM_OneLevel_PngCompressors)->Iterations(61)->Unit(benchmark::kMillisecond);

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

// Runs every command of `commands` in turn; the total wall and CPU time,
// or a negative time when one failed.
Run RunEach(const std::vector<std::vector<std::string>>& commands, char** env = environ)
{
    Run total;
    total.ms = 0;
    for (const std::vector<std::string>& command : commands) {
        const Run r = RunChild(command, env);
        if (r.ms < 0)
            return r;
        total.ms += r.ms;
        total.cpuMs += r.cpuMs;
    }
    return total;
}

bool SameFiles(const fs::path& a, const fs::path& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    const std::string bytesA((std::istreambuf_iterator<char>(x)), {}), bytesB((std::istreambuf_iterator<char>(y)), {});
    return !bytesA.empty() && bytesA == bytesB;
}

// A batch of 100 levels of 100 blocks in one levelrender run, beside the
// same work done one level a process: levelrender once for each level
// (what a build does without batches, and the pictures must come out the
// same), and tmxrasterizer once for each level's map (the levels as
// levelconvert exports them, made before the timing).  A decode loop over
// the batch's pictures, the baseline here before, read PNGs where the batch
// draws and writes them: not the same work.  Each round runs the three in
// a turning order.
void BM_Batch_LevelRender_vs_OneProcessEach(benchmark::State& state)
{
    const int Levels = 100, Blocks = 100;
    const fs::path dir = MakeFolder("render_batch_bench_");
    const fs::path batchOut = dir / "batch", oneOut = dir / "one", maps = dir / "maps";
    fs::create_directories(oneOut);
    fs::create_directories(maps);
    const QtToolEnvironment tmxEnv(dir / "runtime");
    const std::vector<std::string> levels = WriteLevels(dir, Levels, Blocks);
    std::vector<std::string> batch = { LE_RENDERER, "--tiles", "examples/demo.til", "--output-dir", batchOut.string() };
    batch.insert(batch.end(), levels.begin(), levels.end());
    std::vector<std::vector<std::string>> oneEach, tmxEach;
    for (int i = 0; i < Levels; ++i) {
        const std::string name = "level" + std::to_string(i);
        oneEach.push_back({ LE_RENDERER, "--tiles", "examples/demo.til", "--output",
                            (oneOut / (name + ".png")).string(), levels[size_t(i)] });
        const std::string map = (maps / (name + ".tmx")).string();
        if (RunChild({ LE_LEVELCONVERT, levels[size_t(i)], "--tiles", "examples/demo.til", "--output", map }).ms < 0) {
            state.SkipWithError("levelconvert could not export a level of the batch (run from the repository root)");
            fs::remove_all(dir);
            return;
        }
        tmxEach.push_back({ "/usr/bin/tmxrasterizer", map, (maps / (name + ".png")).string() });
    }

    std::vector<double> ms[3], cpuMs[3], peak;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; k++) {
            const int i = (k + round) % 3;
            const Run r = i == 0 ? RunChild(batch) : i == 1 ? RunEach(oneEach) : RunEach(tmxEach, tmxEnv.Get());
            if (r.ms < 0) {
                state.SkipWithError(i == 2 ? "tmxrasterizer failed on a map of the batch"
                                           : "levelrender failed on the batch (run from the repository root)");
                fs::remove_all(dir);
                return;
            }
            ms[i].push_back(r.ms);
            cpuMs[i].push_back(r.cpuMs);
        }
        peak.push_back(RunChild(batch, environ, true, Measure::Peak).peakMb);
        round++;
    }
    for (int i = 0; i < Levels; ++i) {
        const std::string name = "level" + std::to_string(i) + ".png";
        if (!SameFiles(batchOut / name, oneOut / name)) {
            state.SkipWithError(("the batch drew " + name + " otherwise than a run of its own").c_str());
            fs::remove_all(dir);
            return;
        }
    }
    state.counters["batch_ms"] = Median(ms[0]);
    state.counters["one_process_each_ms"] = Median(ms[1]);
    state.counters["tmxrasterizer_each_ms"] = Median(ms[2]);
    state.counters["speedup_over_one_process_each"] = Median(ms[1]) / Median(ms[0]);
    state.counters["speedup_over_tmxrasterizer_each"] = Median(ms[2]) / Median(ms[0]);
    state.counters["cpu_speedup_over_tmxrasterizer_each"] = Median(cpuMs[2]) / Median(cpuMs[0]);
    state.counters["ms_per_level"] = Median(ms[0]) / Levels;
    state.counters["batch_peak_MB"] = Median(peak);
    fs::remove_all(dir);
}
BENCHMARK(BM_Batch_LevelRender_vs_OneProcessEach)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
