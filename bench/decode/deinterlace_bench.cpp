// The deinterlacer's plain path against its SSE2 path, in alternating turns. The counter "speedup" is to be at least 3.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

#include "base/cpu_level.h"
#include "ztplayer/deinterlace.h"

namespace zt
{
namespace
{

constexpr int kWidth = 704;
constexpr int kLines = 288;
constexpr int kFieldBytes = kWidth * kLines;
constexpr int kDistinctFields = 3;
constexpr int kFramesPerTurn = 50;

/// The first fields pay for the pages of the history.
constexpr int kWarmUpFields = 4;

/// The fields lie one behind the other; their luma serves as their chroma too.
double Seconds(CpuLevel level, const std::vector<uint8_t>& fields)
{
    const CCpuLevelCap cap(level);
    DeintHandle* handle = nullptr;
    VN_InitDeinterlace(&handle);
    std::vector<uint8_t> y(2 * kFieldBytes), u(kFieldBytes / 2), v(kFieldBytes / 2);

    std::clock_t start = 0;
    for (int index = 0; index < kWarmUpFields + 2 * kFramesPerTurn; ++index)
    {
        if (index == kWarmUpFields)
            start = std::clock();
        const uint8_t* const field = &fields[index % kDistinctFields * kFieldBytes];
        VN_Deinterlace(handle, y.data(), u.data(), v.data(), field, field, field, kWidth, kLines, kWidth, kWidth / 2,
                       kWidth, kWidth / 2, index % 2 ? DEINT_MODE_MERGE : DEINT_MODE_STORE);
    }
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    VN_ReleaseDeinterlace(handle);
    return seconds;
}

/// The noise decides how much of the picture counts as still.
void Deinterlace576i(benchmark::State& state, unsigned noise)
{
    std::vector<uint8_t> fields(kDistinctFields * kFieldBytes);
    std::ranges::generate(fields, [noise, random = std::minstd_rand()]() mutable { return random() % noise; });

    double plain = 0;
    double sse2 = 0;
    for ([[maybe_unused]] const auto turn : state)
    {
        plain += Seconds(CPU_LEVEL_SSE, fields);
        sse2 += Seconds(CPU_LEVEL_SSE2, fields);
    }
    state.counters["ms_per_frame"] = 1000 * sse2 / double(state.iterations() * kFramesPerTurn);
    state.counters["speedup"] = plain / sse2;
}

BENCHMARK_CAPTURE(Deinterlace576i, still, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deinterlace576i, moving, 256)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zt
