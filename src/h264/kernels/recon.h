// The macroblock reconstruction drivers: all that the slice layer calls to turn parsed macroblocks
// into filtered samples of the picture.
//
//   H264D_BeginReconSlice
//     one H264D_ReconMb... per macroblock, or H264D_DiscardMb for the one that ends a damaged slice
//     H264D_EndReconRow after the last macroblock of each row
//   H264D_EndReconSlice, however the slice ended
//
// Macroblocks are built in the picture and filtered one row late, when the row below no longer needs
// their unfiltered samples for intra prediction. So no border is ever saved or restored.
//
// That needs the slices of a picture in raster order, which Baseline streams need not keep. From the first slice that
// does not go on where the last one ended, H264D_HoldPicture keeps the rest of the picture back, and
// H264D_DeblockHeldPicture filters it once all its slices are in.
#pragma once

#include "h264/kernels/kernel_table.h"
#include "h264/kernels/macroblock.h"
#include "h264/kernels/partitions.h"
#include "h264/picture_record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zt
{

constexpr size_t kMaxRowMbs = 352;
constexpr size_t kRefListSize = 32;

/// Room for a 16x16 reference block with the margins of the six-tap filter, and for as much again beside it.
constexpr ptrdiff_t kMcScratchStride = 48;
constexpr ptrdiff_t kMcScratchRows = 21;

/// What reconstruction needs to know of a slice.
struct H264ReconSlice
{
    const H264PictureRecord* pstPicture; ///< the frame or field being decoded
    const H264RefList* pRefList0;        ///< null in an I slice; no entry is the picture itself
    uint32_t u32PicWidth;                ///< also the luma stride of every frame; 2 to kMaxRowMbs macroblocks
    uint32_t u32PicHeight;               ///< of the frame
    H264DeblockMode eDeblockMode;
    int32_t s32AlphaOffsetDiv2; ///< -6 to 6
    int32_t s32BetaOffsetDiv2;
    bool bConstrainedIntraPred;
    uint32_t u32FirstMb;
};

/// A frame or a field as the drivers address it: the planes of a field start at its own first line.
struct H264PictureView
{
    H264Planes stPlanes;
    int32_t s32Poc;
    H264Structure eStructure;
};

using H264PlaneQps = std::array<uint8_t, kPlaneCount>;

/// A macroblock that is in the picture and waits for the filter.
struct H264MbDeblockRec
{
    H264MbStrengths stStrengths;
    uint16_t u16MbX;
    uint16_t u16MbY;
    H264PlaneQps au8Qp;
    H264PlaneQps au8LeftQp;
    H264PlaneQps au8TopQp;
};

struct H264DeblockRow
{
    uint32_t u32Count;
    H264MbDeblockRec astMb[kMaxRowMbs];
};

/// Numbers the slices of a held picture.
enum H264HeldSlice : uint32_t
{
    kHeldNotDecoded, ///< the macroblock has not been decoded in this picture
    kHeldFiltered,   ///< decoded and filtered before the picture was held
    kHeldFirstSlice,
};

/// A macroblock of a held picture: what the filter needs of it, and of it as a neighbour in another slice.
struct H264HeldMb
{
    H264MbNeighbourRec stNbr;
    H264MbMotionRec stMotion;
    H264MbDeblockRec stDeblock; ///< as queued, or with no strengths when it had none
    uint32_t u32Slice;          ///< an H264HeldSlice or the slice's number
    H264DeblockMode eDeblockMode;
    int32_t s32FilterOffsetA;
    int32_t s32FilterOffsetB;
};

/// A picture that the filter waits for until its last slice is in.
struct H264HeldPicture
{
    H264HeldMb* pstMbs; ///< one per macroblock address; null while the filter runs a row behind
    uint32_t u32WidthMbs;
    uint32_t u32HeightMbs;
    uint32_t u32Slice;   ///< the number of the slice being decoded
    uint32_t u32FirstMb; ///< and its first macroblock
};

/// The state of reconstruction on one thread. It starts zeroed. With kDeblockInsideSlice it touches no sample of the
/// picture outside the slice, so slices of one picture may run at once, each in a context of its own.
struct H264ReconContext
{
    /// Set once by the owner.
    H264KernelTable stKernels;

    // Set by the slice layer for each macroblock. The records lie in two rows; each row has a
    // record before its first column and one after its last, and those two are never available.
    // Records of earlier slices are unavailable but otherwise intact: the filter reads them.
    H264MbNeighbourRec* pCurNbr;
    H264MbNeighbourRec* pTopNbr;
    H264MbMotionRec* pCurMotion;
    H264MbMotionRec* pTopMotion;
    H264MbReconBuffer stMb;

    /// The macroblocks since H264D_BeginReconSlice, by kind.
    DecPictureStats stStats;

    // The rest belongs to the drivers. A field is addressed like a frame of half the height and twice the stride.
    H264PictureView stPicture;
    ptrdiff_t nStride;
    int32_t s32Width;
    int32_t s32Height;
    uint32_t u32FieldPic;
    bool bConstrainedIntraPred;
    H264DeblockMode eDeblockMode;
    int32_t s32FilterOffsetA;
    int32_t s32FilterOffsetB;
    H264PictureView astRefList0[kRefListSize];
    H264DeblockRow astDeblockRow[2]; ///< indexed by the parity of the row
    H264HeldPicture stHeld;
    alignas(16) uint8_t au8EdgeBlock[(4 + kMbSize) * kEdgeStride];
    uint8_t au8McScratch[kPlaneCount][kMcScratchRows * kMcScratchStride];

    /// The top-left samples of a macroblock in the picture.
    H264Planes MbSamples(ptrdiff_t mbX, ptrdiff_t mbY) const
    {
        const H264Planes& planes = stPicture.stPlanes;
        const ptrdiff_t chroma = mbY * (kMbChromaSize / 2) * nStride + mbX * kMbChromaSize;
        return {planes.pu8Y + (mbY * nStride + mbX) * kMbSize, planes.pu8Cb + chroma, planes.pu8Cr + chroma};
    }

    H264Planes CurrentMbSamples() const
    {
        return MbSamples(static_cast<ptrdiff_t>(stMb.u32MbX), static_cast<ptrdiff_t>(stMb.u32MbY));
    }

    const H264MbNeighbourRec& Neighbour(H264MbSelector mb) const { return Select(pCurNbr, pTopNbr, mb); }
    const H264MbMotionRec& Motion(H264MbSelector mb) const { return Select(pCurMotion, pTopMotion, mb); }

private:
    /// `mb` is not kMbNone.
    template <typename Record>
    static const Record& Select(const Record* current, const Record* top, H264MbSelector mb)
    {
        constexpr int kColumnStep[] = {-1, 0, 1, -1, 0};
        return (mb == kMbLeft || mb == kMbCurrent ? current : top)[kColumnStep[mb]];
    }
};

void H264D_BeginReconSlice(H264ReconContext& context, const H264ReconSlice& slice);

/// Call while u32MbY still names the row that has just been completed.
void H264D_EndReconRow(H264ReconContext& context);

/// Filters what is still waiting; the slice's samples are then final, unless the picture is held.
void H264D_EndReconSlice(H264ReconContext& context);

/// From the next slice on, keeps the macroblocks of the current picture back from the filter. `mbs` has room for the
/// picture; all its macroblocks start as not decoded, and the caller marks those that were filtered already.
void H264D_HoldPicture(H264ReconContext& context, std::span<H264HeldMb> mbs, uint32_t widthMbs, uint32_t heightMbs);

/// Filters the held picture in raster order, each macroblock as its own slice asked, and ends the hold.
void H264D_DeblockHeldPicture(H264ReconContext& context);

// Before any driver the slice layer has set the position, s32MbType, and u8Available, the QPs and
// u32Transform8x8 of the current record; for an inter macroblock also au8Coded; and, except for
// P_Skip and I_PCM, the syntax fields and the residual in stMb.

/// @retval 1  a prediction mode needs a neighbour that is not available: the macroblock is counted but
///            does not reach the picture
uint32_t H264D_ReconMbIntra4x4(H264ReconContext& context);
uint32_t H264D_ReconMbIntra8x8(H264ReconContext& context);
uint32_t H264D_ReconMbIntra16x16(H264ReconContext& context);

void H264D_ReconMbIPcm(H264ReconContext& context, std::span<const uint8_t, kMbSamples> samples);

/// The prediction syntax of a P macroblock.
struct H264MbInterSyntax
{
    int8_t as8RefIdx[kMbQuadrants]; ///< 0 to 31, per partition
    H264Mv astMvd[kMbBlocks];       ///< per partition; for P_8x8, 4 * quadrant + sub-partition
};

void H264D_ReconMbPSkip(H264ReconContext& context);
void H264D_ReconMbP16x16(H264ReconContext& context, const H264MbInterSyntax& syntax);
void H264D_ReconMbP16x8(H264ReconContext& context, const H264MbInterSyntax& syntax);
void H264D_ReconMbP8x16(H264ReconContext& context, const H264MbInterSyntax& syntax);
void H264D_ReconMbP8x8(H264ReconContext& context, const H264MbInterSyntax& syntax);

/// Takes the place of the driver for a macroblock whose syntax or residual was damaged: it is counted
/// but does not reach the picture.
void H264D_DiscardMb(H264ReconContext& context);

} // namespace zt
