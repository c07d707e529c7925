// Times every kernel in both sets, on the inputs that the tests compare them with.
#include "h264/kernels/kernel_cases.h"

#include <benchmark/benchmark.h>

namespace zt
{
namespace
{

void TimeKernel(benchmark::State& state, const KernelCase& kernel, H264KernelSet set)
{
    std::mt19937 random(1);
    KernelArena arena;
    FillArena(arena, random);
    const H264KernelTable& table = H264D_GetKernelTable(set);
    for ([[maybe_unused]] auto iteration : state)
        kernel.run(table, arena);
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const KernelCase& kernel : AllKernelCases())
    {
        benchmark::RegisterBenchmark((kernel.name + "/portable").c_str(), TimeKernel, kernel, H264KernelSet::Portable);
        benchmark::RegisterBenchmark((kernel.name + "/sse2").c_str(), TimeKernel, kernel, H264KernelSet::Sse2);
    }
    return true;
}();

} // namespace
} // namespace zt
