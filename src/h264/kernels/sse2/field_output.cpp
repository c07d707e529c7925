/*
 * Builds the second line of a pair of output lines, sixteen columns at a time, and leaves the
 * first to CopyTopFieldLine. Column pairs are compared between the previous and the current frame,
 * and a counter per column records for how many calls in a row they were still. Once a counter is
 * full, the output is the mean of that line in both frames; until then it is interpolated from the
 * lines above and below. The counters carry over, so a line needs the same ones on each call.
 */
#include "h264/kernels/field_output.h"

#include <emmintrin.h>

namespace zt
{
namespace
{

// A register holds 16 columns; seen as 16-bit lanes, eight column pairs.

__m128i Load(const uint8_t* samples)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
}

void Store(uint8_t* samples, __m128i value)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples), value);
}

// One of the two saturating differences is zero, so the OR yields the other.
__m128i AbsDiff(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

__m128i Select(__m128i mask, __m128i chosen, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, chosen), _mm_andnot_si128(mask, otherwise));
}

__m128i LeftOfPairs(__m128i columns)
{
    return _mm_and_si128(columns, _mm_set1_epi16(UINT8_MAX));
}

__m128i RightOfPairs(__m128i columns)
{
    return _mm_srli_epi16(columns, 8);
}

/// Of eight patches, each two columns by two lines of one field.
struct Patches
{
    __m128i roughness; ///< saturates at 255, far above the limit
    __m128i sum;

    Patches(const uint8_t* samples, ptrdiff_t fieldPitch)
    {
        const __m128i upper = Load(samples);
        const __m128i lower = Load(samples + fieldPitch);
        // For each pair this is |left - right| + |left - below|, taken at the upper left sample.
        // The mask drops the odd bytes, which hold no such sum.
        roughness = LeftOfPairs(_mm_adds_epu8(AbsDiff(upper, RightOfPairs(upper)), AbsDiff(upper, lower)));
        sum = _mm_add_epi16(_mm_add_epi16(LeftOfPairs(upper), RightOfPairs(upper)),
                            _mm_add_epi16(LeftOfPairs(lower), RightOfPairs(lower)));
    }
};

__m128i IsStill(const uint8_t* previous, const uint8_t* current, ptrdiff_t pitch)
{
    __m128i roughness = _mm_setzero_si128();
    __m128i change = _mm_setzero_si128();
    for (ptrdiff_t field = 0; field <= pitch; field += pitch)
    {
        const Patches now(current + field, 2 * pitch);
        const Patches before(previous + field, 2 * pitch);
        roughness = _mm_max_epi16(roughness, _mm_max_epi16(now.roughness, before.roughness));
        change = _mm_max_epi16(change, _mm_sub_epi16(now.sum, before.sum));
        change = _mm_max_epi16(change, _mm_sub_epi16(before.sum, now.sum));
    }
    const __m128i flat = _mm_cmplt_epi16(roughness, _mm_set1_epi16(kFlatLimit));
    return _mm_cmplt_epi16(change, Select(flat, _mm_set1_epi16(kStillLimitFlat), _mm_set1_epi16(kStillLimitBusy)));
}

// The vertical direction comes first and a tie keeps the earlier result, so a slant must match
// strictly better. The slants read one sample before and one after the sixteen.
__m128i Interpolate(const uint8_t* above, const uint8_t* below)
{
    __m128i least = AbsDiff(Load(above), Load(below));
    __m128i result = _mm_avg_epu8(Load(above), Load(below));
    for (int slant = 1; slant >= -1; slant -= 2)
    {
        const __m128i upper = Load(above + slant);
        const __m128i lower = Load(below - slant);
        const __m128i lesser = _mm_min_epu8(least, AbsDiff(upper, lower));
        result = Select(_mm_cmpeq_epi8(lesser, least), result, _mm_avg_epu8(upper, lower));
        least = lesser;
    }
    return result;
}

} // namespace

void H264D_DeinterlaceField_SSE2(uint8_t* counters, const uint8_t* previous, const uint8_t* current, uint8_t* output,
                                 ptrdiff_t pitch)
{
    const __m128i settledCount = _mm_set1_epi8(kSettledCount);
    // The pitch has to be a multiple of 16, or the last step would write past the line.
    for (ptrdiff_t x = 0; x < pitch; x += sizeof(__m128i))
    {
        const __m128i still = IsStill(previous + x, current + x, pitch);
        const __m128i count = Load(counters + x);
        const __m128i settled = _mm_and_si128(still, _mm_cmpeq_epi8(count, settledCount));
        const __m128i woven = _mm_avg_epu8(Load(current + pitch + x), Load(previous + pitch + x));
        Store(output + pitch + x, Select(settled, woven, Interpolate(current + x, current + 2 * pitch + x)));
        // Stored after `settled` was taken from the old count. Motion resets the counter to zero.
        Store(counters + x, _mm_and_si128(still, _mm_min_epu8(_mm_add_epi8(count, _mm_set1_epi8(1)), settledCount)));
    }
    CopyTopFieldLine(current, output, pitch);
}

} // namespace zt
