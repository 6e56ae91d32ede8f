// memcpy_bound.h -- the baseline the drawing benchmarks are measured
// against: the time memcpy takes to move the same bytes through the same
// level of the memory hierarchy, measured in the same run.
//
// A blit reads a small strip and reads and writes the back buffer: the
// editor's client area, 784 x 541 pixels of 4 bytes (1.7 MB), which stays
// in the caches from one tile to the next.  So the bound copies a buffer of
// that size, over and over into the same destination, until as many bytes
// have moved as the blit writes: the bytes of its destination pixels.
// The copy reads that many bytes and writes that many.  The blit reads
// each destination pixel and writes it back, the same two transfers of the
// back buffer's lines, and reads its tile and mask besides (8 or 5 bytes a
// pixel more, 32-bit or indexed), from a strip small enough to stay in the
// nearer caches; the bound counts none of those.  A tile's rows rarely
// start on a cache line, so the blit also moves whole lines of which it
// uses part: a row of 32 pixels touches three lines for two lines' pixels.
//
// A single copy of a buffer too large for the caches would run at
// main-memory speed (and memcpy switches to stores that bypass the caches
// for it), several times slower than the caches the blit works in, and
// would flatter every ratio taken against it.
//
// MainMemoryMemcpyNanoseconds is that old bound, kept only so that the
// figures can be set beside those taken against it before.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

// The back buffer of the editor's window: 800 x 600 with a frame and a menu.
const int BackBufferWidth = 784;
const int BackBufferHeight = 541;
const size_t BackBufferBytes = size_t(BackBufferWidth) * BackBufferHeight * 4;

// Nanoseconds of one run of the bound for `bytes`: copies of a back buffer
// into a destination kept warm, the last one cut to what is left.  A
// benchmark calls it beside each pass of its work and keeps the fastest of
// each, so that a busy machine slows both alike.
inline double WarmMemcpyNanoseconds(size_t bytes)
{
    static std::vector<char> from(BackBufferBytes, 1), to(BackBufferBytes, 2);
    const auto start = std::chrono::steady_clock::now();
    for (size_t left = bytes; left > 0;) {
        const size_t n = std::min(left, BackBufferBytes);
        std::memcpy(to.data(), from.data(), n);
        benchmark::ClobberMemory();
        left -= n;
    }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(to.data());
    return std::chrono::duration<double, std::nano>(end - start).count();
}

// The old bound: nanoseconds memcpy needs for `bytes` over buffers too
// large for the caches, the best of several runs, scaled to the size asked
// for.  Main-memory speed; not the bound of any blit.
inline double MainMemoryMemcpyNanoseconds(size_t bytes)
{
    static double nsPerByte = [] {
        const size_t size = size_t(64) << 20;
        std::vector<char> from(size, 1), to(size, 2);
        double best = 1e30;
        for (int run = 0; run < 5; run++) {
            auto start = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), size);
            benchmark::ClobberMemory();
            auto end = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count());
        }
        benchmark::DoNotOptimize(to.data());
        return best / double(size);
    }();
    return nsPerByte * double(bytes);
}
