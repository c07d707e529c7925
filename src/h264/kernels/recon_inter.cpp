// The drivers of P macroblocks (H.264 clause 8.4). They predict straight into the picture and add the
// residual there.
#include "h264/kernels/deblock.h"
#include "h264/kernels/mv_prediction.h"
#include "h264/kernels/portable/kernels.h"
#include "h264/kernels/prefetch.h"
#include "h264/kernels/recon.h"
#include "h264/kernels/ref_fetch.h"

#include <bit>

namespace zt
{
namespace
{

// Carries out the reconstruction of P macroblocks, from skipped ones to those split into 4x4
// blocks. For each partition the vector is derived, entered in the current motion record, and used
// to predict samples straight into the picture. Partitions go in decoding order, because a later
// one is predicted from the vectors entered by earlier ones. Once the whole macroblock is
// predicted, the residual is added on top, and then the edge strengths are set and the macroblock
// is queued for deblocking. All stages share the reconstruction context, which holds the planes,
// the reference list, the kernels and the neighbours' records.
template <int Width, int Height>
H264McFn* const* LumaKernels(const H264KernelTable& kernels)
{
    if constexpr (Width == 16)
        return Height == 16 ? kernels.ppfnLumaMc16x16 : kernels.ppfnLumaMc16x8;
    else if constexpr (Width == 8)
        return Height == 16 ? kernels.ppfnLumaMc8x16 : Height == 8 ? kernels.ppfnLumaMc8x8 : kernels.ppfnLumaMc8x4;
    else
        return Height == 8 ? kernels.ppfnLumaMc4x8 : kernels.ppfnLumaMc4x4;
}

/// Width and Height are those of the luma partition.
template <int Width, int Height>
H264McFn* const* ChromaKernels(const H264KernelTable& kernels)
{
    // Chroma has half the luma size each way, so a 16x8 partition takes the 8x4 kernel. Widths of
    // 4 share the 2x2 kernel, which a 4x8 partition has to run twice.
    if constexpr (Width == 16)
        return Height == 16 ? kernels.ppfnChromaMc8x8 : kernels.ppfnChromaMc8x4;
    else if constexpr (Width == 8)
        return Height == 16 ? kernels.ppfnChromaMc4x8 : Height == 8 ? kernels.ppfnChromaMc4x4 : kernels.ppfnChromaMc4x2;
    else
        return g_apfnChromaMc2x2.data();
}

/// Predicts the samples of the partition at (x, y) of the current macroblock.
template <int Width, int Height>
[[gnu::always_inline]] inline void CompensateMotion(H264ReconContext& context, int x, int y, int8_t refIdx, H264Mv mv)
{
    const H264Area partition = {static_cast<int>(context.stMb.u32MbX) * kMbSize + x,
                                static_cast<int>(context.stMb.u32MbY) * kMbSize + y, Width, Height};
    const H264Planes& picture = context.stPicture.stPlanes;
    const ptrdiff_t stride = context.nStride;
    // Both chroma planes use half the luma stride. With a stride of 1024, a partition at (40, 24)
    // starts at 12 * 512 + 20 = 6164.
    const ptrdiff_t chromaOffset = (partition.y >> 1) * (stride >> 1) + (partition.x >> 1);

    H264McRequest request;
    request.pu8DstY = picture.pu8Y + partition.y * stride + partition.x;
    request.pu8DstCb = picture.pu8Cb + chromaOffset;
    request.pu8DstCr = picture.pu8Cr + chromaOffset;
    request.nDstStride = stride;
    H264D_FetchRefBlock(context, context.astRefList0[refIdx], partition, mv, request);

    // The low two bits of each component are its quarter-sample fraction, and the horizontal one
    // selects the group of four: (5, 2) gives 4 * 1 + 2 = 6. This holds for negative vectors too:
    // -3 has the fraction 1, counted from whole sample -1.
    H264McFn* const luma = LumaKernels<Width, Height>(context.stKernels)[4 * (mv.X() & 3) + (mv.Y() & 3)];
    // The chroma fractions are read from the request, so this choice has to follow the fetch.
    // Index 0 means no fraction, 1 horizontal, 2 vertical and 3 both.
    H264McFn* const chroma = ChromaKernels<Width, Height>(
        context.stKernels)[int{request.s32ChromaDx != 0} + 2 * int{request.s32ChromaDy != 0}];
    luma(request);
    chroma(request);
    if constexpr (Width == 4 && Height == 8)
    {
        // The 2x2 kernel has made the upper two chroma rows.
        request.pu8SrcCb += 2 * request.nChromaStride;
        request.pu8SrcCr += 2 * request.nChromaStride;
        // One luma stride equals two chroma rows in the picture. The source has to step by its own
        // stride, as it may lie in the scratch area.
        request.pu8DstCb += stride;
        request.pu8DstCr += stride;
        chroma(request);
    }
}

/// Enters a partition in the motion record. Sub-partitions all enter the reference of their quadrant.
template <int Width, int Height>
[[gnu::always_inline]] inline void RecordMotion(H264ReconContext& context, int firstBlock, int8_t refIdx, H264Mv mv)
{
    H264MbMotionRec& motion = *context.pCurMotion;
    // An index has meaning only within its slice's list, so the picture order count and structure
    // are stored beside it to identify the picture itself.
    const int32_t poc = context.astRefList0[refIdx].s32Poc;
    const auto structure = static_cast<uint8_t>(context.astRefList0[refIdx].eStructure);

#pragma GCC unroll 16
    // The partition's shape is tested as if it started at block 0, then shifted by firstBlock. For
    // the right 8x16 half, blocks 0 to 3 and 8 to 11 pass, and with firstBlock 4 they become 4 to
    // 7 and 12 to 15.
    for (int block = 0; block < kMbBlocks; ++block)
        if (BlockX(block) < Width && BlockY(block) < Height)
            motion.astMvL0[firstBlock + block] = mv;

#pragma GCC unroll 4
    for (int i = 0; i < kMbQuadrants; ++i)
    {
        // Quadrant 0 passes for every size, so even a 4x4 partition enters its reference. Block
        // 13, for example, updates quadrant 13 / 4 = 3.
        if (BlockX(4 * i) < Width && BlockY(4 * i) < Height)
        {
            const int quadrant = firstBlock / 4 + i;
            motion.as32RefPocL0[quadrant] = poc;
            motion.au8RefStructL0[quadrant] = structure;
            motion.as8RefIdxL0[quadrant] = refIdx;
            motion.as8RefIdxL1[quadrant] = -1;
        }
    }
}

template <int Width, int Height>
[[gnu::always_inline]] inline void PredictPartition(H264ReconContext& context, int shape, int firstBlock, int8_t refIdx,
                                                    H264Mv mvd)
{
    const H264Mv mv = PredictMv(shape, refIdx, context) + mvd;
    // This must come before the next partition's PredictMv, which may take this vector as a
    // neighbour's.
    RecordMotion<Width, Height>(context, firstBlock, refIdx, mv);
    CompensateMotion<Width, Height>(context, BlockX(firstBlock), BlockY(firstBlock), refIdx, mv);
}

void PredictSplitQuadrant(H264ReconContext& context, const H264MbInterSyntax& syntax, int quadrant)
{
    const int first = 4 * quadrant;
    const int8_t refIdx = syntax.as8RefIdx[quadrant];
    // Differences are packed in sub-partition order, not by block position. In quadrant 2 the
    // lower 8x4 half starts at block 10 but takes the difference at index 9.
    const H264Mv* mvd = &syntax.astMvd[first];
    switch (context.stMb.au32SubMbType[quadrant])
    {
    case kSubMb8x4:
        for (int half = 0; half < 2; ++half)
            PredictPartition<8, 4>(context, Shape8x4(quadrant, half), first + 2 * half, refIdx, mvd[half]);
        break;
    case kSubMb4x8:
        for (int half = 0; half < 2; ++half)
            PredictPartition<4, 8>(context, Shape4x8(quadrant, half), first + half, refIdx, mvd[half]);
        break;
    default:
        for (int block = 0; block < 4; ++block)
            PredictPartition<4, 4>(context, Shape4x4(first + block), first + block, refIdx, mvd[block]);
        break;
    }
}

template <int Quadrant>
void PredictQuadrant(H264ReconContext& context, const H264MbInterSyntax& syntax)
{
    if (context.stMb.au32SubMbType[Quadrant] == kSubMb8x8)
        PredictPartition<8, 8>(context, Shape8x8(Quadrant), 4 * Quadrant, syntax.as8RefIdx[Quadrant],
                               syntax.astMvd[4 * Quadrant]);
    else
        PredictSplitQuadrant(context, syntax, Quadrant);
}

void AddResidual(H264ReconContext& context)
{
    H264MbReconBuffer& mb = context.stMb;
    // Without coefficients the prediction already in the picture is the final result.
    if (mb.u32Cbp == 0)
        return;

    // Weighted prediction is refused with the picture parameter set, so the mode is always the default.
    H264Recon8x8Fn* const reconstruct = context.stKernels.ppfnRecon8x8[kPredL0];
    const H264Planes samples = context.CurrentMbSamples();
    const ptrdiff_t stride = context.nStride;
    const auto add = [reconstruct](uint8_t* block, ptrdiff_t blockStride, int16_t* residual) {
        H264ReconRequest request;
        request.pu8Block = block;
        request.nStride = blockStride;
        request.ps16Residual = residual;
        reconstruct(request);
    };

    // Each pass handles the lowest set bit and then clears it, so a luma pattern of 1010 in binary
    // visits quadrants 1 and 3.
    for (uint32_t coded = mb.u32Cbp & kCbpLuma; coded != 0; coded &= coded - 1)
    {
        const ptrdiff_t quadrant = std::countr_zero(coded);
        add(samples.pu8Y + 8 * ((quadrant >> 1) * stride + (quadrant & 1)), stride,
            mb.as16ResY + quadrant * kResidualBlockSize);
    }
    // The luma flags are the lowest bits, so a value above their mask means that chroma is coded.
    // Each chroma plane is then one 8x8 block.
    if (mb.u32Cbp > kCbpLuma)
    {
        add(samples.pu8Cb, stride >> 1, mb.as16ResCb);
        add(samples.pu8Cr, stride >> 1, mb.as16ResCr);
    }
}

/// A skipped macroblock whose left and top neighbours are skipped with one vector takes that vector too, and then has
/// no edge to filter. Most of what a fixed camera sees is like this.
bool InsideSkippedArea(const H264ReconContext& context)
{
    const H264MbMotionRec& left = context.Motion(kMbLeft);
    const H264MbMotionRec& top = context.Motion(kMbTop);
    // Comparing block 0 is enough, as a skipped macroblock has one vector throughout and reference
    // 0. The median of two equal vectors and a third is the equal one, so the top-right neighbour
    // cannot change the result: (4, 0), (4, 0) and (-8, 2) give (4, 0).
    return (context.Neighbour(kMbLeft).u8Available & context.Neighbour(kMbTop).u8Available) != 0 &&
           left.s32MbType == kMbPSkip && top.s32MbType == kMbPSkip && left.astMvL0[0] == top.astMvL0[0];
}

template <H264MbSelector Side>
void SetMbEdgeStrengths(const H264ReconContext& context, H264MbStrengths& strengths)
{
    if (FiltersEdge(context, Side))
        SetInterEdgeStrengths<Side>(context.stKernels, context.u32FieldPic, context.Motion(Side),
                                    context.Neighbour(Side), *context.pCurMotion, *context.pCurNbr, strengths);
    else
        StoreEdge(Side == kMbLeft ? strengths.au8BsLeft : strengths.au8BsTop, 0);
}

using InnerStrengthsFn = void(const H264ReconContext& context, H264MbStrengths& strengths);

void SkipInnerStrengths(const H264ReconContext& context, H264MbStrengths& strengths)
{
    // One vector and no residual leave nothing to filter inside the macroblock.
    context.stKernels.pfnDeblockBsInnerZero(strengths);
}

void UnsplitInnerStrengths(const H264ReconContext& context, H264MbStrengths& strengths)
{
    // With one vector and one reference throughout, only coefficients can give an inner edge a
    // strength.
    context.stKernels.pfnDeblockBsInnerCoef(*context.pCurNbr, strengths);
}

template <InnerStrengthsFn SetInnerStrengths>
void QueueInterDeblock(H264ReconContext& context)
{
    if (context.eDeblockMode == kDeblockOff)
        return;
    H264MbStrengths& strengths = CurrentStrengths(context);
    SetInnerStrengths(context, strengths);
    SetMbEdgeStrengths<kMbLeft>(context, strengths);
    SetMbEdgeStrengths<kMbTop>(context, strengths);
    // Queue only after all strengths are set. The samples stay unfiltered for now, because intra
    // macroblocks that follow predict from them.
    H264D_QueueDeblock(context);
}

} // namespace

void H264D_ReconMbPSkip(H264ReconContext& context)
{
    PrefetchRowBelow(context);
    // A skipped macroblock codes no transform size, so the record is set here for those who read
    // it later.
    context.pCurNbr->u32Transform8x8 = 0;
    const bool seamless = InsideSkippedArea(context);
    const H264Mv mv = seamless ? context.Motion(kMbTop).astMvL0[0] : PredictSkipMv(context);
    RecordMotion<16, 16>(context, 0, 0, mv);
    CompensateMotion<16, 16>(context, 0, 0, 0, mv);
    // In a seamless area both sides of the left and top edges share vector and reference and have
    // no coefficients, so queueing is left out altogether.
    if (!seamless)
        QueueInterDeblock<SkipInnerStrengths>(context);
    ++context.stStats.u32PSkip;
}

void H264D_ReconMbP16x16(H264ReconContext& context, const H264MbInterSyntax& syntax)
{
    PrefetchRowBelow(context);
    PredictPartition<16, 16>(context, kShape16x16, 0, syntax.as8RefIdx[0], syntax.astMvd[0]);
    AddResidual(context);
    QueueInterDeblock<UnsplitInnerStrengths>(context);
    ++context.stStats.u32P16x16;
}

void H264D_ReconMbP16x8(H264ReconContext& context, const H264MbInterSyntax& syntax)
{
    PrefetchRowBelow(context);
    PredictPartition<16, 8>(context, kShape16x8Upper, 0, syntax.as8RefIdx[0], syntax.astMvd[0]);
    // References and differences are indexed by partition, so the lower half uses entry 1 although
    // it starts at block 8.
    PredictPartition<16, 8>(context, kShape16x8Lower, 8, syntax.as8RefIdx[1], syntax.astMvd[1]);
    AddResidual(context);
    QueueInterDeblock<H264D_DeblockBsInnerP16x8>(context);
    ++context.stStats.u32P16x8;
}

void H264D_ReconMbP8x16(H264ReconContext& context, const H264MbInterSyntax& syntax)
{
    PrefetchRowBelow(context);
    PredictPartition<8, 16>(context, kShape8x16Left, 0, syntax.as8RefIdx[0], syntax.astMvd[0]);
    // The right half starts at block 4, the first of quadrant 1, and again takes entry 1.
    PredictPartition<8, 16>(context, kShape8x16Right, 4, syntax.as8RefIdx[1], syntax.astMvd[1]);
    AddResidual(context);
    QueueInterDeblock<H264D_DeblockBsInnerP8x16>(context);
    ++context.stStats.u32P8x16;
}

void H264D_ReconMbP8x8(H264ReconContext& context, const H264MbInterSyntax& syntax)
{
    PrefetchRowBelow(context);
    // The quadrants must keep this order, since each may draw its vector prediction from those
    // before it.
    PredictQuadrant<0>(context, syntax);
    PredictQuadrant<1>(context, syntax);
    PredictQuadrant<2>(context, syntax);
    PredictQuadrant<3>(context, syntax);
    AddResidual(context);
    QueueInterDeblock<H264D_DeblockBsInnerP8x8>(context);
    ++context.stStats.u32P8x8;
}

} // namespace zt
