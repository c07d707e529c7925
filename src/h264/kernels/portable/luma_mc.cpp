// Luma sample interpolation (H.264 clause 8.4.2.2.1). Letters name the samples of Figure 8-4.
#include "h264/kernels/portable/clip.h"
#include "h264/kernels/portable/kernels.h"

#include <cstring>
#include <utility>

namespace zt
{
namespace
{

struct Block
{
    uint8_t* samples;
    ptrdiff_t stride;
};

/// Fills a block with one kind of sample, given the full samples at the same places.
using Interpolator = void(const uint8_t* source, ptrdiff_t stride, Block block, int height);

template <typename Sample>
int SixTap(const Sample* p, ptrdiff_t step)
{
    return p[-2 * step] - 5 * p[-step] + 20 * p[0] + 20 * p[step] - 5 * p[2 * step] + p[3 * step];
}

/// G
template <int Width>
void FullSamples(const uint8_t* source, ptrdiff_t stride, Block block, int height)
{
    for (int y = 0; y < height; ++y)
        std::memcpy(block.samples + y * block.stride, source + y * stride, Width);
}

/// h when Vertical, else b
template <int Width, bool Vertical>
[[gnu::noinline]] void HalfSamples(const uint8_t* source, ptrdiff_t stride, Block block, int height)
{
    for (int y = 0; y < height; ++y)
    {
        uint8_t row[Width];
        for (int x = 0; x < Width; ++x)
            row[x] = Clip1((SixTap(source + y * stride + x, Vertical ? stride : 1) + 16) >> 5);
        std::memcpy(block.samples + y * block.stride, row, Width);
    }
}

/// j
template <int Width>
[[gnu::noinline]] void CentreSamples(const uint8_t* source, ptrdiff_t stride, Block block, int height)
{
    int16_t sums[(kMbSize + 5) * Width];
    for (int y = 0; y < height + 5; ++y)
        for (int x = 0; x < Width; ++x)
            sums[y * Width + x] = static_cast<int16_t>(SixTap(source + (y - 2) * stride + x, 1));

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < Width; ++x)
            block.samples[y * block.stride + x] = Clip1((SixTap(&sums[(y + 2) * Width + x], Width) + 512) >> 10);
}

/// The samples at a position of the half-sample grid, given in quarters: 0, 2 or 4.
template <int Width, int X, int Y>
void GridSamples(const H264McRequest& request, Block block, int height)
{
    constexpr Interpolator* kKinds[2][2] = {{FullSamples<Width>, HalfSamples<Width, true>},
                                            {HalfSamples<Width, false>, CentreSamples<Width>}};
    const ptrdiff_t stride = request.nLumaStride;
    kKinds[X == 2][Y == 2](request.pu8SrcY + Y / 4 * stride + X / 4, stride, block, height);
}

template <int Width>
[[gnu::noinline]] void AverageInto(Block block, const uint8_t* other, int height)
{
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = block.samples + y * block.stride;
        for (int x = 0; x < Width; ++x)
            row[x] = static_cast<uint8_t>((row[x] + other[y * Width + x] + 1) >> 1);
    }
}

/// A quarter sample is the average of the two nearest on the half-sample grid.
template <int Width, int Height, int FracX, int FracY>
void H264D_LumaMc_C(const H264McRequest& request)
{
    constexpr int kOddX = FracX % 2;
    constexpr int kOddY = FracY % 2;
    const Block block = {request.pu8DstY, request.nDstStride};
    if constexpr (kOddX == 0 && kOddY == 0)
    {
        GridSamples<Width, FracX, FracY>(request, block, Height);
    }
    else
    {
        // Of the two diagonals, the one that joins half samples: it avoids G and j.
        constexpr int kStepY = FracX == FracY ? -kOddY : kOddY;
        uint8_t other[Width * Height];
        GridSamples<Width, FracX - kOddX, FracY - kStepY>(request, block, Height);
        GridSamples<Width, FracX + kOddX, FracY + kStepY>(request, {other, Width}, Height);
        AverageInto<Width>(block, other, Height);
    }
}

template <int Width, int Height>
constexpr H264LumaMcKernels kKernels = []<int... Position>(std::integer_sequence<int, Position...>)
{
    return H264LumaMcKernels{H264D_LumaMc_C<Width, Height, Position / 4, Position % 4>...};
}
(std::make_integer_sequence<int, 16>());

} // namespace

constexpr H264LumaMcKernels g_apfnLumaMc4x4_C = kKernels<4, 4>;
constexpr H264LumaMcKernels g_apfnLumaMc4x8_C = kKernels<4, 8>;
constexpr H264LumaMcKernels g_apfnLumaMc8x4_C = kKernels<8, 4>;
constexpr H264LumaMcKernels g_apfnLumaMc8x8_C = kKernels<8, 8>;
constexpr H264LumaMcKernels g_apfnLumaMc8x16_C = kKernels<8, 16>;
constexpr H264LumaMcKernels g_apfnLumaMc16x8_C = kKernels<16, 8>;
constexpr H264LumaMcKernels g_apfnLumaMc16x16_C = kKernels<16, 16>;

} // namespace zt
