// growth_bench.cpp -- how cost grows: the same work on 1,000, 10,000,
// 100,000 and 1,000,000 blocks (or map cells), in one table, so that a
// newcomer sees where cost stops growing with the work alone.
//
//   editor_bench --benchmark_filter=Growth      (from the repository root)
//
// In-process pieces, on levels of N blocks:
//   read   LoadLvlFile of a level written by SaveLvlFile (varied blocks, as
//          bench/levelio_bench.cpp writes them), into an empty Tile2
//   write  SaveLvlFile of the level in Tile2 (it ends with the data on disk)
//   frame  one Game_Main with the demo tile set, the blocks placed over the
//          canvas as bench/frame_bench.cpp places them
//   move   one MoveRule with nothing held in the "Power Up's" set, the rule
//          that scans the level most (bench/editing_bench.cpp)
// Whole processes, levelconvert as tiled_bench.cpp runs it:
//   export a level of N blocks to TMX
//   import a TMX map whose tile layer has N cells (CSV), every cell a block
//
// Time: in-process, each piece runs until 0.2 s have passed (at least
// once); the first run (cold caches, and for a read the list's memory handed
// out) is shown apart from the mean of the others.  Whole processes: the
// median of three runs, one run at 1,000,000.
//
// Peak memory:
//   in-process  each size of each piece runs in a fresh editor_bench of its
//               own (started with LE_GROWTH_CHILD set), so no memory freed by
//               a smaller size is reused.  After the inputs are built (and
//               the window made, for a frame) the child resets its
//               high-water mark to what it holds (writing 5 to
//               /proc/self/clear_refs), runs the piece once, and reports how
//               far VmHWM (/proc/self/status) rose: what the piece itself
//               needs.  For a read, that includes the list it builds.
//   processes   GNU time's maximum resident set (/usr/bin/time -f %M) of a
//               run of its own, as render_bench and tiled_bench take it;
//               that includes the program's start (a few MB), so the column
//               that shows growth is the added memory per added block.
//
// The column "x10" is a row's time over the time of the row ten times
// smaller: 10 is linear.  A row above 15 is marked "<-- faster than linear"
// in the output, and the note for its piece (Notes below) is printed.
//
// What grows faster than linear, and why (from the code):
//   - A pointer move.  MoveRule -> checkBlocks scans the whole list three
//     times (pick-up from the top, stamping, the placement test), each a
//     single pass with no inner loop, so the work is linear; the time per
//     block is not, because a Sprite is 168 bytes (the carried color[68])
//     and every scan pulls one or two cache lines a block from wherever the
//     list lives: the 512 KB L2 holds about 3,000 blocks, the 32 MB L3
//     (shared with the machine's other work) about 200,000, and at 1,000,000
//     blocks (168 MB) each move streams 500 MB from main memory.  Seen here:
//     about 2, 4, 6 and 30 ns a block.  editing_bench's plain one-field pass
//     (BM_ScanBaseline) climbs the same way up to 100,000.
//   - A read and an export, mildly (about x12 at 1,000,000): the same
//     effect on the list a read fills, and on the list and the whole
//     document (WriteTmx builds it in one string) an export holds.
// Below about 10,000 blocks fixed costs lead (opening and syncing the file,
// starting the process, the frame's canvas and palette), so time per block
// falls as N grows; that is not growth.  No piece's memory grows faster
// than its blocks: a read keeps 172 bytes a block (the list, reserved a
// sixteenth over), a write, a frame and a move need nothing per block, and
// levelconvert about 530 bytes a block exporting, 250 importing.
#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "model/Editing.h"
#include "model/Main.h"
#include "platform/codecs/imagecodec.h"
#include "resources/resource.h"
#include "shell/WinMain.h"

#include "bench_levels.h"
#include "child_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32

namespace {

namespace fs = std::filesystem;

const int Sizes[] = { 1000, 10000, 100000, 1000000 };
const char* const Pieces[] = { "read", "write", "frame", "move" };

// The folder every file of this benchmark goes in, shared with the children
// through LE_GROWTH_CHILD.
fs::path MakeFolder()
{
    char name[] = "/tmp/growth_bench.XXXXXX";
    const char* made = mkdtemp(name);
    return made ? fs::path(made) : fs::temp_directory_path();
}

std::string LevelPath(const fs::path& dir, int blocks)
{
    return (dir / ("level" + std::to_string(blocks) + ".lvl")).string();
}

// --- the in-process pieces, each run in a child ---------------------------

// The process's high-water mark of resident memory, in bytes.
double HighWaterBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    return 0;
}

