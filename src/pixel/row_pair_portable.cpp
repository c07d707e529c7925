/*
 * Converts a pair of rows column by column in plain integer arithmetic, for processors without
 * SSE2 and for the columns that whole SSE2 blocks leave over. Two neighbouring columns share one
 * chroma sample, so its RGB terms are worked out once and then added to the luma of up to four
 * pixels. The rounding and clamping must stay equal to those of the SSE2 code, or a seam would
 * show where the two meet.
 */
#include <algorithm>
#include <array>

#include "pixel/row_pair.h"

namespace zt
{
namespace
{

using enum PixelLayout;

// Holds signed chroma terms before the luma is added, and channels from 0 to 255 afterwards.
struct Rgb
{
    int red;
    int green;
    int blue;
};

// The shift rounds down, for negative products too, just as the SSE2 high-word multiply does. Luma
// 235 is 219 above black: 219 * 8 * 9576 >> 16 gives 255.
constexpr int Term(int sample, int factor)
{
    return (sample << bt601::kSampleShift) * factor >> 16;
}

// Blue reaches furthest on both sides. A table clamps without branches, which bright pictures would mispredict.
constexpr int kLowestSum = Term(-bt601::kChromaZero, bt601::kCbToBlue);
// The sums run from -260 to 558, more than any pixel reaches, so the table needs no bounds check.
constexpr int kHighestSum = Term(UINT8_MAX, bt601::kLumaGain) - kLowestSum;
constexpr auto kClamped = [] {
    std::array<uint8_t, kHighestSum - kLowestSum + 1> table{};
    for (int sum = kLowestSum; sum <= kHighestSum; ++sum)
        table[sum - kLowestSum] = std::clamp(sum, 0, UINT8_MAX);
    return table;
}();

Rgb ChromaTerms(uint8_t u, uint8_t v)
{
    const int cb = u - bt601::kChromaZero;
    const int cr = v - bt601::kChromaZero;
    return {.red = Term(cr, bt601::kCrToRed),
            .green = Term(cb, bt601::kCbToGreen) + Term(cr, bt601::kCrToGreen),
            .blue = Term(cb, bt601::kCbToBlue)};
}

// Luma below 16 counts as black, like the saturating subtraction in the SSE2 code.
Rgb AddLuma(const Rgb& chroma, uint8_t y)
{
    const int luma = Term(std::max(y - bt601::kBlackLevel, 0), bt601::kLumaGain);
    const auto add = [luma](int term) { return kClamped[luma + term - kLowestSum]; };
    return {add(chroma.red), add(chroma.green), add(chroma.blue)};
}

// Blue sits lowest because the bytes are written from the low end up. In 5:6:5 the lowest green
// bit stays clear, so white becomes 0xFFDF.
template <PixelLayout Layout>
uint32_t Pack(const Rgb& pixel)
{
    if constexpr (Layout == Rgb565)
        return (pixel.red >> 3) << 11 | (pixel.green >> 3) << 6 | pixel.blue >> 3;
    else if constexpr (Layout == Rgb555)
        return (pixel.red >> 3) << 10 | (pixel.green >> 3) << 5 | pixel.blue >> 3;
    else
        return pixel.red << 16 | pixel.green << 8 | pixel.blue;
}

template <PixelLayout Layout>
void ConvertRgbColumn(const RowPair& rows, int32_t x, const Rgb& chroma)
{
    for (int row = 0; row < 2; ++row)
    {
        const uint32_t pixel = Pack<Layout>(AddLuma(chroma, rows.apu8Y[row][x]));
        // Writing single bytes keeps the order independent of the host and ends a 24-bit pixel
        // after its third byte.
        for (int byte = 0; byte < kBytesPerPixel<Layout>; ++byte)
            rows.apu8Dst[row][x * kBytesPerPixel<Layout> + byte] = static_cast<uint8_t>(pixel >> 8 * byte);
    }
}

/// Converts the two columns that share a chroma sample. At the end of an odd width both are the same column.
template <PixelLayout Layout>
void ConvertColumns(const RowPair& rows, int32_t left, int32_t right)
{
    const uint8_t u = rows.pu8U[left / 2];
    const uint8_t v = rows.pu8V[left / 2];
    if constexpr (kIsPackedYuv<Layout>)
    {
        constexpr int kLuma = Layout == Yuy2 ? 0 : 1;
        constexpr int kChroma = 1 - kLuma;
        for (int row = 0; row < 2; ++row)
        {
            // A pair takes four bytes and left is even, so column 4 starts at byte 8.
            uint8_t* const pair = rows.apu8Dst[row] + left * kBytesPerPixel<Layout>;
            pair[kLuma] = rows.apu8Y[row][left];
            pair[kChroma] = u;
            pair[2 + kLuma] = rows.apu8Y[row][right];
            pair[2 + kChroma] = v;
        }
    }
    else
    {
        const Rgb chroma = ChromaTerms(u, v);
        ConvertRgbColumn<Layout>(rows, left, chroma);
        ConvertRgbColumn<Layout>(rows, right, chroma);
    }
}

} // namespace

// A width of 5 gives the column pairs 0 and 1, 2 and 3, then 4 and 4.
template <PixelLayout Layout>
void ConvertRowPair_C(RowPair rows, int32_t first, int32_t width)
{
    for (int32_t x = first; x < width; x += 2)
        ConvertColumns<Layout>(rows, x, std::min(x + 1, width - 1));
}

// The template body is visible in this file alone, so a layout can be linked elsewhere only if it
// is instantiated here.
template void ConvertRowPair_C<Yuy2>(RowPair, int32_t, int32_t);
template void ConvertRowPair_C<Uyvy>(RowPair, int32_t, int32_t);
template void ConvertRowPair_C<Rgb32>(RowPair, int32_t, int32_t);
template void ConvertRowPair_C<Rgb24>(RowPair, int32_t, int32_t);
template void ConvertRowPair_C<Rgb565>(RowPair, int32_t, int32_t);
template void ConvertRowPair_C<Rgb555>(RowPair, int32_t, int32_t);

} // namespace zt
