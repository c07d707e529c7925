/*
 * Finds the motion part of the deblocking strengths by comparing the references and vectors of
 * neighbouring 4x4 blocks. For inner edges, a kernel from the context first writes the strengths
 * that come from coefficients, and the motion strengths are then merged into the segments left at
 * zero. How many block pairs are compared depends on the partitioning, since blocks of one
 * partition share their motion. H264D_DeblockBsSegment stands apart: it compares two blocks that
 * may come from different macroblocks and may use both lists.
 */
#include "h264/kernels/strengths.h"

#include "h264/kernels/recon.h"

namespace zt
{
namespace
{

/// What one list contributes to the prediction of a block.
struct Prediction
{
    bool used;
    int32_t poc;
    uint8_t structure;
    H264Mv mv;
};

Prediction List0(const H264MbMotionRec& motion, int block)
{
    // Blocks are numbered quadrant by quadrant, so blocks 4 to 7 share the reference of quadrant
    // 1, while each block has its own vector.
    const int quadrant = block / 4;
    return {motion.as8RefIdxL0[quadrant] >= 0, motion.as32RefPocL0[quadrant], motion.au8RefStructL0[quadrant],
            motion.astMvL0[block]};
}

Prediction List1(const H264MbMotionRec& motion, int block)
{
    const int quadrant = block / 4;
    return {motion.as8RefIdxL1[quadrant] >= 0, motion.as32RefPocL1[quadrant], motion.au8RefStructL1[quadrant],
            motion.astMvL1[block]};
}

// Two unused predictions are alike, whatever their other fields hold. Used ones are compared by
// picture, not by reference index, so two indices that name the same picture still match.
bool Alike(const Prediction& a, const Prediction& b, uint32_t fieldPic)
{
    if (!a.used || !b.used)
        return a.used == b.used;
    return a.poc == b.poc && a.structure == b.structure && !VectorsDiffer(a.mv, b.mv, fieldPic);
}

/// The motion strength between two blocks of the current macroblock, which predicts from list 0 only.
H264EdgeWord InnerMotion(const H264ReconContext& context, int pBlock, int qBlock)
{
    const H264MbMotionRec& motion = *context.pCurMotion;
    return Alike(List0(motion, pBlock), List0(motion, qBlock), context.u32FieldPic) ? kBsNone : kBsMotion;
}

/// Gives the segments that have no coefficients their motion strength.
void AddMotion(uint8_t (&segments)[4], H264EdgeWord motion)
{
    const H264EdgeWord coded = LoadEdge(segments);
    // Segments hold kBsNone or kBsCoded here. Shifted right, a coded 2 becomes 1 and masks out the
    // motion bit, so the segment stays 2 and not 3; a 0 takes the motion value.
    StoreEdge(segments, coded | (motion & ~(coded >> 1)));
}

/// The edges at 8 between four unsplit quadrants.
void AddQuadrantMotion(const H264ReconContext& context, H264MbStrengths& strengths)
{
    constexpr H264EdgeWord kFirstHalf = 0x00000101;
    constexpr H264EdgeWord kSecondHalf = 0x01010000;
    // The products copy one result to two segments: if only blocks 0 and 4 differ, the word is
    // 0x00000101. One block can speak for its quadrant because the quadrant is unsplit.
    AddMotion(strengths.au8BsInnerV[1],
              InnerMotion(context, 0, 4) * kFirstHalf + InnerMotion(context, 8, 12) * kSecondHalf);
    AddMotion(strengths.au8BsInnerH[1],
              InnerMotion(context, 0, 8) * kFirstHalf + InnerMotion(context, 4, 12) * kSecondHalf);
}

void AddBlockMotion(const H264ReconContext& context, H264MbStrengths& strengths)
{
    for (int edge = 0; edge < 3; ++edge)
    {
        const int across = 4 * (edge + 1);
        H264EdgeWord vertical = 0;
        H264EdgeWord horizontal = 0;
        for (int segment = 0; segment < 4; ++segment)
        {
            const int along = 4 * segment;
            // The samples on either side of the edge select the blocks: for edge 0 these are at 3
            // and 4. Segment 2 puts its result in bits 16 to 23, matching the order of LoadEdge.
            vertical |= InnerMotion(context, BlockAt(across - 1, along), BlockAt(across, along)) << (8 * segment);
            horizontal |= InnerMotion(context, BlockAt(along, across - 1), BlockAt(along, across)) << (8 * segment);
        }
        AddMotion(strengths.au8BsInnerV[edge], vertical);
        AddMotion(strengths.au8BsInnerH[edge], horizontal);
    }
}

} // namespace

H264Strength H264D_DeblockBsSegment(const H264MbMotionRec& p, int pBlock, const H264MbMotionRec& q, int qBlock,
                                    uint32_t fieldPic)
{
    const Prediction p0 = List0(p, pBlock);
    const Prediction p1 = List1(p, pBlock);
    const Prediction q0 = List0(q, qBlock);
    const Prediction q1 = List1(q, qBlock);

    // Which list a prediction comes from does not matter.
    const bool paired =
        (Alike(p0, q0, fieldPic) && Alike(p1, q1, fieldPic)) || (Alike(p0, q1, fieldPic) && Alike(p1, q0, fieldPic));
    return paired ? kBsNone : kBsMotion;
}

void H264D_DeblockBsInnerP16x8(const H264ReconContext& context, H264MbStrengths& strengths)
{
    // This must come first, as AddMotion reads the strengths it stores.
    context.stKernels.pfnDeblockBsInnerCoef(*context.pCurNbr, strengths);
    // Each 16x8 half has a single motion, so only the edge between the halves can gain strength
    // from it, and one comparison serves all four segments.
    AddMotion(strengths.au8BsInnerH[1], InnerMotion(context, 0, 8) * kEverySegment);
}

void H264D_DeblockBsInnerP8x16(const H264ReconContext& context, H264MbStrengths& strengths)
{
    context.stKernels.pfnDeblockBsInnerCoef(*context.pCurNbr, strengths);
    AddMotion(strengths.au8BsInnerV[1], InnerMotion(context, 0, 4) * kEverySegment);
}

void H264D_DeblockBsInnerP8x8(const H264ReconContext& context, H264MbStrengths& strengths)
{
    context.stKernels.pfnDeblockBsInnerCoef(*context.pCurNbr, strengths);
    // With unsplit quadrants four comparisons are enough, and the edges at 4 and 12 keep their
    // coefficient strengths; otherwise all 24 segments are compared.
    if (HasOnly8x8SubMbs(context.stMb))
        AddQuadrantMotion(context, strengths);
    else
        AddBlockMotion(context, strengths);
}

} // namespace zt
