#pragma once

#include <cstdint>

namespace zt
{

enum class PixelLayout
{
    Yuy2,
    Uyvy,
    Rgb32,
    Rgb24,
    Rgb565,
    Rgb555
};

template <PixelLayout Layout>
constexpr int32_t kBytesPerPixel = Layout == PixelLayout::Rgb32   ? 4
                                   : Layout == PixelLayout::Rgb24 ? 3
                                                                  : 2;

template <PixelLayout Layout>
constexpr bool kIsPackedYuv = Layout == PixelLayout::Yuy2 || Layout == PixelLayout::Uyvy;

/// BT.601 in fixed point: a term is the high word of (sample << kSampleShift) times its factor, so 1.0 is 8192.
namespace bt601
{
constexpr int kBlackLevel = 16;
constexpr int kChromaZero = 128;
constexpr int kSampleShift = 3;
constexpr int16_t kLumaGain = 9576;
constexpr int16_t kCrToRed = 13123;
constexpr int16_t kCbToGreen = -3218;
constexpr int16_t kCrToGreen = -6686;
constexpr int16_t kCbToBlue = 16591;
} // namespace bt601

/// The two rows of a 4:2:0 picture that share a row of chroma. An odd last row is paired with itself.
struct RowPair
{
    const uint8_t* apu8Y[2];
    const uint8_t* pu8U;
    const uint8_t* pu8V;
    uint8_t* apu8Dst[2];
};

/// Converts the columns from first, which is even, up to width.
template <PixelLayout Layout>
void ConvertRowPair_C(RowPair rows, int32_t first, int32_t width);

/// Converts as many whole blocks of 16 columns as fit the width, and gives the number of columns done.
template <PixelLayout Layout>
int32_t ConvertRowPair_SSE2(RowPair rows, int32_t width);

} // namespace zt