// Lowers the high-water mark to what the process holds now, so that what
// building the inputs took is not counted.
void ResetHighWater()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The levels of the benchmarks of each piece (bench_levels.h).
void VariedLevel(int blocks)
{
    Tile2 = bench_levels::VariedBlocks(blocks);
    // Names that load nothing, so a read reads only the blocks.
    std::strcpy(tiles, "no-image.bmp");
    std::strcpy(mask, "no-mask.bmp");
}

void CanvasLevel(int blocks) { Tile2 = bench_levels::CanvasBlocks(blocks); }

using bench_levels::PointerX;
using bench_levels::PointerY;

// Stamping in "Power Up's" with the button held: the move that scans the
// level three times.
void StampingLevel(int blocks)
{
    bench_levels::PointerScene(blocks);
    ObjSetSel = ID_TILESETS_POWERUPS;
    LeftButtonDown = true;
}

HWND EditorWindow()
{
    UseOffscreenWindows();
    HWND w = CreateMainWindow(GetModuleHandleA(nullptr), false);
    Game_Init(w);
    LoadTileFile("examples/demo.til");
    return w;
}

// What a child measures of its piece.
struct PieceRun {
    double firstNs = 0;   // the first run: cold caches, and for a read the list's memory handed out
    double ns = 0;        // each later run, on average (the first when there is only one)
    int runs = 0;
    double peak = 0;      // bytes the high-water mark rose in the first run
};

// One piece on `blocks` blocks: builds its inputs, then measures its peak
// and its time.  False when it could not run.
bool RunPiece(const std::string& piece, int blocks, const fs::path& dir, PieceRun& m)
{
    HWND hWnd = piece == "frame" ? EditorWindow() : nullptr;
    const std::string level = LevelPath(dir, blocks), copy = (dir / "copy.lvl").string();
    if (piece == "frame" && (!hWnd || !HDC(bmoBlock)))
        return false;
    Tile2.clear();
    if (piece == "write")
        VariedLevel(blocks);
    else if (piece == "frame")
        CanvasLevel(blocks);
    else if (piece == "move")
        StampingLevel(blocks);

    auto once = [&] {
        if (piece == "read") {
            Tile2.clear();   // keeps its memory after the first run
            LoadLvlFile(level.c_str());
        } else if (piece == "write")
            SaveLvlFile(copy.c_str());
        else if (piece == "frame")
            Game_Main(hWnd);
        else
            MoveRule(PointerX, PointerY);
    };
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::nano>(Clock::now() - t).count(); };
    ResetHighWater();
    const double before = HighWaterBytes();
    const Clock::time_point first = Clock::now();
    once();
    m.firstNs = since(first);
    m.peak = HighWaterBytes() - before;
    m.runs = 1;
    const Clock::time_point later = Clock::now();
    while (m.firstNs + since(later) < 2e8) {
        once();
        m.runs++;
    }
    m.ns = m.runs > 1 ? since(later) / (m.runs - 1) : m.firstNs;
    return Tile2.size() == size_t(blocks);   // a read read every block; a move changed none
}

// The child: LE_GROWTH_CHILD is "PIECE BLOCKS FOLDER"; the result,
// "FIRST-NS NS RUNS PEAK", goes to FOLDER/result.
void GrowthChild(benchmark::State& state)
{
    std::string piece, folder;
    int blocks = 0;
    std::istringstream(std::getenv("LE_GROWTH_CHILD")) >> piece >> blocks >> folder;
    PieceRun m;
    for (auto _ : state) {
        if (!RunPiece(piece, blocks, folder, m)) {
            state.SkipWithError("the piece did not run (run from the repository root)");
            return;
        }
    }
    std::ofstream(fs::path(folder) / "result") << m.firstNs << ' ' << m.ns << ' ' << m.runs << ' ' << m.peak << '\n';
}

// --- the parent: the table -------------------------------------------------

struct Row {
    const char* piece;
    int n;
    int runs;
    double firstNs;   // in-process only: the first run
    double ns;        // per run of the piece after the first (median for whole processes)
    double peak;      // bytes: the rise of VmHWM, or a whole process's peak
};

// Runs one in-process piece in a fresh copy of this program.
bool MeasureInChild(const char* piece, int blocks, const fs::path& dir, Row& row)
{
    std::vector<std::string> text = { std::string("LE_GROWTH_CHILD=") + piece + " " + std::to_string(blocks) +
                                      " " + dir.string() };
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "LE_GROWTH_CHILD=", 16) != 0)
            text.push_back(*e);
    std::vector<char*> env;
    for (std::string& t : text)
        env.push_back(t.data());
    env.push_back(nullptr);
    fs::remove(dir / "result");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    if (RunChild({ self, "--benchmark_filter=^GrowthChild/" }, env.data()).ms < 0)
        return false;
    std::ifstream result(dir / "result");
    row = { piece, blocks, 0, 0, 0, 0 };
    return bool(result >> row.firstNs >> row.ns >> row.runs >> row.peak);
}

