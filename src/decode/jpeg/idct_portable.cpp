// The inverse DCT in the twelve-multiplication factorisation of Loeffler, Ligtenberg and Moschytz (ICASSP 1989).

#include <algorithm>

#include "decode/jpeg/idct.h"

namespace zt
{
namespace
{

using Line = std::array<int16_t, kJpegBlockSide>;

/// Unsigned, so that the sums of a hostile block wrap instead of overflowing.
using Sum = uint32_t;

constexpr int kFractionBits = 13;

/// The row pass keeps one bit of fraction. The column pass drops it, with the gain of 8 that the two passes have.
constexpr int kRowShift = kFractionBits - 1;
constexpr int kColumnShift = kFractionBits + 1 + 3;

consteval Sum Fix(double factor)
{
    const double scaled = factor * (1 << kFractionBits);
    const auto whole = static_cast<Sum>(scaled);
    return scaled - whole < 0.5 ? whole : whole + 1;
}

/// Whatever is multiplied is a 16-bit value.
constexpr Sum Times(int value, Sum factor)
{
    return static_cast<Sum>(static_cast<int16_t>(value)) * factor;
}

std::array<Sum, 4> EvenHalf(int x0, int x2, int x4, int x6)
{
    const Sum rotation = Times(x2 + x6, Fix(0.541196100));
    const Sum outer = rotation + Times(x2, Fix(0.765366865));
    const Sum inner = rotation - Times(x6, Fix(1.847759065));
    const Sum sum = static_cast<Sum>(x0 + x4) << kFractionBits;
    const Sum difference = static_cast<Sum>(x0 - x4) << kFractionBits;
    return {sum + outer, difference + inner, difference - inner, sum - outer};
}

std::array<Sum, 4> OddHalf(int x1, int x3, int x5, int x7)
{
    const Sum all = Times(x1 + x3 + x5 + x7, Fix(1.175875602));
    const Sum x17 = Times(x1 + x7, Fix(0.899976223));
    const Sum x35 = Times(x3 + x5, Fix(2.562915447));
    const Sum x37 = all - Times(x3 + x7, Fix(1.961570560));
    const Sum x15 = all - Times(x1 + x5, Fix(0.390180644));
    return {Times(x1, Fix(1.501321110)) - x17 + x15, Times(x3, Fix(3.072711026)) - x35 + x37,
            Times(x5, Fix(2.053119869)) - x35 + x15, Times(x7, Fix(0.298631336)) - x17 + x37};
}

template <int Shift>
Line Transform(const Line& x)
{
    const auto descale = [](Sum sum) {
        return static_cast<int16_t>(static_cast<int32_t>(sum + (1u << (Shift - 1))) >> Shift);
    };
    const auto even = EvenHalf(x[0], x[2], x[4], x[6]);
    const auto odd = OddHalf(x[1], x[3], x[5], x[7]);

    Line y;
    for (size_t k = 0; k < even.size(); ++k)
    {
        y[k] = descale(even[k] + odd[k]);
        y[y.size() - 1 - k] = descale(even[k] - odd[k]);
    }
    return y;
}

Line TransformRow(const JpegBlock& block, size_t row)
{
    static constexpr auto kPlaces = JPGD_InitIdctPermutation();
    Line x;
    for (size_t column = 0; column < x.size(); ++column)
        x[column] = block.as16Coeff[row * kJpegBlockSide + kPlaces[column]];

    // Most rows of a real picture have no AC coefficient.
    if ((x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) != 0)
        return Transform<kRowShift>(x);
    x.fill(static_cast<int16_t>(x[0] * (1 << (kFractionBits - kRowShift))));
    return x;
}

} // namespace

void JPGD_Idct8x8_C(const JpegBlock& block, uint8_t* samples, size_t stride)
{
    std::array<Line, kJpegBlockSide> columns;
    for (size_t row = 0; row < kJpegBlockSide; ++row)
    {
        const Line line = TransformRow(block, row);
        for (size_t column = 0; column < kJpegBlockSide; ++column)
            columns[column][row] = line[column];
    }

    for (size_t column = 0; column < kJpegBlockSide; ++column)
    {
        const Line line = Transform<kColumnShift>(columns[column]);
        for (size_t row = 0; row < kJpegBlockSide; ++row)
            samples[row * stride + column] =
                static_cast<uint8_t>(std::clamp(line[row] + kJpegLevelShift, 0, UINT8_MAX));
    }
}

} // namespace zt
