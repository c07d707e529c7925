// The inverse DCT without a transposition. Each row is multiplied by a matrix that already holds the scale factor of
// its vertical frequency, which leaves the columns a short network of tangents that takes all eight at once.

#include <emmintrin.h>

#include "decode/jpeg/idct.h"

namespace zt
{
namespace
{

constexpr int kRowShift = 12;
constexpr int kColumnShift = 5;

/// Eight rows of eight 16-bit values.
struct Rows
{
    __m128i row[kJpegBlockSide];
};

/// For each pair of a row's inputs, the pair's two weights in each of the four sums of its half.
struct alignas(16) RowWeights
{
    int16_t x0x2[8];
    int16_t x4x6[8];
    int16_t x1x3[8];
    int16_t x5x7[8];
};

/// ck is 2^14 sqrt(2) cos(k pi / 16), times the scale factor of the row.
consteval RowWeights Weights(int16_t c1, int16_t c2, int16_t c3, int16_t c4, int16_t c5, int16_t c6, int16_t c7)
{
    const auto minus = [](int16_t c) { return static_cast<int16_t>(-c); };
    return {.x0x2 = {c4, c2, c4, c6, c4, minus(c6), c4, minus(c2)},
            .x4x6 = {c4, c6, minus(c4), minus(c2), minus(c4), c2, c4, minus(c6)},
            .x1x3 = {c1, c3, c3, minus(c7), c5, minus(c1), c7, minus(c5)},
            .x5x7 = {c5, c7, minus(c1), minus(c5), c7, c3, c3, minus(c1)}};
}

// Rows r and 8 - r have the scale factor sqrt(2) cos(r pi / 16); rows 0 and 4 have 1.
constexpr RowWeights kRows04 = Weights(22725, 21407, 19266, 16384, 12873, 8867, 4520);
constexpr RowWeights kRows17 = Weights(31521, 29692, 26722, 22725, 17855, 12299, 6270);
constexpr RowWeights kRows26 = Weights(29692, 27969, 25172, 21407, 16819, 11585, 5906);
constexpr RowWeights kRows35 = Weights(26722, 25172, 22654, 19266, 15137, 10426, 5315);

/// These also offset the truncation in the products of the column pass; the first rounds its final shift.
constexpr int32_t kRowRounding[kJpegBlockSide] = {65536, 5802, 4520, 3408, 2048, 910, 1024, 746};

// Fractions of 2^16. Those above one half do not fit, and are stored less one.
constexpr int16_t kTan1 = 13036;         // tan(pi / 16)
constexpr int16_t kTan2 = 27146;         // tan(2 pi / 16)
constexpr int16_t kTan3LessOne = -21746; // tan(3 pi / 16)
constexpr int16_t kCos4LessOne = -19195; // cos(4 pi / 16)

__m128i Load(const int16_t* values)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(values));
}

template <int Pair>
__m128i WeighPair(__m128i row, const int16_t* weights)
{
    return _mm_madd_epi16(_mm_shuffle_epi32(row, _MM_SHUFFLE(Pair, Pair, Pair, Pair)), Load(weights));
}

__m128i TransformRow(const JpegBlock& block, size_t index, const RowWeights& weights)
{
    const __m128i row = Load(block.as16Coeff + index * kJpegBlockSide);
    const __m128i even = _mm_add_epi32(_mm_add_epi32(WeighPair<0>(row, weights.x0x2), WeighPair<1>(row, weights.x4x6)),
                                       _mm_set1_epi32(kRowRounding[index]));
    const __m128i odd = _mm_add_epi32(WeighPair<2>(row, weights.x1x3), WeighPair<3>(row, weights.x5x7));
    const __m128i left = _mm_srai_epi32(_mm_add_epi32(even, odd), kRowShift);
    const __m128i rightReversed = _mm_srai_epi32(_mm_sub_epi32(even, odd), kRowShift);
    return _mm_packs_epi32(left, _mm_shuffle_epi32(rightReversed, _MM_SHUFFLE(0, 1, 2, 3)));
}

__m128i Add(__m128i a, __m128i b)
{
    return _mm_adds_epi16(a, b);
}

__m128i Sub(__m128i a, __m128i b)
{
    return _mm_subs_epi16(a, b);
}

__m128i Times(__m128i values, int16_t fraction)
{
    return _mm_mulhi_epi16(values, _mm_set1_epi16(fraction));
}

__m128i TimesOnePlus(__m128i values, int16_t fraction)
{
    return Add(Times(values, fraction), values);
}

Rows TransformColumns(const Rows& input)
{
    const auto& [r0, r1, r2, r3, r4, r5, r6, r7] = input.row;

    const __m128i p04 = Add(r0, r4);
    const __m128i m04 = Sub(r0, r4);
    const __m128i p26 = Add(r2, Times(r6, kTan2));
    const __m128i m26 = Sub(Times(r2, kTan2), r6);
    const __m128i even[] = {Add(p04, p26), Add(m04, m26), Sub(m04, m26), Sub(p04, p26)};

    const __m128i p17 = Add(r1, Times(r7, kTan1));
    const __m128i m17 = Sub(Times(r1, kTan1), r7);
    const __m128i p35 = Add(TimesOnePlus(r5, kTan3LessOne), r3);
    const __m128i m35 = Sub(r5, TimesOnePlus(r3, kTan3LessOne));
    const __m128i p = Sub(p17, p35);
    const __m128i m = Sub(m17, m35);
    const __m128i odd[] = {Add(p17, p35), TimesOnePlus(Add(p, m), kCos4LessOne), TimesOnePlus(Sub(p, m), kCos4LessOne),
                           Add(m17, m35)};

    Rows output;
    for (size_t k = 0; k < kJpegBlockSide / 2; ++k)
    {
        output.row[k] = _mm_srai_epi16(Add(even[k], odd[k]), kColumnShift);
        output.row[kJpegBlockSide - 1 - k] = _mm_srai_epi16(Sub(even[k], odd[k]), kColumnShift);
    }
    return output;
}

Rows JPGD_IdctCore_SSE2(const JpegBlock& block)
{
    return TransformColumns({TransformRow(block, 0, kRows04), TransformRow(block, 1, kRows17),
                             TransformRow(block, 2, kRows26), TransformRow(block, 3, kRows35),
                             TransformRow(block, 4, kRows04), TransformRow(block, 5, kRows35),
                             TransformRow(block, 6, kRows26), TransformRow(block, 7, kRows17)});
}

/// Clamping to signed bytes and flipping their top bit is the level shift and the clamp to 0..255 in one.
void JPGD_IdctOutput_SSE2(const Rows& values, uint8_t* samples, size_t stride)
{
    const __m128i topBits = _mm_set1_epi8(INT8_MIN);
    for (size_t row = 0; row < kJpegBlockSide; row += 2)
    {
        const __m128i twoRows = _mm_xor_si128(_mm_packs_epi16(values.row[row], values.row[row + 1]), topBits);
        _mm_storeu_si64(samples + row * stride, twoRows);
        _mm_storeu_si64(samples + (row + 1) * stride, _mm_unpackhi_epi64(twoRows, twoRows));
    }
}

} // namespace

[[gnu::flatten]] void JPGD_Idct8x8_SSE2(const JpegBlock& block, uint8_t* samples, size_t stride)
{
    JPGD_IdctOutput_SSE2(JPGD_IdctCore_SSE2(block), samples, stride);
}

} // namespace zt
