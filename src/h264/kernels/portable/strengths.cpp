// Boundary strengths between inter-predicted blocks (H.264 clause 8.7.2.1).
#include "h264/kernels/strengths.h"

#include "h264/kernels/partitions.h"
#include "h264/kernels/portable/kernels.h"

#include <cstring>

namespace zt
{
namespace
{

// One coded block on either side is enough. The result is only kBsCoded or kBsNone; differences in
// motion are left to the caller.
H264Strength CodedStrength(const H264MbNeighbourRec& p, int pBlock, const H264MbNeighbourRec& q, int qBlock)
{
    return (p.au8Coded[pBlock] | q.au8Coded[qBlock]) != 0 ? kBsCoded : kBsNone;
}

// Here p is the neighbouring macroblock, to the left or above, and q the current one. The template
// flag swaps the roles of x and y in the block lookup.
template <bool LeftEdge>
void MbEdgeStrengths(const H264MbMotionRec& pMotion, const H264MbMotionRec& qMotion, const H264MbNeighbourRec& p,
                     const H264MbNeighbourRec& q, uint32_t fieldPic, uint8_t (&segments)[4])
{
    for (int segment = 0; segment < 4; ++segment)
    {
        const int along = 4 * segment;
        // For segment 2 of a left edge, p is the block holding sample (15, 8) of the neighbour and
        // q the one holding (0, 8) of the current macroblock.
        const int pBlock = LeftEdge ? BlockAt(kMbSize - 1, along) : BlockAt(along, kMbSize - 1);
        const int qBlock = LeftEdge ? BlockAt(0, along) : BlockAt(along, 0);
        const H264Strength coded = CodedStrength(p, pBlock, q, qBlock);
        // Motion is compared only when neither block has coefficients, since kBsCoded takes
        // precedence over whatever the motion would give.
        segments[segment] =
            coded != kBsNone ? coded : H264D_DeblockBsSegment(pMotion, pBlock, qMotion, qBlock, fieldPic);
    }
}

} // namespace

void H264D_DeblockBsLeft_C(const H264MbMotionRec& pMotion, const H264MbMotionRec& qMotion, const H264MbNeighbourRec& p,
                           const H264MbNeighbourRec& q, uint32_t fieldPic, H264MbStrengths& strengths)
{
    MbEdgeStrengths<true>(pMotion, qMotion, p, q, fieldPic, strengths.au8BsLeft);
}

void H264D_DeblockBsTop_C(const H264MbMotionRec& pMotion, const H264MbMotionRec& qMotion, const H264MbNeighbourRec& p,
                          const H264MbNeighbourRec& q, uint32_t fieldPic, H264MbStrengths& strengths)
{
    MbEdgeStrengths<false>(pMotion, qMotion, p, q, fieldPic, strengths.au8BsTop);
}

void H264D_DeblockBsInnerZero_C(H264MbStrengths& strengths)
{
    // One strength takes one byte, so memset can fill all three inner edges of a direction at
    // once.
    std::memset(strengths.au8BsInnerV, kBsNone, sizeof strengths.au8BsInnerV);
    std::memset(strengths.au8BsInnerH, kBsNone, sizeof strengths.au8BsInnerH);
}

// Looks at coefficients alone, so a difference in motion between two blocks of the macroblock
// gives no strength here.
void H264D_DeblockBsInnerCoef_C(const H264MbNeighbourRec& mb, H264MbStrengths& strengths)
{
    for (int edge = 0; edge < 3; ++edge)
    {
        // Inner edges lie at 4, 8 and 12; offset 0 is the macroblock's own border, which the left
        // and top functions handle.
        const int across = 4 * (edge + 1);
        for (int segment = 0; segment < 4; ++segment)
        {
            const int along = 4 * segment;
            // For edge 1 and segment 2 this compares the blocks at (7, 8) and (8, 8); the
            // horizontal edge below compares (8, 7) and (8, 8).
            strengths.au8BsInnerV[edge][segment] =
                CodedStrength(mb, BlockAt(across - 1, along), mb, BlockAt(across, along));
            strengths.au8BsInnerH[edge][segment] =
                CodedStrength(mb, BlockAt(along, across - 1), mb, BlockAt(along, across));
        }
    }
}

} // namespace zt
