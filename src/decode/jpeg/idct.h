#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/jpeg_tables.h"

namespace zt
{

/// The dequantised coefficients of one block, each at the place that JPGD_InitIdctPermutation gives it.
struct alignas(16) JpegBlock
{
    int16_t as16Coeff[kJpegBlockSize];
};

/// Maps a row-major index to its place in a JpegBlock, whose rows hold x0 x2 x4 x6 x1 x3 x5 x7: the inputs of the even
/// half of a transform, and then those of the odd half.
constexpr std::array<uint8_t, kJpegBlockSize> JPGD_InitIdctPermutation()
{
    std::array<uint8_t, kJpegBlockSize> places{};
    for (size_t index = 0; index < places.size(); ++index)
    {
        const size_t column = index % kJpegBlockSide;
        places[index] = static_cast<uint8_t>(index - column + column / 2 + column % 2 * (kJpegBlockSide / 2));
    }
    return places;
}

/// Transforms a block and writes its 8 x 8 samples, level-shifted and clamped.
using JpegIdct = void (*)(const JpegBlock& block, uint8_t* samples, size_t stride);

/// The two round differently: single samples differ by one.
void JPGD_Idct8x8_C(const JpegBlock& block, uint8_t* samples, size_t stride);
void JPGD_Idct8x8_SSE2(const JpegBlock& block, uint8_t* samples, size_t stride);

} // namespace zt
