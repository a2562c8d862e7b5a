#pragma once

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The test command runs every benchmark as a check of its results
// (WMS_BENCH_CHECK set, see BenchMain.cpp): each measure on small data (a few
// thousand rows, made in a temporary WMS_BENCH_DATA folder) with its
// comparison of the two sides, so that a twin cannot drift from the program
// unseen. A benchmark chooses its sizes here.
inline bool BenchChecking()
{
    return std::getenv("WMS_BENCH_CHECK") != nullptr;
}

// full when measuring, small when checking.
template <class T> T BenchSize(T full, T small)
{
    return BenchChecking() ? small : full;
}

// Registers one argument list per size: the full sizes when measuring, the
// small ones when checking.
inline void BenchArgs(benchmark::internal::Benchmark* b, const std::vector<std::int64_t>& full,
                      const std::vector<std::int64_t>& small)
{
    for (const std::int64_t n : BenchChecking() ? small : full)
        b->Arg(n);
}
