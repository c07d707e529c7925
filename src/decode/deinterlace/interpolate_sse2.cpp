// Sixteen samples at a time. A pair of samples is one 16-bit lane, so its decision is a mask for both of its bytes.

#include <emmintrin.h>

#include "decode/deinterlace/interpolate.h"

namespace zt
{
namespace
{

constexpr size_t kGroup = sizeof(__m128i);

__m128i Load(const uint8_t* samples)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
}

void Store(uint8_t* samples, __m128i values)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples), values);
}

__m128i Select(__m128i mask, __m128i whereSet, __m128i whereClear)
{
    return _mm_or_si128(_mm_and_si128(mask, whereSet), _mm_andnot_si128(mask, whereClear));
}

__m128i ByteDistance(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

__m128i WordDistance(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a));
}

__m128i FirstOfPair(__m128i samples)
{
    return _mm_and_si128(samples, _mm_set1_epi16(UINT8_MAX));
}

__m128i SecondOfPair(__m128i samples)
{
    return _mm_srli_epi16(samples, 8);
}

__m128i StillPairs(const DeintLine& line, size_t x)
{
    __m128i sums[kDeintHistoryFields];
    __m128i texture = _mm_setzero_si128();
    for (size_t field = 0; field < kDeintHistoryFields; ++field)
    {
        const __m128i above = Load(line.apu8History[field] + x);
        const __m128i below = Load(line.apu8History[field] + x + line.stride);
        const __m128i corner = FirstOfPair(above);
        const __m128i beside = SecondOfPair(above);
        const __m128i under = FirstOfPair(below);
        sums[field] = _mm_add_epi16(_mm_add_epi16(corner, beside), _mm_add_epi16(under, SecondOfPair(below)));
        texture = _mm_max_epi16(texture, _mm_add_epi16(WordDistance(corner, under), WordDistance(corner, beside)));
    }
    const __m128i change = _mm_max_epi16(WordDistance(sums[0], sums[2]), WordDistance(sums[1], sums[3]));
    const __m128i flat = _mm_cmplt_epi16(texture, _mm_set1_epi16(kDeintFlatTexture));
    return _mm_cmplt_epi16(change,
                           Select(flat, _mm_set1_epi16(kDeintFlatThreshold), _mm_set1_epi16(kDeintTexturedThreshold)));
}

/// The samples that one direction of interpolation gives, and how far apart their two sources are.
struct Direction
{
    __m128i value;
    __m128i distance;
};

Direction Between(const uint8_t* above, const uint8_t* below)
{
    return {_mm_avg_epu8(Load(above), Load(below)), ByteDistance(Load(above), Load(below))};
}

/// The first wins a tie.
Direction Closer(const Direction& first, const Direction& second)
{
    const __m128i least = _mm_min_epu8(first.distance, second.distance);
    return {Select(_mm_cmpeq_epi8(first.distance, least), first.value, second.value), least};
}

__m128i SpatialValues(const DeintLine& line, size_t x)
{
    const uint8_t* const above = line.apu8History[1] + x;
    const uint8_t* const below = above + line.stride;
    return Closer(Closer(Between(above, below), Between(above + 1, below - 1)), Between(above - 1, below + 1)).value;
}

} // namespace

void DEINT_InterpolateLine_SSE2(const DeintLine& line, size_t begin, size_t end)
{
    const DeintLine rows = line; // The stores below cannot change a copy, so it stays in registers.
    const __m128i settled = _mm_set1_epi8(kDeintSettledCount);
    size_t x = begin;
    for (; x + kGroup <= end; x += kGroup)
    {
        const __m128i still = StillPairs(rows, x);
        const __m128i count = _mm_and_si128(Load(rows.pu8StillCount + x), still);
        const __m128i temporal = _mm_avg_epu8(Load(rows.apu8History[0] + x), Load(rows.apu8History[2] + x));
        Store(rows.pu8Output + x, Select(_mm_cmpeq_epi8(count, settled), temporal, SpatialValues(rows, x)));

        // A set mask is -1, so subtracting it counts one more still frame.
        Store(rows.pu8StillCount + x, _mm_min_epu8(_mm_sub_epi8(count, still), settled));
    }
    DEINT_InterpolateLine_C(line, x, end);
}

} // namespace zt
