// The edge filters (H.264 clauses 8.7.2.3 and 8.7.2.4).
#include "h264/kernels/portable/clip.h"
#include "h264/kernels/portable/kernels.h"

#include <algorithm>
#include <cstdlib>

namespace zt
{
namespace
{

/// One side of a line across the edge; sample 0 is next to the edge.
struct Side
{
    uint8_t* nearest;
    // Negative for the p side, so that a growing index leads away from the edge on both sides and
    // one formula serves either.
    ptrdiff_t step;

    int operator[](int i) const { return nearest[i * step]; }
    void Set(int i, int value) const { nearest[i * step] = Clip1(value); }
};

// The thresholds of one segment, widened to int so that the comparisons and the negated tc0 are
// signed.
struct Limits
{
    int alpha;
    int beta;
    int tc0;
};

/// Calls `filter(p, q, limits)` for each of the lines whose filterSamplesFlag is set.
template <int Lines, typename Filter>
void FilterLines(uint8_t* edge, ptrdiff_t stride, const H264EdgeLimits& edgeLimits, Filter filter)
{
    // Four segments share the edge: 16 luma lines give 4 lines each, 8 chroma lines give 2.
    constexpr int kSegmentLines = Lines / 4;
    for (int segment = 0; segment < 4; ++segment)
    {
        // Each packed word holds one byte per segment, lowest first: segment 2 takes bits 16 to
        // 23.
        const auto byteOf = [segment](uint32_t word) { return static_cast<uint8_t>(word >> (8 * segment)); };
        const Limits limits = {byteOf(edgeLimits.u32Alpha), byteOf(edgeLimits.u32Beta), byteOf(edgeLimits.u32Tc0)};
        // No absolute difference is below 0, so such a segment could not pass the test below.
        // Skipping it only saves reading the samples.
        if (limits.alpha == 0)
            continue;

        for (int line = segment * kSegmentLines; line < (segment + 1) * kSegmentLines; ++line)
        {
            // The line index moves along the row and the stride crosses the edge, so p0 lies one
            // stride above q0.
            const Side p = {edge + line - stride, -stride};
            const Side q = {edge + line, stride};
            if (std::abs(p[0] - q[0]) < limits.alpha && std::abs(p[1] - p[0]) < limits.beta &&
                std::abs(q[1] - q[0]) < limits.beta)
                filter(p, q, limits);
        }
    }
}

// For p1 = p0 = 60 and q0 = q1 = 70 this is (40 - 10 + 4) >> 3 = 4, which a tc of 3 cuts to 3. The
// caller adds it to p0 and subtracts it from q0, drawing the two together.
int Delta(Side p, Side q, int tc)
{
    return std::clamp(((q[0] - p[0]) * 4 + (p[1] - q[1]) + 4) >> 3, -tc, tc);
}

void FilterLumaLine(Side p, Side q, const Limits& limits)
{
    const bool pFlat = std::abs(p[2] - p[0]) < limits.beta;
    const bool qFlat = std::abs(q[2] - q[0]) < limits.beta;
    // Each flat side widens the clip by one: a tc0 of 2 becomes 4 when both are flat. Delta and
    // the middle are computed before any write, because delta reads the second samples that
    // filterSecond replaces.
    const int delta = Delta(p, q, limits.tc0 + int{pFlat} + int{qFlat});
    const int middle = (p[0] + q[0] + 1) >> 1;
    // Moves sample 1 by at most tc0, so with a tc0 of 0 it stays put while sample 0 may still
    // move.
    const auto filterSecond = [&](Side side) {
        side.Set(1, side[1] + std::clamp((side[2] + middle - 2 * side[1]) >> 1, -limits.tc0, limits.tc0));
    };

    if (pFlat)
        filterSecond(p);
    if (qFlat)
        filterSecond(q);
    p.Set(0, p[0] + delta);
    q.Set(0, q[0] - delta);
}

void FilterChromaLine(Side p, Side q, const Limits& limits)
{
    // Chroma has no flatness test: the clip is tc0 + 1 throughout, and only p0 and q0 change.
    const int delta = Delta(p, q, limits.tc0 + 1);
    p.Set(0, p[0] + delta);
    q.Set(0, q[0] - delta);
}

/// The bS 4 filter of one side, written for p; q0 and q1 are the unfiltered samples of the other.
void FilterSideStrongly(Side p, int q0, int q1, bool threeSamples)
{
    // Copied first, since the writes below replace samples that later formulas still need.
    const int p0 = p[0];
    const int p1 = p[1];
    if (!threeSamples)
    {
        p.Set(0, (2 * p1 + p0 + q1 + 2) >> 2);
        return;
    }
    const int p2 = p[2];
    p.Set(0, (p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3);
    p.Set(1, (p2 + p1 + p0 + q0 + 2) >> 2);
    // The fourth sample is read straight from memory because no filter writes it.
    p.Set(2, (2 * p[3] + 3 * p2 + p1 + p0 + q0 + 4) >> 3);
}

template <bool Luma>
void FilterLineStrongly(Side p, Side q, const Limits& limits)
{
    // The first call below overwrites the p side, while the second needs its unfiltered samples.
    const int p0 = p[0];
    const int p1 = p[1];
    // With an alpha of 40 the step must be below 12. For chroma this is false, so the third sample
    // is never read and two rows on each side suffice.
    const bool smallStep = Luma && std::abs(p0 - q[0]) < (limits.alpha >> 2) + 2;
    FilterSideStrongly(p, q[0], q[1], smallStep && std::abs(p[2] - p0) < limits.beta);
    FilterSideStrongly(q, p0, p1, smallStep && std::abs(q[2] - q[0]) < limits.beta);
}

} // namespace

void H264D_LoopFilterLumaBsLt4_C(uint8_t* edge, ptrdiff_t stride, const H264EdgeLimits& limits)
{
    FilterLines<kMbSize>(edge, stride, limits, FilterLumaLine);
}

void H264D_LoopFilterChromaBsLt4_C(uint8_t* cbEdge, uint8_t* crEdge, ptrdiff_t stride, const H264EdgeLimits& cb,
                                   const H264EdgeLimits& cr)
{
    FilterLines<kMbChromaSize>(cbEdge, stride, cb, FilterChromaLine);
    FilterLines<kMbChromaSize>(crEdge, stride, cr, FilterChromaLine);
}

void H264D_LoopFilterLumaBs4_C(uint8_t* edge, const H264EdgeLimits& limits)
{
    FilterLines<kMbSize>(edge, kEdgeStride, limits, FilterLineStrongly<true>);
}

void H264D_LoopFilterChromaBs4_C(uint8_t* edge, const H264EdgeLimits& cb, const H264EdgeLimits& cr)
{
    FilterLines<kMbChromaSize>(edge, kEdgeStride, cb, FilterLineStrongly<false>);
    // Cr starts halfway along the same rows and has limits of its own.
    FilterLines<kMbChromaSize>(edge + kMbChromaSize, kEdgeStride, cr, FilterLineStrongly<false>);
}

} // namespace zt
