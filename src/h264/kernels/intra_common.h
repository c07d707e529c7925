// The scalar steps of intra prediction that both kernel sets take alike.
#pragma once

#include "h264/kernels/kernel_table.h"

#include <bit>
#include <cstdint>

namespace zt
{

template <int Size>
[[gnu::always_inline]] inline int LeftSum(const uint8_t* block)
{
    int sum = 0;
    for (int y = 0; y < Size; ++y)
        sum += block[y * kWorkStride - 1];
    return sum;
}

/// The DC prediction from the sums of the Size samples above a block and to its left.
template <unsigned Size>
[[gnu::always_inline]] inline int IntraDc(int topSum, int leftSum, uint32_t avail)
{
    constexpr int kShift = std::countr_zero(Size);
    constexpr int kMidGrey = 128;
    if ((avail & (kAvailTop | kAvailLeft)) == 0)
        return kMidGrey;

    // Counting one side twice gives the mean of that side alone.
    const int top = (avail & kAvailTop) != 0 ? topSum : leftSum;
    const int left = (avail & kAvailLeft) != 0 ? leftSum : topSum;
    return (top + left + (1 << kShift)) >> (kShift + 1);
}

/// The 4x4 chroma blocks off the diagonal use only the side they touch, if they have it (clause 8.3.4.1).
[[gnu::always_inline]] inline uint32_t ChromaDcAvail(int column, int row, uint32_t avail)
{
    const uint32_t ownSide = avail & (column > row ? kAvailTop : kAvailLeft);
    return column != row && ownSide != 0 ? ownSide : avail;
}

/// A plane prediction: sample (x, y) is Clip1((origin + x * stepX + y * stepY) >> kShift). All fit 16 bits.
struct IntraPlane
{
    static constexpr int kShift = 5;

    int origin;
    int stepX;
    int stepY;
};

/// Clauses 8.3.3.4 (Size 16) and 8.3.4.4 (Size 8).
template <int Size>
[[gnu::always_inline]] inline IntraPlane FitIntraPlane(const uint8_t* block)
{
    constexpr int kMiddle = Size / 2 - 1;
    constexpr int kGain = Size == kMbSize ? 5 : 34;
    const uint8_t* top = block - kWorkStride;
    const uint8_t* left = block - 1;

    int h = 0;
    int v = 0;
    for (int i = 1; i <= Size / 2; ++i)
    {
        h += i * (top[kMiddle + i] - top[kMiddle - i]);
        v += i * (left[(kMiddle + i) * kWorkStride] - left[(kMiddle - i) * kWorkStride]);
    }
    const int a = 16 * (left[(Size - 1) * kWorkStride] + top[Size - 1]);
    const int b = (kGain * h + 32) >> 6;
    const int c = (kGain * v + 32) >> 6;
    return {a - kMiddle * (b + c) + 16, b, c};
}

/// Where the residual of sample (x, y) lies, in a block of up to four 8x8 quadrants.
constexpr int ResidualIndex(int x, int y)
{
    return (y / 8 * 2 + x / 8) * kResidualBlockSize + y % 8 * kResidualStride + x % 8;
}

} // namespace zt
