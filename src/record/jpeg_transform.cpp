#include "record/jpeg_transform.h"

#include <algorithm>
#include <cmath>

namespace zt
{
namespace
{

constexpr double kDctScales[kJpegBlockSide] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                               1.0, 0.785694958, 0.541196100, 0.275899379};

/// A reciprocal has 10 fraction bits, and the transform's factor of 8 adds three more.
constexpr double kReciprocalOne = 1024;
constexpr int kProductFractionBits = 13;

/// The factor of the base table has 7 fraction bits.
constexpr uint32_t kScaleBits = 7;
constexpr uint32_t kScaleOne = 1 << kScaleBits;

uint32_t ScaleOfQuality(uint32_t quality)
{
    constexpr uint32_t kBase = 50;
    constexpr uint32_t kBest = 100;
    quality = std::clamp<uint32_t>(quality, 1, kBest);
    return quality <= kBase ? kScaleOne * kBase / quality : 2 * kScaleOne - 2 * kScaleOne * quality / kBest;
}

// The rotations of the butterfly, with 8 fraction bits; ck stands for cos(k pi / 16).
constexpr int32_t kC4 = 181;
constexpr int32_t kC6 = 98;
constexpr int32_t kC2MinusC6 = 139;
constexpr int32_t kC2PlusC6 = 334;

int32_t Multiply(int32_t value, int32_t factor)
{
    return value * factor >> 8;
}

/// The one-dimensional transform of the eight values that lie Step apart.
template <size_t Step>
void Butterfly(int32_t* values)
{
    const auto d = [values](size_t index) -> int32_t& { return values[index * Step]; };
    const int32_t t0 = d(0) + d(7), t7 = d(0) - d(7);
    const int32_t t1 = d(1) + d(6), t6 = d(1) - d(6);
    const int32_t t2 = d(2) + d(5), t5 = d(2) - d(5);
    const int32_t t3 = d(3) + d(4), t4 = d(3) - d(4);

    const int32_t t10 = t0 + t3, t13 = t0 - t3;
    const int32_t t11 = t1 + t2, t12 = t1 - t2;
    const int32_t z1 = Multiply(t12 + t13, kC4);
    d(0) = t10 + t11;
    d(4) = t10 - t11;
    d(2) = t13 + z1;
    d(6) = t13 - z1;

    const int32_t u10 = t4 + t5, u11 = t5 + t6, u12 = t6 + t7;
    const int32_t z5 = Multiply(u10 - u12, kC6);
    const int32_t z2 = Multiply(u10, kC2MinusC6) + z5;
    const int32_t z4 = Multiply(u12, kC2PlusC6) + z5;
    const int32_t z3 = Multiply(u11, kC4);
    const int32_t z11 = t7 + z3, z13 = t7 - z3;
    d(5) = z13 + z2;
    d(3) = z13 - z2;
    d(1) = z11 + z4;
    d(7) = z11 - z4;
}

} // namespace

JpegQuantiser JPGE_SetQuality(const std::array<uint8_t, kJpegBlockSize>& base, uint32_t quality)
{
    const uint32_t scale = ScaleOfQuality(quality);
    JpegQuantiser quantiser{};
    for (size_t i = 0; i < kJpegBlockSize; ++i)
    {
        const uint32_t step = std::clamp<uint32_t>((base[i] * scale + kScaleOne / 2) >> kScaleBits, 1, UINT8_MAX);
        const double divisor = step * kDctScales[i / kJpegBlockSide] * kDctScales[i % kJpegBlockSide];
        quantiser.steps[i] = static_cast<uint8_t>(step);
        quantiser.reciprocals[i] = static_cast<int32_t>(std::lround(kReciprocalOne / divisor));
    }
    return quantiser;
}

void JPGE_ForwardDct(JpegEncBlock& block)
{
    for (size_t row = 0; row < kJpegBlockSide; ++row)
        Butterfly<1>(&block[row * kJpegBlockSide]);
    for (size_t column = 0; column < kJpegBlockSide; ++column)
        Butterfly<kJpegBlockSide>(&block[column]);
}

void JPGE_Quantise(JpegEncBlock& block, const JpegQuantiser& quantiser)
{
    for (size_t i = 0; i < kJpegBlockSize; ++i)
        block[i] = ((block[i] * quantiser.reciprocals[i] >> (kProductFractionBits - 1)) + 1) >> 1;
}

} // namespace zt