// A 12-frame strip of 32 x 32 and its mask as BMPs, for the exported levels.
void WriteStrip(const fs::path& dir)
{
    std::vector<uint32_t> strip(size_t(384) * 32), mask(strip.size());
    for (size_t i = 0; i < strip.size(); i++) {
        const bool hole = (i % 384) % 32 < 4;
        strip[i] = hole ? 0xFF000000u : 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        mask[i] = hole ? 0xFFFFFFFFu : 0xFF000000u;
    }
    std::ofstream(dir / "strip.bmp", std::ios::binary) << EncodeBmp24(strip.data(), 384, 32);
    std::ofstream(dir / "mask.bmp", std::ios::binary) << EncodeBmp24(mask.data(), 384, 32);
    std::string png, why;
    if (EncodePngPixels(strip.data(), 384, 32, false, png, why))
        std::ofstream(dir / "strip.png", std::ios::binary) << png;
}

// A level of `blocks` blocks spread over 4000 x 4000, as tiled_bench's.
std::string WriteSpreadLevel(const fs::path& dir, int blocks)
{
    std::string level = "strip.bmp mask.bmp\r\n";
    uint32_t seed = 1;
    for (int i = 0; i < blocks; i++) {
        seed = seed * 1103515245u + 12345u;
        const int x = int(seed >> 8) % 4000, y = int(seed >> 4) % 4000, frame = 1 + int(seed >> 20) % 12;
        level += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(frame) + " " +
                 std::to_string(i % 7 == 0 ? 3 : 0) + " 32 32\r\n";
    }
    const fs::path path = dir / ("spread" + std::to_string(blocks) + ".lvl");
    std::ofstream(path, std::ios::binary) << level;
    return path.string();
}

// A TMX map 1,000 cells wide whose one CSV tile layer has `cells` cells,
// none empty, over the 12 tiles of strip.png.
std::string WriteGridMap(const fs::path& dir, int cells)
{
    const int columns = 1000, rows = cells / columns;
    std::string map = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
                      "renderorder=\"right-down\" width=\"" + std::to_string(columns) + "\" height=\"" +
                      std::to_string(rows) + "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\" "
                      "nextlayerid=\"2\" nextobjectid=\"1\">\n"
                      " <tileset firstgid=\"1\" name=\"strip\" tilewidth=\"32\" tileheight=\"32\" "
                      "tilecount=\"12\" columns=\"12\">\n"
                      "  <image source=\"strip.png\" width=\"384\" height=\"32\"/>\n"
                      " </tileset>\n"
                      " <layer id=\"1\" name=\"ground\" width=\"" + std::to_string(columns) + "\" height=\"" +
                      std::to_string(rows) + "\">\n  <data encoding=\"csv\">\n";
    for (int i = 0; i < cells; i++) {
        map += std::to_string(1 + (i * 7) % 12);
        map += i + 1 == cells ? "\n" : (i + 1) % columns == 0 ? ",\n" : ",";
    }
    map += "</data>\n </layer>\n</map>\n";
    const fs::path path = dir / ("grid" + std::to_string(cells) + ".tmx");
    std::ofstream(path, std::ios::binary) << map;
    return path.string();
}

// levelconvert on `args` as whole processes: the median time of `runs`
// runs, and the peak of one more under GNU time.
bool MeasureProcess(const char* piece, int n, std::vector<std::string> args, Row& row)
{
    args.insert(args.begin(), LE_LEVELCONVERT);
    const int runs = n >= 1000000 ? 1 : 3;
    std::vector<double> ms;
    for (int r = 0; r < runs; r++) {
        const ChildRun run = RunChild(args);
        if (run.ms < 0)
            return false;
        ms.push_back(run.ms);
    }
    const ChildRun peak = RunChild(args, environ, true, Measure::Peak);
    if (peak.ms < 0)
        return false;
    row = { piece, n, runs, 0, Median(ms) * 1e6, peak.peakMb * 1024.0 * 1024.0 };
    return true;
}

