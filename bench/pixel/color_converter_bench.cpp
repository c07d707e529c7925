/*
 * Measures the I420 converters on a 1280x720 noise picture. Each iteration runs the same function
 * twice, first with the CPU level capped at none and then at SSE2, and adds up the processor time
 * of either run. The sums end as averages per iteration and as their ratio, the speedup.
 */
#include <benchmark/benchmark.h>

#include "base/cpu_level.h"
#include "pixel/color_converter.h"
#include "platform/clock.h"
#include "support/test_picture.h"

namespace zt
{
namespace
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

/// Converts a picture with and without SSE2 in turn, so that both see the same machine.
void Convert(benchmark::State& state, PixelConverter* convert, int32_t bytesPerPixel)
{
    const test::TestPicture picture = test::TestPicture::Noise(kWidth, kHeight);
    std::vector<uint8_t> image(kWidth * kHeight * bytesPerPixel);
    const auto microseconds = [&](CpuLevel level) {
        // Set before the clock is read, so that the capping itself isn't timed.
        const CCpuLevelCap cap(level);
        const auto start = ProcessCpuTime();
        convert(picture.y.data(), picture.strideY, picture.u.data(), picture.v.data(), picture.strideUV, image.data(),
                kWidth, kHeight, kWidth * bytesPerPixel);
        return static_cast<double>((ProcessCpuTime() - start).count());
    };

    double plain = 0;
    double sse2 = 0;
    for (auto _ : state)
    {
        plain += microseconds(CPU_LEVEL_NONE);
        sse2 += microseconds(CPU_LEVEL_SSE2);
    }
    state.counters["plain_us"] = {plain, benchmark::Counter::kAvgIterations};
    state.counters["sse2_us"] = {sse2, benchmark::Counter::kAvgIterations};
    state.counters["speedup"] = plain / sse2;
}

// The last argument must fit the format, as it sizes the image and its stride: 3 for Rgb24 gives
// 3840 bytes a line.
BENCHMARK_CAPTURE(Convert, Yuy2, CColorConverter::CSC_I420ToYuy2_MMX, 2);
BENCHMARK_CAPTURE(Convert, Uyvy, CColorConverter::CSC_I420ToUyvy_MMX, 2);
BENCHMARK_CAPTURE(Convert, Rgb32, CColorConverter::CSC_I420ToRgb32_MMX, 4);
BENCHMARK_CAPTURE(Convert, Rgb24, CColorConverter::CSC_I420ToRgb24_MMX, 3);
BENCHMARK_CAPTURE(Convert, Rgb565, CColorConverter::CSC_I420ToRgb565_MMX, 2);
BENCHMARK_CAPTURE(Convert, Rgb555, CColorConverter::CSC_I420ToRgb555_MMX, 2);

} // namespace
} // namespace zt
