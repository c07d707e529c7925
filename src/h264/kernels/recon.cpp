/*
 * Prepares a reconstruction context for a slice and accounts for macroblocks that are dropped.
 * Starting a slice clears the statistics and derives the picture geometry, filter offsets and
 * reference views that the drivers read from the context. Dropping a macroblock counts it by type
 * and clears its coefficient and residual buffers. The slice must be started first, because that
 * resets the counters.
 */
#include "h264/kernels/recon.h"

#include <algorithm>

namespace zt
{
namespace
{

H264PictureView MakeView(const H264PictureRecord& picture, const H264ReconSlice& slice)
{
    // A bottom field starts one frame line down. At a width of 1920 that is 1920 bytes in luma and
    // 960 in each chroma plane.
    const uint32_t offset = picture.eStructure == kStructureBottomField ? slice.u32PicWidth : 0;
    const H264Planes& planes = picture.stPlanes;
    return {{planes.pu8Y + offset, planes.pu8Cb + offset / 2, planes.pu8Cr + offset / 2},
            picture.s32Poc,
            picture.eStructure};
}

// Returns a reference for the caller to increment. The type in the current motion record must be
// set beforehand, and for kMbINxN the transform flag too.
uint32_t& CounterOfCurrentMb(H264ReconContext& context)
{
    DecPictureStats& stats = context.stStats;
    switch (context.pCurMotion->s32MbType)
    {
    case kMbPSkip:
        return stats.u32PSkip;
    case kMbP16x16:
        return stats.u32P16x16;
    case kMbP16x8:
        return stats.u32P16x8;
    case kMbP8x16:
        return stats.u32P8x16;
    case kMbP8x8:
    case kMbP8x8Ref0:
        return stats.u32P8x8;
    case kMbINxN:
        return context.pCurNbr->u32Transform8x8 != 0 ? stats.u32Intra8x8 : stats.u32Intra4x4;
    case kMbIPcm:
        return stats.u32IPcm;
    default:
        // Whatever type is not named above is counted as Intra 16x16.
        return stats.u32Intra16x16;
    }
}

} // namespace

void H264D_BeginReconSlice(H264ReconContext& context, const H264ReconSlice& slice)
{
    const H264Structure structure = slice.pstPicture->eStructure;
    const uint32_t fieldPic = structure == kStructureTopField || structure == kStructureBottomField ? 1 : 0;

    context.stStats = {};
    context.stPicture = MakeView(*slice.pstPicture, slice);
    // Field lines are every second frame line: a 1920x1088 frame gives each field a stride of 3840
    // and a height of 544.
    context.nStride = static_cast<ptrdiff_t>(slice.u32PicWidth) << fieldPic;
    context.s32Width = static_cast<int32_t>(slice.u32PicWidth);
    context.s32Height = static_cast<int32_t>(slice.u32PicHeight >> fieldPic);
    context.u32FieldPic = fieldPic;
    context.bConstrainedIntraPred = slice.bConstrainedIntraPred;
    context.eDeblockMode = slice.eDeblockMode;
    context.s32FilterOffsetA = 2 * slice.s32AlphaOffsetDiv2;
    context.s32FilterOffsetB = 2 * slice.s32BetaOffsetDiv2;
    // Slices are numbered only while a picture is held.
    if (H264HeldPicture& held = context.stHeld; held.pstMbs != nullptr)
    {
        ++held.u32Slice;
        held.u32FirstMb = slice.u32FirstMb;
    }
    // A list that is present must have all kRefListSize entries set, since each one is
    // dereferenced. An entry's own structure decides its starting line.
    if (slice.pRefList0 == nullptr)
        context.astRefList0[0] = context.stPicture; // for the prefetch, which does not ask for the slice type
    else
        for (size_t i = 0; i < kRefListSize; ++i)
            context.astRefList0[i] = MakeView(*(*slice.pRefList0)[i], slice);

    // A damaged slice may predict from a missing neighbour. What it gets must not depend on the thread that it is
    // given.
    context.stMb.stWorkY = {};
    context.stMb.stWorkCb = context.stMb.stWorkCr = {};
}

void H264D_DiscardMb(H264ReconContext& context)
{
    ++CounterOfCurrentMb(context);
    // The transforms and block reconstruction zero what they consume, but a dropped macroblock
    // reaches neither. Values left here would leak into the next one.
    H264MbReconBuffer& mb = context.stMb;
    for (const std::span<int16_t> unused :
         std::initializer_list<std::span<int16_t>>{mb.as16Coeff, mb.as16ResY, mb.as16ResCb, mb.as16ResCr})
        std::ranges::fill(unused, int16_t{0});
}

} // namespace zt