// Why a piece's time grows faster than its blocks, for the pieces where
// this is known (the header says more).
struct Note {
    const char* piece;
    const char* why;
};
const Note Notes[] = {
    { "move", "move: each of its three passes over the list is linear, but a block takes 168 bytes, so the list\n"
              "  leaves the L2 cache near 3,000 blocks and the L3 near 200,000; from there each pass streams the\n"
              "  whole list from main memory (168 MB at 1,000,000 blocks)" },
    { "read", "read: the list it fills (168 bytes a block) outgrows the caches as the move's does" },
};

void PrintNotes(const std::vector<Row>& rows, const std::vector<bool>& steep)
{
    for (const Note& note : Notes)
        for (size_t i = 0; i < rows.size(); i++)
            if (steep[i] && std::strcmp(rows[i].piece, note.piece) == 0) {
                std::printf("faster than linear: %s.\n", note.why);
                break;
            }
}

void PrintTable(const std::vector<Row>& rows)
{
    std::printf("\nHow cost grows (in-process peak: rise of VmHWM in a fresh process per row; "
                "levelconvert: GNU time's maximum resident set of the whole process)\n");
    std::printf("%-7s %9s %5s %11s %9s %10s %6s %10s %8s %11s\n", "piece", "blocks", "runs", "ms", "ns/block",
                "1st ns/blk", "x10", "peak MB", "B/block", "B/added blk");
    std::vector<bool> steeps(rows.size(), false);
    for (size_t i = 0; i < rows.size(); i++) {
        const Row& r = rows[i];
        const Row* smaller = i > 0 && rows[i - 1].piece == r.piece ? &rows[i - 1] : nullptr;
        char step[16] = "", added[24] = "", first[24] = "";
        if (smaller) {
            std::snprintf(step, sizeof step, "%.1f", r.ns / smaller->ns);
            std::snprintf(added, sizeof added, "%.0f", (r.peak - smaller->peak) / double(r.n - smaller->n));
        }
        if (r.firstNs > 0)
            std::snprintf(first, sizeof first, "%.1f", r.firstNs / r.n);
        const bool steep = smaller && r.ns / smaller->ns > 15;
        steeps[i] = steep;
        std::printf("%-7s %9d %5d %11.3f %9.1f %10s %6s %10.2f %8.1f %11s%s\n", r.piece, r.n, r.runs, r.ns / 1e6,
                    r.ns / r.n, first, step, r.peak / (1024.0 * 1024.0), r.peak / r.n, added,
                    steep ? "  <-- faster than linear" : "");
    }
    std::printf("ms and ns/block: in-process, the mean of the runs after the first; levelconvert, the median.\n"
                "x10: this row's time over the row ten times smaller (10 is linear).\n"
                "The machine is shared: single runs move by tens of percent; read the x10 column "
                "for trends, not the third digit.\n");
    PrintNotes(rows, steeps);
}

void Growth(benchmark::State& state)
{
    const fs::path dir = MakeFolder();
    for (int n : Sizes) {   // the levels the children read
        VariedLevel(n);
        SaveLvlFile(LevelPath(dir, n).c_str());
    }
    Tile2.clear();
    Tile2.shrink_to_fit();
    WriteStrip(dir);

    std::vector<Row> rows;
    for (auto _ : state) {
        rows.clear();
        for (const char* piece : Pieces)
            for (int n : Sizes) {
                Row row;
                if (!MeasureInChild(piece, n, dir, row)) {
                    state.SkipWithError("a child did not run its piece (run from the repository root)");
                    fs::remove_all(dir);
                    return;
                }
                rows.push_back(row);
            }
        for (int n : Sizes) {
            Row row;
            const std::string level = WriteSpreadLevel(dir, n);
            if (!MeasureProcess("export", n, { level, "--output", (dir / "out.tmx").string() }, row))
                state.SkipWithError("levelconvert could not export a level");
            else
                rows.push_back(row);
        }
        for (int n : Sizes) {
            Row row;
            const std::string map = WriteGridMap(dir, n);
            if (!MeasureProcess("import", n, { map, "--output", (dir / "back.lvl").string() }, row))
                state.SkipWithError("levelconvert could not import a map");
            else
                rows.push_back(row);
        }
    }
    PrintTable(rows);
    fs::remove_all(dir);
}

// The parent's table, or in a child (LE_GROWTH_CHILD set) the one piece.
const bool registered = [] {
    if (std::getenv("LE_GROWTH_CHILD"))
        benchmark::RegisterBenchmark("GrowthChild", GrowthChild)->Iterations(1);
    else
        benchmark::RegisterBenchmark("Growth", Growth)->Iterations(1)->Unit(benchmark::kSecond);
    return true;
}();

} // namespace

#endif
