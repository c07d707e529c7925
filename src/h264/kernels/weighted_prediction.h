// Weighted prediction and temporal distances (H.264 clauses 8.4.2.3 and 8.4.1.2.3). The decoder refuses
// B slices and weight tables, so these complete the kernel table but no accepted stream selects them.
#pragma once

#include "h264/kernels/kernel_table.h"
#include "h264/picture_record.h"

#include <array>
#include <cstdint>
#include <span>

namespace zt
{

/// The pictures that the order counts and weights of a slice refer to.
struct H264SlicePictures
{
    const H264PictureRecord* pstCurrent;
    std::span<const H264PictureRecord* const> refList0; ///< the active entries
    std::span<const H264PictureRecord* const> refList1;
};

struct H264PredWeights
{
    static constexpr size_t kRefCount = std::tuple_size_v<H264RefList>;

    uint32_t u32LumaLog2Wd;
    uint32_t u32ChromaLog2Wd;
    int32_t as32Weight[2][kPlaneCount][kRefCount]; ///< by list, plane and reference index
    int32_t as32Offset[2][kPlaneCount][kRefCount];
    H264SlicePictures stPictures;

    const H264MbMotionRec* pstMotion; ///< of the macroblock, for its reference indices
    int8_t s8RefIdxShift;             ///< 1 in a field macroblock of a frame, whose indices count fields
    bool bBottomMb;                   ///< the parity of such a macroblock
};

H264Recon8x8Fn H264D_Recon8x8_ExplicitL0;
H264Recon8x8Fn H264D_Recon8x8_ExplicitL1;
H264Recon8x8Fn H264D_Recon8x8_ExplicitBi;
H264Recon8x8Fn H264D_Recon8x8_ImplicitBi;

/// Completes the three unweighted kernels of a set to its table.
consteval H264Recon8x8Kernels MakeRecon8x8Kernels(H264Recon8x8Fn* l0, H264Recon8x8Fn* l1, H264Recon8x8Fn* bi)
{
    // clang-format off
    return {l0, l0,                        l1,                        bi,
            l0, H264D_Recon8x8_ExplicitL0, H264D_Recon8x8_ExplicitL1, H264D_Recon8x8_ExplicitBi,
            l0, l0,                        l1,                        H264D_Recon8x8_ImplicitBi};
    // clang-format on
}

/// DistScaleFactor per list-0 entry, for frame macroblocks and for field macroblocks of either parity.
struct H264DistScaleFactors
{
    static constexpr int16_t kNoScaling = 9999; ///< both references have the same order count

    std::array<int16_t, 32> as16DistScale;
    std::array<int16_t, 32> as16DistScaleTop;
    std::array<int16_t, 32> as16DistScaleBottom;
};

/// Fills the factors for a B slice with temporal direct prediction, and leaves them alone for any other.
///
/// @param fieldFactor  2 in a frame that may hold field macroblocks, else 0
void H264D_CalcDistScaleFactors(uint32_t fieldFactor, H264SliceType sliceType, bool directSpatial,
                                const H264SlicePictures& pictures, H264DistScaleFactors& factors);

} // namespace zt
