// memcpy_bound.h -- the baseline the drawing benchmarks are measured
// against: the time a large memcpy takes to move the same bytes, measured
// in the same run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

// Nanoseconds memcpy needs for `bytes`, the best of several runs over
// buffers too large for the caches, scaled to the size asked for.
inline double MemcpyNanoseconds(size_t bytes)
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
