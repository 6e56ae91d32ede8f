// levelio_bench.cpp -- reading and writing a level of 1,000,000 blocks,
// beside the classic iostream reader (ifstream >> int) and writer
// (ofstream <<) on the same file in the same run.  Both writers end with
// the data on disk (fsync), so the comparison is at equal durability.
//
// Figures are bytes of level file per second; compare each pair as a ratio.
#include "files/File_Manager.h"
#include "model/Main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

        blocks.reserve(Blocks);
        Sprite s = {};
        for (int i = 0; i < Blocks; ++i) {
            s.x = short((i * 37) % 1200 - 100);
            s.y = short((i * 11) % 900 - 50);
            s.type = short(1 + i % 64);
            s.PowerUpType = short(i % 5);
            s.width = 32;
            s.height = short(16 + i % 48);
            blocks.push_back(s);
        }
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

void LevelRead_Program(benchmark::State& state)
{
    LevelOnDisk& level = Level();
    for (auto _ : state) {
        Tile2.clear();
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
    for (auto _ : state) {
        Tile2.clear();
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
        benchmark::DoNotOptimize(Tile2.data());
    }
    if (Tile2.size() != size_t(Blocks))
        state.SkipWithError("the classic reader did not read every block");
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

BENCHMARK(LevelRead_Program)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelRead_ClassicIostream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelWrite_Program)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelWrite_ClassicIostream)->Unit(benchmark::kMillisecond)->UseRealTime();
