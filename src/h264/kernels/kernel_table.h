// The sample operations of the H.264 decoder. Two sets of kernels fill the table, a portable one
// and an SSE2 one, and both give the same samples for every input.
//
// A kernel keeps no state, checks nothing, and touches no sample outside the area it is said to.
#pragma once

#include "h264/kernels/macroblock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zt
{

/// Transforms a block of scaled coefficients into residual rows kResidualStride apart, and leaves the
/// coefficients zero. The coefficients, and an 8x8 residual, are 16-byte aligned.
using H264IdctFn = void(int16_t* coefficients, int16_t* residual);

/// The residual of a 4x4 block whose only coefficient is the scaled DC.
inline void H264D_Idct4x4DcFill(int16_t* residual, int16_t dc)
{
    // Without vector instructions the compiler would store the sixteen values one by one.
    const uint32_t pair = static_cast<uint16_t>((dc + 32) >> 6) * 0x00010001U;
    const uint64_t row = uint64_t{pair} << 32 | pair;
    for (int y = 0; y < 4; ++y)
        std::memcpy(residual + y * kResidualStride, &row, sizeof row);
}

/// The neighbours that a block may be predicted from.
enum H264IntraAvail : uint32_t
{
    kAvailLeft = 1,
    kAvailTop = 2,
    kAvailTopLeft = 4,
    kAvailTopRight = 8
};

/// Predicts a block of an H264WorkArea from the samples around it and adds the residual, which it leaves zero.
using H264IntraPredFn = void(uint8_t* block, int16_t* residual, uint32_t avail);

/// Indexed by the prediction mode as the standard numbers it.
using H264IntraNxNKernels = std::array<H264IntraPredFn*, 9>;
using H264IntraMbKernels = std::array<H264IntraPredFn*, 4>;

/// The prediction of one partition. Each source is the full sample at the block's top left.
struct H264McRequest
{
    const uint8_t* pu8SrcY;  ///< with 2 samples before and 3 after in each fractional direction
    const uint8_t* pu8SrcCb; ///< with 1 sample after in each fractional direction
    const uint8_t* pu8SrcCr;
    ptrdiff_t nLumaStride;
    ptrdiff_t nChromaStride;
    int32_t s32ChromaDx; ///< eighths of a sample
    int32_t s32ChromaDy;
    uint8_t* pu8DstY; ///< aligned to the block's width
    uint8_t* pu8DstCb;
    uint8_t* pu8DstCr;
    ptrdiff_t nDstStride; ///< of luma; chroma has half of it
};

using H264McFn = void(const H264McRequest& request);

using H264LumaMcKernels = std::array<H264McFn*, 16>;  ///< indexed 4 * xFrac + yFrac
using H264ChromaMcKernels = std::array<H264McFn*, 4>; ///< indexed (dx != 0) + 2 * (dy != 0)

enum H264Plane : uint32_t
{
    kPlaneY,
    kPlaneCb,
    kPlaneCr,
    kPlaneCount
};

struct H264PredWeights;

/// The last step of an inter macroblock, for one 8x8 block: a luma quadrant, or all of Cb or Cr.
struct H264ReconRequest
{
    uint8_t* pu8Block; ///< holds the list-0 prediction and receives the result
    ptrdiff_t nStride;
    int16_t* ps16Residual;             ///< 16-byte aligned; left zero
    const uint8_t* pu8PredL1;          ///< 64 samples; read by the list-1 and two-list kernels only
    const H264PredWeights* pstWeights; ///< this and the following: read by the weighting kernels only
    H264Plane ePlane;
    uint32_t u32Block; ///< the quadrant of a luma block
};

using H264Recon8x8Fn = void(const H264ReconRequest& request);

enum H264WeightMode : uint32_t
{
    kWeightDefault,
    kWeightExplicit,
    kWeightImplicit,
    kWeightModeCount
};
enum H264PredLists : uint32_t
{
    kPredNone,
    kPredL0,
    kPredL1,
    kPredBi,
    kPredListsCount
};

/// Indexed kPredListsCount * H264WeightMode + H264PredLists.
using H264Recon8x8Kernels = std::array<H264Recon8x8Fn*, size_t{kWeightModeCount} * kPredListsCount>;

/// The strengths of the edge between two inter macroblocks, p to the left of q or above it.
using H264EdgeStrengthFn = void(const H264MbMotionRec& pMotion, const H264MbMotionRec& qMotion,
                                const H264MbNeighbourRec& p, const H264MbNeighbourRec& q, uint32_t fieldPic,
                                H264MbStrengths& strengths);

/// The thresholds of one edge of one plane (clause 8.7.2.2), a byte per segment, the first lowest.
struct H264EdgeLimits
{
    uint32_t u32Alpha; ///< 0 switches the segment off
    uint32_t u32Beta;
    uint32_t u32Tc0;
};

/// The filters see every edge as a horizontal one of 16 lines: `edge` is the row just below it, q0. They
/// work in the picture or in an edge block, whose rows are kEdgeStride apart and 16-byte aligned. A
/// chroma edge block holds Cb in the left half of each row and Cr in the right.
constexpr ptrdiff_t kEdgeStride = 16;

struct H264KernelTable
{
    H264IdctFn* pfnIdct4x4;
    H264IdctFn* pfnIdct8x8;

    H264EdgeStrengthFn* pfnDeblockBsLeft;
    H264EdgeStrengthFn* pfnDeblockBsTop;
    void (*pfnDeblockBsInnerZero)(H264MbStrengths& strengths);
    /// Inner segments get 2 beside a block with coefficients, else 0.
    void (*pfnDeblockBsInnerCoef)(const H264MbNeighbourRec& mb, H264MbStrengths& strengths);

    void (*pfnLoopFilterLumaBsLt4)(uint8_t* edge, ptrdiff_t stride, const H264EdgeLimits& limits);
    void (*pfnLoopFilterChromaBsLt4)(uint8_t* cbEdge, uint8_t* crEdge, ptrdiff_t stride, const H264EdgeLimits& cb,
                                     const H264EdgeLimits& cr);
    /// The strong filters work in an edge block only.
    void (*pfnLoopFilterLumaBs4)(uint8_t* edge, const H264EdgeLimits& limits);
    void (*pfnLoopFilterChromaBs4)(uint8_t* edge, const H264EdgeLimits& cb, const H264EdgeLimits& cr);

    // Movers between the picture and an edge block. `a` goes with the left half of its rows, `b`
    // with the right.
    /// Two 8x8 blocks, transposed, become 8 rows.
    void (*pfnTranspose8x8)(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows);
    /// Two blocks of 4 columns and 8 lines, transposed, become 4 rows; and back.
    void (*pfnLoadCols4x8T)(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows);
    void (*pfnStoreCols4x8T)(uint8_t* a, uint8_t* b, ptrdiff_t stride, const uint8_t* rows);
    /// Two blocks of 2 lines of 8 samples become 2 rows.
    void (*pfnLoadRows2x8)(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows);
    void (*pfnCopyRow8)(const uint8_t* source, uint8_t* destination);
    void (*pfnLoadRows4x16)(const uint8_t* source, ptrdiff_t stride, uint8_t* rows);
    void (*pfnStoreRows3x16)(uint8_t* destination, ptrdiff_t stride, const uint8_t* rows);

    /// Copy a finished macroblock from its work areas into the picture.
    void (*pfnStoreMbLuma)(uint8_t* destination, const uint8_t* work, ptrdiff_t stride);
    void (*pfnStoreMbChroma)(uint8_t* cb, uint8_t* cr, const uint8_t* workCb, const uint8_t* workCr, ptrdiff_t stride);

    /// Asks the cache for the lines of four luma rows and of one row in each chroma plane. It reads nothing.
    void (*pfnPrefetch)(const uint8_t* luma, ptrdiff_t stride, const uint8_t* cb, const uint8_t* cr);

    /// Makes two progressive output lines from four lines of the current and of the previous picture,
    /// and updates one row of still-counters. `stride` is also the width, a multiple of 16.
    void (*pfnDeinterlaceField)(uint8_t* counters, const uint8_t* previous, const uint8_t* current, uint8_t* output,
                                ptrdiff_t stride);

    // The chroma kernels take one plane at a time.
    H264IntraPredFn* const* ppfnIntraPred4x4;
    H264IntraPredFn* const* ppfnIntraPred8x8;
    H264IntraPredFn* const* ppfnIntraPred16x16;
    H264IntraPredFn* const* ppfnIntraPredChroma;

    H264McFn* const* ppfnLumaMc4x4;
    H264McFn* const* ppfnLumaMc4x8;
    H264McFn* const* ppfnLumaMc8x4;
    H264McFn* const* ppfnLumaMc8x8;
    H264McFn* const* ppfnLumaMc8x16;
    H264McFn* const* ppfnLumaMc16x8;
    H264McFn* const* ppfnLumaMc16x16;

    // Cb and Cr in one call.
    H264McFn* const* ppfnChromaMc4x2;
    H264McFn* const* ppfnChromaMc4x4;
    H264McFn* const* ppfnChromaMc4x8;
    H264McFn* const* ppfnChromaMc8x4;
    H264McFn* const* ppfnChromaMc8x8;

    H264Recon8x8Fn* const* ppfnRecon8x8;
};

enum class H264KernelSet
{
    Portable,
    Sse2
};

const H264KernelTable& H264D_GetKernelTable(H264KernelSet set);

} // namespace zt
