// Motion vector prediction (H.264 clause 8.4.1). It is all inline: for the common partitions the shape is
// a constant, and the look-ups of the neighbours fold away.
#pragma once

#include "h264/kernels/recon.h"

#include <algorithm>
#include <cstdint>

namespace zt
{

/// The list-0 motion of a neighbouring partition; index -1 and a zero vector when it is missing or intra.
struct H264MvNeighbour
{
    H264Mv stMvL0;
    int32_t s32RefIdxL0;
    bool bAvailable;
};

struct H264MvNeighbours
{
    H264MvNeighbour stA;
    H264MvNeighbour stB;
    H264MvNeighbour stC; ///< D where C is not available
};

[[gnu::always_inline]] inline H264MvNeighbour MvNeighbourAt(const H264ReconContext& context, H264BlockLocation location)
{
    if (location.eMb == kMbNone || (location.eMb != kMbCurrent && context.Neighbour(location.eMb).u8Available == 0))
        return {kZeroMv, -1, false};
    const H264MbMotionRec& motion = context.Motion(location.eMb);
    return {motion.astMvL0[location.u8Block], motion.as8RefIdxL0[location.u8Block / 4], true};
}

/// The earlier partitions of the current macroblock must be in its motion record.
[[gnu::always_inline]] inline H264MvNeighbours H264D_GetMvNeighbours(int shape, const H264ReconContext& context)
{
    H264MvNeighbours neighbours = {MvNeighbourAt(context, NeighbourOf(shape, kNeighbourA)),
                                   MvNeighbourAt(context, NeighbourOf(shape, kNeighbourB)),
                                   MvNeighbourAt(context, NeighbourOf(shape, kNeighbourC))};
    if (!neighbours.stC.bAvailable)
        neighbours.stC = MvNeighbourAt(context, NeighbourOf(shape, kNeighbourD));
    return neighbours;
}

constexpr int Median(int a, int b, int c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

/// Clause 8.4.1.3.1.
[[gnu::always_inline]] inline H264Mv H264D_PredMvMedian(int refIdx, const H264MvNeighbours& neighbours)
{
    const auto& [a, b, c] = neighbours;
    if (!b.bAvailable && !c.bAvailable)
        return a.stMvL0;

    const bool matchesA = a.s32RefIdxL0 == refIdx;
    const bool matchesB = b.s32RefIdxL0 == refIdx;
    const bool matchesC = c.s32RefIdxL0 == refIdx;
    if (int{matchesA} + int{matchesB} + int{matchesC} == 1)
        return matchesA ? a.stMvL0 : matchesB ? b.stMvL0 : c.stMvL0;

    return {Median(a.stMvL0.X(), b.stMvL0.X(), c.stMvL0.X()), Median(a.stMvL0.Y(), b.stMvL0.Y(), c.stMvL0.Y())};
}

/// Clause 8.4.1.3: each half of a macroblock first tries the neighbour that it touches most.
[[gnu::always_inline]] inline H264Mv PredictMv(int shape, int refIdx, const H264ReconContext& context)
{
    const H264MvNeighbours neighbours = H264D_GetMvNeighbours(shape, context);
    if (shape == kShape16x8Upper && neighbours.stB.s32RefIdxL0 == refIdx)
        return neighbours.stB.stMvL0;
    if ((shape == kShape16x8Lower || shape == kShape8x16Left) && neighbours.stA.s32RefIdxL0 == refIdx)
        return neighbours.stA.stMvL0;
    if (shape == kShape8x16Right && neighbours.stC.s32RefIdxL0 == refIdx)
        return neighbours.stC.stMvL0;
    return H264D_PredMvMedian(refIdx, neighbours);
}

/// Clause 8.4.1.1.
[[gnu::always_inline]] inline H264Mv PredictSkipMv(const H264ReconContext& context)
{
    const auto standsStill = [](const H264MvNeighbour& neighbour) {
        return !neighbour.bAvailable || (neighbour.s32RefIdxL0 == 0 && neighbour.stMvL0 == kZeroMv);
    };
    const H264MvNeighbours neighbours = H264D_GetMvNeighbours(kShape16x16, context);
    if (standsStill(neighbours.stA) || standsStill(neighbours.stB))
        return kZeroMv;
    return H264D_PredMvMedian(0, neighbours);
}

} // namespace zt
