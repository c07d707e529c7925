// The edge filters (H.264 clauses 8.7.2.3 and 8.7.2.4), one line to a byte lane. No line takes a branch: one that is
// not to be filtered gets a limit of zero, or keeps its samples through a mask.
#include "h264/kernels/sse2/kernels.h"
#include "h264/kernels/sse2/vectors.h"

namespace zt
{
namespace
{

using namespace sse2;

/// Repeats the byte of each segment for its four luma lines.
Vec PerLine(uint32_t segments)
{
    const Vec bytes = _mm_cvtsi32_si128(static_cast<int>(segments));
    const Vec pairs = _mm_unpacklo_epi8(bytes, bytes);
    return _mm_unpacklo_epi16(pairs, pairs);
}

/// Repeats it for its two chroma lines, Cb in the low half and Cr in the high.
Vec PerLine(uint32_t cb, uint32_t cr)
{
    const Vec bytes =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(cb)), _mm_cvtsi32_si128(static_cast<int>(cr)));
    return _mm_unpacklo_epi8(bytes, bytes);
}

Vec Distance(Vec a, Vec b)
{
    return _mm_subs_epu8(a, b) | _mm_subs_epu8(b, a);
}

Vec IsZero(Vec value)
{
    return _mm_cmpeq_epi8(value, _mm_setzero_si128());
}

Vec AtLeast(Vec value, Vec limit)
{
    return IsZero(_mm_subs_epu8(limit, value));
}

Vec Select(Vec mask, Vec whereSet, Vec whereClear)
{
    return ((whereSet ^ whereClear) & mask) ^ whereClear;
}

/// The two samples on either side of the edge.
struct Lines
{
    Vec p1;
    Vec p0;
    Vec q0;
    Vec q1;

    /// The lines whose filterSamplesFlag is 0.
    Vec Spared(Vec alpha, Vec beta) const
    {
        const Vec slope = _mm_max_epu8(Distance(p1, p0), Distance(q1, q0));
        return IsZero(_mm_min_epu8(_mm_subs_epu8(alpha, Distance(p0, q0)), _mm_subs_epu8(beta, slope)));
    }

    /// Moves p0 and q0 towards each other by Clip3(-tc, tc, (4 * (q0 - p0) + p1 - q1 + 4) >> 3).
    void ApplyDelta(Vec tc)
    {
        // The average with a complement is a halved difference plus 128. Four averages give the delta plus kBias, which
        // saturates only far beyond any tc.
        constexpr int kBias = 161;
        const Vec outer = _mm_avg_epu8(_mm_avg_epu8(p1, ~q1), Bytes(3));
        const Vec biased = _mm_adds_epu8(_mm_avg_epu8(outer, (p0 ^ q0) & Bytes(1)), _mm_avg_epu8(q0, ~p0));
        const Vec up = _mm_min_epu8(_mm_subs_epu8(biased, Bytes(kBias)), tc);
        const Vec down = _mm_min_epu8(_mm_subs_epu8(Bytes(kBias), biased), tc);
        p0 = _mm_adds_epu8(_mm_subs_epu8(p0, down), up);
        q0 = _mm_adds_epu8(_mm_subs_epu8(q0, up), down);
    }
};

Lines LoadLines(const uint8_t* edge, ptrdiff_t stride)
{
    return {LoadAligned(edge - 2 * stride), LoadAligned(edge - stride), LoadAligned(edge), LoadAligned(edge + stride)};
}

/// p1 of the normal luma filter, or q1.
Vec FilterSecond(Vec p2, Vec p1, Vec middle, Vec tc0)
{
    return _mm_min_epu8(_mm_max_epu8(AverageDown(p2, middle), _mm_subs_epu8(p1, tc0)), _mm_adds_epu8(p1, tc0));
}

struct ThreeSamples
{
    Vec p2;
    Vec p1;
    Vec p0;
};

/// The strong luma formulas on eight lines, in 16-bit lanes.
template <Vec Widen(Vec)>
ThreeSamples SmoothThree(Vec p3, Vec p2, const Lines& lines)
{
    const Vec inner = Add(Widen(lines.p1), Widen(lines.p0), Widen(lines.q0), Words(2));
    const Vec four = Add(inner, Widen(p2));
    const Vec outer = Add(Widen(p3), Widen(p2), Words(1));
    return {ShiftRight(Add(four, outer, outer), 3), ShiftRight(four, 2),
            ShiftRight(Add(four, inner, Widen(lines.q1)), 3)};
}

