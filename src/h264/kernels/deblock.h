// The deblocking filter (H.264 clause 8.7) at the level of macroblocks: the drivers note the strengths
// while the motion is at hand, and the samples are filtered a row later.
#pragma once

#include "h264/kernels/recon.h"
#include "h264/kernels/strengths.h"

namespace zt
{

/// The edge towards a neighbour is filtered unless it is the picture's, or the slice's and those are spared.
inline bool FiltersEdge(const H264ReconContext& context, H264MbSelector side)
{
    const uint32_t position = side == kMbLeft ? context.stMb.u32MbX : context.stMb.u32MbY;
    return context.Neighbour(side).u8Available != 0 || (position != 0 && context.eDeblockMode == kDeblockAllEdges);
}

/// The strengths of a macroblock edge with an intra macroblock on either side.
inline H264EdgeWord IntraEdge(const H264ReconContext& context, H264MbSelector side)
{
    return kEverySegment * (side == kMbTop && context.u32FieldPic != 0 ? kBsIntra : kBsStrong);
}

/// Where the strengths of the current macroblock go, for H264D_QueueDeblock to find.
inline H264MbStrengths& CurrentStrengths(H264ReconContext& context)
{
    H264DeblockRow& row = context.astDeblockRow[context.stMb.u32MbY % 2];
    return row.astMb[row.u32Count].stStrengths;
}

/// Puts the current macroblock, whose strengths are set, in line for the filter.
inline void H264D_QueueDeblock(H264ReconContext& context)
{
    H264DeblockRow& row = context.astDeblockRow[context.stMb.u32MbY % 2];
    H264MbDeblockRec& mb = row.astMb[row.u32Count];
    H264MbStrengths& strengths = mb.stStrengths;

    // The 8x8 transform leaves no block edges at 4 and 12.
    const H264EdgeWord oddEdgeMask = context.pCurNbr->u32Transform8x8 != 0 ? 0 : ~H264EdgeWord{0};
    H264EdgeWord any = LoadEdge(strengths.au8BsLeft) | LoadEdge(strengths.au8BsTop);
    for (auto* inner : {strengths.au8BsInnerV, strengths.au8BsInnerH})
    {
        StoreEdge(inner[0], LoadEdge(inner[0]) & oddEdgeMask);
        StoreEdge(inner[2], LoadEdge(inner[2]) & oddEdgeMask);
        any |= LoadEdge(inner[0]) | LoadEdge(inner[1]) | LoadEdge(inner[2]);
    }

    const auto qps = [](const H264MbNeighbourRec& record) {
        return H264PlaneQps{record.u8Qp, record.u8QpCb, record.u8QpCr};
    };
    mb.u16MbX = static_cast<uint16_t>(context.stMb.u32MbX);
    mb.u16MbY = static_cast<uint16_t>(context.stMb.u32MbY);
    mb.au8Qp = qps(*context.pCurNbr);
    mb.au8LeftQp = qps(context.Neighbour(kMbLeft));
    mb.au8TopQp = qps(context.Neighbour(kMbTop));
    row.u32Count += any != 0 ? 1 : 0;
}

/// Filters a macroblock in the picture, and with it the samples along its left and top edge.
void H264D_DeblockMb(H264ReconContext& context, const H264MbDeblockRec& mb);

} // namespace zt
