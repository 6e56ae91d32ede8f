// levelio_bench.cpp -- reading and writing a level of 1,000,000 blocks,
// beside the classic iostream reader (ifstream >> int) and writer
// (ofstream <<) on the same file in the same run.  Both writers end with
// the data on disk (fsync), so the comparison is at equal durability.
//
// The reader is also measured beside a plain chunked std::from_chars parse
// of the same numbers.  All three readers build the same list: the blocks
// appended to Tile2 through the template Tile.
//
// Figures are bytes of level file per second.  Every reader appends to an
// emptied Tile2 that keeps its memory, so what is measured is the reading,
// not the system handing out the list's memory anew (168 MB, which on a
// virtual machine can take longer than the reading).  LevelRead_Ratios runs
// the three readers in turn within each iteration, so that a busy machine
// slows them alike, and gives the ratios as counters:
//   iostream_over_program    how many times faster than ifstream >> int
//   program_over_from_chars  how many times slower than from_chars
// each from thread CPU time (cpu_) and from wall-clock time (wall_), and the
// same two from CPU time less the time of appending the million blocks
// alone (cpu_parse_), which all three share; cpu_append_share_of_program
// says how much of the program's reading that appending is.
#include "files/File_Manager.h"
#include "model/Main.h"

#include "bench_levels.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Blocks = 1000000;

// A level of varied blocks (negative positions, multi-digit fields), written
// once per run by the program's own writer.
struct LevelOnDisk {
    std::string folder, path, copy;
    std::vector<Sprite> blocks;
    long long bytes = 0;

    LevelOnDisk()
    {
        char pattern[] = "/tmp/leveledit-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        path = folder + "/level.lvl";
        copy = folder + "/copy.lvl";

        blocks = bench_levels::VariedBlocks(Blocks);
        // Names that load nothing, so both readers do the same work.
        std::strcpy(tiles, "no-image.bmp");
        std::strcpy(mask, "no-mask.bmp");
        Tile2 = blocks;
        SaveLvlFile(path.c_str());
        Tile2.clear();
        struct stat info;
        bytes = stat(path.c_str(), &info) == 0 ? info.st_size : 0;
    }
    ~LevelOnDisk()
    {
        std::remove(path.c_str());
        std::remove(copy.c_str());
        rmdir(folder.c_str());
    }
};

LevelOnDisk& Level()
{
    static LevelOnDisk level;
    return level;
}

// Empties Tile2 but keeps room for the whole level, its pages already
// touched, so that no reader pays for the system handing out the memory.
void EmptyListWithRoom()
{
    if (Tile2.capacity() < size_t(Blocks) * 17 / 16) {
        std::vector<Sprite>().swap(Tile2);
        Tile2.assign(size_t(Blocks) * 17 / 16, Sprite{});
    }
    Tile2.clear();
}

void ReadWithProgram(const LevelOnDisk& level)
{
    LoadLvlFile(level.path.c_str());
}

void ReadWithIostream(const LevelOnDisk& level)
{
    std::ifstream in(level.path);
    std::string image, maskName;
    in >> image >> maskName;
    int x, y, type, powerUp, width, height;
    while (in >> x >> y >> type >> powerUp >> width >> height) {
        Tile.x = short(x);
        Tile.y = short(y);
        Tile.type = short(type);
        Tile.PowerUpType = short(powerUp);
        Tile.width = short(width);
        Tile.height = short(height);
        Tile2.push_back(Tile);
    }
}

// The plain way to parse the numbers fast: read 64 KiB at a time, carry a
// number cut by the chunk's edge over to the next chunk, and let
// std::from_chars convert each one.
void ReadWithFromChars(const LevelOnDisk& level)
{
    constexpr std::size_t Chunk = 64 * 1024;
    std::vector<char> buffer(Chunk + 64);
    FILE* file = std::fopen(level.path.c_str(), "rb");
    if (!file)
        return;
    bool header = true;
    int field = 0;
    int values[6];
    std::size_t kept = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data() + kept, 1, Chunk, file);
        const bool last = got == 0;
        const char* p = buffer.data();
        const char* end = p + kept + got;
        if (header) {
            const char* line = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            p = line ? line + 1 : end;
            header = false;
        }
        for (;;) {
            while (p != end && (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t'))
                ++p;
            const char* start = p;
            while (p != end && *p != ' ' && *p != '\r' && *p != '\n' && *p != '\t')
                ++p;
            if (p == end && !last) {   // the number may go on in the next chunk
                p = start;
                break;
            }
            if (start == p)
                break;
            int value = 0;
            if (std::from_chars(start, p, value).ec != std::errc())
                break;
            values[field++] = value;
            if (field == 6) {
                Tile.x = short(values[0]);
                Tile.y = short(values[1]);
                Tile.type = short(values[2]);
                Tile.PowerUpType = short(values[3]);
                Tile.width = short(values[4]);
                Tile.height = short(values[5]);
                Tile2.push_back(Tile);
                field = 0;
            }
        }
        if (last)
            break;
        kept = std::size_t(end - p);
        std::memmove(buffer.data(), p, kept);
    }
    std::fclose(file);
}

