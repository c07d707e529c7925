// What one thread needs to decode one slice. The caller's thread and every slice worker have a context of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/mem_util.h"
#include "h264/bit_reader.h"
#include "h264/kernels/recon.h"
#include "h264/mb_info.h"
#include "h264/parameter_sets.h"
#include "h264/picture_record.h"
#include "h264/slice/cabac_engine.h"
#include "h264/slice/mb_edge.h"
#include "h264/slice/scaling.h"
#include "h264/slice_header.h"

namespace zt
{

/// A slice, as values: nothing here changes when the next header or parameter set is parsed.
struct H264SliceParams
{
    H264BitReader stBits; ///< at slice_data(); the unit outlives the decoding

    H264SliceType eSliceType;
    H264Structure eStructure;
    uint32_t u32FirstMb;   ///< as read: it may lie beyond the picture
    uint32_t u32WidthMbs;  ///< at most the width that the context was created for
    uint32_t u32HeightMbs; ///< of one field in a field picture

    bool bCabac;
    bool bTransform8x8Mode;
    bool bConstrainedIntraPred;
    uint32_t u32CabacInitIdc; ///< 0 to 2
    int32_t s32SliceQp;       ///< 0 to 51
    int32_t s32ChromaQpIndexOffset;
    int32_t s32SecondChromaQpIndexOffset;
    H264ScalingLists stScalingLists;

    H264DeblockMode eDeblockMode;
    int32_t s32AlphaOffsetDiv2;
    int32_t s32BetaOffsetDiv2;

    const H264PictureRecord* pstPicture; ///< the view being decoded
    H264RefList apstRefList0;
    uint32_t u32RefCountL0; ///< 1 to 32
    H264MbInfo* pstMbInfo;  ///< one per macroblock address; null while the watermark check is off

    uint32_t u32EndMb = UINT32_MAX; ///< the slice stops before this address, which lies after u32FirstMb
    /// Of the picture, by the slices before this one. While they have come in raster order, it is where they ended.
    uint32_t u32MbsBefore = 0;
};

/// QPY and the chroma QPs that follow from it.
struct H264MbQp
{
    uint8_t u8Y;
    uint8_t u8Cb;
    uint8_t u8Cr;
};

struct H264SliceContext
{
    /// The slice to decode; the owner fills it before H264D_DecodeSliceData.
    H264SliceParams stSlice;
    /// How many of its macroblocks reached the picture. Their kinds are counted in stRecon.stStats.
    uint32_t u32MbsDecoded;

    // The macroblock being parsed.
    H264MbQp stQp;
    int32_t s32LastMbQpDelta;
    bool bResidualDamaged;
    H264MbInterSyntax stInter;
    H264MbEdge stLeft;
    H264MbEdge* pstTop;

    CabacState stCabac;
    H264ReconContext stRecon;
    CScalingTables scaling;

    // The last two rows of records, each with a guard record at both ends. They outlive the slice, because the filter
    // may reach across its edge.
    std::vector<H264MbNeighbourRec> neighbourRows;
    std::vector<H264MbMotionRec> motionRows;
    /// For every column, the lower edge of the last macroblock decoded in it.
    std::vector<H264MbEdge> topEdges;
    /// Room for a picture whose slices do not all come in raster order, until its last one is in. Empty in a context
    /// that decodes slices side by side with others, since such a slice filters no edge towards another.
    CAlignedBuffer<H264HeldMb> heldMbs;
};

/// `pictureMbs` is the largest picture whose slices may come out of raster order, or 0.
/// @throws std::bad_alloc
std::unique_ptr<H264SliceContext> H264D_CreateSliceContext(uint32_t maxWidthMbs, uint32_t pictureMbs,
                                                           const H264KernelTable& kernels);

/// Why a slice ended early. The three macroblock faults are bits and may come together.
enum H264SliceResult : uint32_t
{
    kSliceDone = 0,
    kSliceOutsidePicture = 1, ///< first_mb_in_slice or a skip run
    kSliceBadPrediction = 2,  ///< an intra mode needs a neighbour that is missing
    kSliceBadResidual = 4,
    kSliceBadSyntax = 8,
    kSliceOutOfData = 16,
    kSliceBadMbType = 0xFFFFFFFF, ///< in a CAVLC P slice
};

/// Decodes the macroblocks of context.stSlice into its picture. Those before a fault stay in the picture.
/// Slices other than I and P decode nothing and succeed.
///
/// @return an H264SliceResult
uint32_t H264D_DecodeSliceData(H264SliceContext& context);

} // namespace zt
