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
inline H264EdgeWord IntraEdge(uint32_t fieldPic, H264MbSelector side)
{
    return kEverySegment * (side == kMbTop && fieldPic != 0 ? kBsIntra : kBsStrong);
}

/// The strengths of a filtered macroblock edge between the neighbour p and the inter macroblock q.
template <H264MbSelector Side>
void SetInterEdgeStrengths(const H264KernelTable& kernels, uint32_t fieldPic, const H264MbMotionRec& pMotion,
                           const H264MbNeighbourRec& p, const H264MbMotionRec& qMotion, const H264MbNeighbourRec& q,
                           H264MbStrengths& strengths)
{
    H264EdgeStrengthFn* const setStrengths = Side == kMbLeft ? kernels.pfnDeblockBsLeft : kernels.pfnDeblockBsTop;
    if (IsIntraMb(pMotion.s32MbType))
        StoreEdge(Side == kMbLeft ? strengths.au8BsLeft : strengths.au8BsTop, IntraEdge(fieldPic, Side));
    else
        setStrengths(pMotion, qMotion, p, q, fieldPic, strengths);
}

inline H264PlaneQps QpsOf(const H264MbNeighbourRec& record)
{
    return {record.u8Qp, record.u8QpCb, record.u8QpCr};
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

    mb.u16MbX = static_cast<uint16_t>(context.stMb.u32MbX);
    mb.u16MbY = static_cast<uint16_t>(context.stMb.u32MbY);
    mb.au8Qp = QpsOf(*context.pCurNbr);
    mb.au8LeftQp = QpsOf(context.Neighbour(kMbLeft));
    mb.au8TopQp = QpsOf(context.Neighbour(kMbTop));
    row.u32Count += any != 0 ? 1 : 0;
}

/// Filters a macroblock in the picture, and with it the samples along its left and top edge.
void H264D_DeblockMb(H264ReconContext& context, const H264MbDeblockRec& mb);

/// Keeps the macroblocks of the current row that the slice has decoded, and their strengths, for the held picture.
void H264D_HoldRow(H264ReconContext& context);

} // namespace zt