// What every reader does besides reading: appending a million copies of
// Tile, 168 MB.  Where memory is slow this is most of each reader's time.
void AppendOnly(const LevelOnDisk&)
{
    for (int i = 0; i < Blocks; ++i) {
        Tile2.push_back(Tile);
        Tile2.back().x = short(i);
    }
}

// Thread CPU time and wall-clock time, in seconds.
struct Clock {
    double cpu, wall;
    static Clock Now()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        return { double(t.tv_sec) + double(t.tv_nsec) * 1e-9, wall };
    }
};

void LevelRead_Ratios(benchmark::State& state)
{
    LevelOnDisk& level = Level();
    EmptyListWithRoom();
    void (*const readers[4])(const LevelOnDisk&) = { ReadWithProgram, ReadWithFromChars, ReadWithIostream, AppendOnly };
    double cpu[4] = {}, wall[4] = {};
    bool complete = true;
    for (auto _ : state) {
        for (int r = 0; r < 4; ++r) {
            EmptyListWithRoom();
            const Clock start = Clock::Now();
            readers[r](level);
            const Clock stop = Clock::Now();
            cpu[r] += stop.cpu - start.cpu;
            wall[r] += stop.wall - start.wall;
            complete = complete && Tile2.size() == size_t(Blocks);
        }
    }
    if (!complete)
        state.SkipWithError("a reader did not read every block");
    state.counters["cpu_iostream_over_program"] = cpu[2] / cpu[0];
    state.counters["cpu_program_over_from_chars"] = cpu[0] / cpu[1];
    state.counters["wall_iostream_over_program"] = wall[2] / wall[0];
    state.counters["wall_program_over_from_chars"] = wall[0] / wall[1];
    // The same without the appending that all of them share.
    state.counters["cpu_append_share_of_program"] = cpu[3] / cpu[0];
    state.counters["cpu_parse_iostream_over_program"] = (cpu[2] - cpu[3]) / (cpu[0] - cpu[3]);
    state.counters["cpu_parse_program_over_from_chars"] = (cpu[0] - cpu[3]) / (cpu[1] - cpu[3]);
    Tile2.clear();
}

void LevelRead_Program(benchmark::State& state)
{
    LevelOnDisk& level = Level();
    EmptyListWithRoom();
    for (auto _ : state) {
        EmptyListWithRoom();
        LoadLvlFile(level.path.c_str());
        benchmark::DoNotOptimize(Tile2.data());
    }
    if (Tile2.size() != size_t(Blocks))
        state.SkipWithError("the program's reader did not read every block");
    state.SetBytesProcessed(state.iterations() * level.bytes);
    Tile2.clear();
}

void LevelRead_ClassicIostream(benchmark::State& state)
{
    LevelOnDisk& level = Level();
    EmptyListWithRoom();
    for (auto _ : state) {
        EmptyListWithRoom();
        ReadWithIostream(level);
        benchmark::DoNotOptimize(Tile2.data());
    }
    if (Tile2.size() != size_t(Blocks))
        state.SkipWithError("the classic reader did not read every block");
    state.SetBytesProcessed(state.iterations() * level.bytes);
    Tile2.clear();
}

void LevelRead_FromChars(benchmark::State& state)
{
    LevelOnDisk& level = Level();
    EmptyListWithRoom();
    for (auto _ : state) {
        EmptyListWithRoom();
        ReadWithFromChars(level);
        benchmark::DoNotOptimize(Tile2.data());
    }
    if (Tile2.size() != size_t(Blocks))
        state.SkipWithError("the from_chars reader did not read every block");
    state.SetBytesProcessed(state.iterations() * level.bytes);
    Tile2.clear();
}

void LevelWrite_Program(benchmark::State& state)
{
    LevelOnDisk& level = Level();
    Tile2 = level.blocks;
    for (auto _ : state)
        SaveLvlFile(level.copy.c_str());
    state.SetBytesProcessed(state.iterations() * level.bytes);
    Tile2.clear();
}

void LevelWrite_ClassicIostream(benchmark::State& state)
{
    LevelOnDisk& level = Level();
    Tile2 = level.blocks;
    for (auto _ : state) {
        {
            std::ofstream out(level.copy, std::ios::binary | std::ios::trunc);
            out << tiles << ' ' << mask << "\r\n";
            for (const Sprite& s : Tile2)
                out << s.x << ' ' << s.y << ' ' << s.type << ' ' << s.PowerUpType << ' ' << s.width << ' '
                    << s.height << "\r\n";
        }
        // The same durability as the program's writer: the data on disk.
        const int fd = open(level.copy.c_str(), O_RDONLY);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
    state.SetBytesProcessed(state.iterations() * level.bytes);
    Tile2.clear();
}

}  // namespace

BENCHMARK(LevelRead_Ratios)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(LevelRead_Program)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelRead_FromChars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelRead_ClassicIostream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelWrite_Program)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelWrite_ClassicIostream)->Unit(benchmark::kMillisecond)->UseRealTime();