/// Filters the side that `lines` calls p; its rows lie at `nearest` and then `step` apart.
[[gnu::always_inline]] inline void FilterSideStrongly(uint8_t* nearest, ptrdiff_t step, const Lines& lines, Vec spared,
                                                      Vec largeStep, Vec beta)
{
    const Vec p2 = LoadAligned(nearest + 2 * step);
    const Vec p3 = LoadAligned(nearest + 3 * step);
    const ThreeSamples low = SmoothThree<WidenLow>(p3, p2, lines);
    const ThreeSamples high = SmoothThree<WidenHigh>(p3, p2, lines);

    const Vec notThree = spared | largeStep | AtLeast(Distance(p2, lines.p0), beta);
    const Vec alone = Select(spared, lines.p0, Smooth(lines.p0, lines.p1, lines.q1));
    StoreAligned(nearest, Select(notThree, alone, _mm_packus_epi16(low.p0, high.p0)));
    StoreAligned(nearest + step, Select(notThree, lines.p1, _mm_packus_epi16(low.p1, high.p1)));
    StoreAligned(nearest + 2 * step, Select(notThree, p2, _mm_packus_epi16(low.p2, high.p2)));
}

} // namespace

void H264D_LoopFilterLumaBsLt4_SSE2(uint8_t* edge, ptrdiff_t stride, const H264EdgeLimits& limits)
{
    Lines lines = LoadLines(edge, stride);
    const Vec p2 = LoadAligned(edge - 3 * stride);
    const Vec q2 = LoadAligned(edge + 2 * stride);
    const Vec beta = PerLine(limits.u32Beta);
    const Vec spared = lines.Spared(PerLine(limits.u32Alpha), beta);
    const Vec pSteep = AtLeast(Distance(p2, lines.p0), beta);
    const Vec qSteep = AtLeast(Distance(q2, lines.q0), beta);

    const Vec tc0 = PerLine(limits.u32Tc0);
    const Vec middle = _mm_avg_epu8(lines.p0, lines.q0);
    StoreAligned(edge - 2 * stride, FilterSecond(p2, lines.p1, middle, _mm_andnot_si128(spared | pSteep, tc0)));
    StoreAligned(edge + stride, FilterSecond(q2, lines.q1, middle, _mm_andnot_si128(spared | qSteep, tc0)));

    // tc is tc0 plus 1 for each side that is not steep, and a set mask is -1.
    const Vec tc = _mm_add_epi8(_mm_add_epi8(tc0, Bytes(2)), _mm_add_epi8(pSteep, qSteep));
    lines.ApplyDelta(_mm_andnot_si128(spared, tc));
    StoreAligned(edge - stride, lines.p0);
    StoreAligned(edge, lines.q0);
}

void H264D_LoopFilterChromaBsLt4_SSE2(uint8_t* cbEdge, uint8_t* crEdge, ptrdiff_t stride, const H264EdgeLimits& cb,
                                      const H264EdgeLimits& cr)
{
    const auto row = [&](ptrdiff_t y) { return LoadPair<8>(cbEdge + y * stride, crEdge + y * stride); };
    Lines lines = {row(-2), row(-1), row(0), row(1)};
    const Vec spared = lines.Spared(PerLine(cb.u32Alpha, cr.u32Alpha), PerLine(cb.u32Beta, cr.u32Beta));
    lines.ApplyDelta(_mm_andnot_si128(spared, _mm_add_epi8(PerLine(cb.u32Tc0, cr.u32Tc0), Bytes(1))));
    StorePair<8>(cbEdge - stride, crEdge - stride, lines.p0);
    StorePair<8>(cbEdge, crEdge, lines.q0);
}

void H264D_LoopFilterLumaBs4_SSE2(uint8_t* edge, const H264EdgeLimits& limits)
{
    const Lines lines = LoadLines(edge, kEdgeStride);
    const Vec alpha = PerLine(limits.u32Alpha);
    const Vec beta = PerLine(limits.u32Beta);
    const Vec spared = lines.Spared(alpha, beta);
    const Vec quarterAlpha = _mm_srli_epi16(alpha, 2) & Bytes(UINT8_MAX >> 2);
    const Vec largeStep = AtLeast(Distance(lines.p0, lines.q0), _mm_add_epi8(quarterAlpha, Bytes(2)));

    FilterSideStrongly(edge - kEdgeStride, -kEdgeStride, lines, spared, largeStep, beta);
    FilterSideStrongly(edge, kEdgeStride, {lines.q1, lines.q0, lines.p0, lines.p1}, spared, largeStep, beta);
}

void H264D_LoopFilterChromaBs4_SSE2(uint8_t* edge, const H264EdgeLimits& cb, const H264EdgeLimits& cr)
{
    const Lines lines = LoadLines(edge, kEdgeStride);
    const Vec spared = lines.Spared(PerLine(cb.u32Alpha, cr.u32Alpha), PerLine(cb.u32Beta, cr.u32Beta));
    StoreAligned(edge - kEdgeStride, Select(spared, lines.p0, Smooth(lines.p0, lines.p1, lines.q1)));
    StoreAligned(edge, Select(spared, lines.q0, Smooth(lines.q0, lines.q1, lines.p1)));
}

} // namespace zt
