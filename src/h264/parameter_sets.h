// Sequence and picture parameter sets (ITU-T H.264 clauses 7.3.2.1 and 7.3.2.2), as far as decoding needs them.
#pragma once

#include <array>
#include <cstdint>

namespace zt
{

constexpr uint32_t kLumaMbSize = 16;
constexpr uint32_t kMaxRefFrames = 16;
constexpr uint32_t kMaxRefCount = 32; ///< active entries of a reference list
constexpr uint32_t kMaxPocCycle = 256;

/// The weights of clause 8.5.9, in raster order.
struct H264ScalingLists
{
    std::array<std::array<uint8_t, 16>, 6> au8List4x4; ///< intra Y, Cb, Cr, then inter Y, Cb, Cr
    std::array<std::array<uint8_t, 64>, 2> au8List8x8; ///< intra Y, inter Y

    bool operator==(const H264ScalingLists&) const = default;
};

/// In luma samples.
struct H264Crop
{
    uint32_t u32Left;
    uint32_t u32Right;
    uint32_t u32Top;
    uint32_t u32Bottom;
};

struct H264SpsRecord
{
    uint32_t u32Serial; ///< tells this set from all others received, even from an earlier copy of itself

    bool bScalingMatrixPresent;
    H264ScalingLists stScaling;

    uint32_t u32Log2MaxFrameNum;
    uint32_t u32PocType;
    uint32_t u32Log2MaxPocLsb;
    bool bDeltaPocAlwaysZero;
    int32_t s32OffsetForNonRefPic;
    int32_t s32OffsetForTopToBottomField;
    uint32_t u32PocCycleLength;
    std::array<int32_t, kMaxPocCycle> as32OffsetForRefFrame;

    uint32_t u32NumRefFrames;
    uint32_t u32DpbSize; ///< in frames
    bool bGapsInFrameNumAllowed;

    uint32_t u32WidthMbs;
    uint32_t u32FrameHeightMbs;
    bool bFrameMbsOnly;
    bool bMbAdaptiveFrameField;
    H264Crop stCrop;

    uint32_t Width() const { return kLumaMbSize * u32WidthMbs; }
    uint32_t FrameHeight() const { return kLumaMbSize * u32FrameHeightMbs; }
    uint32_t MaxFrameNum() const { return 1U << u32Log2MaxFrameNum; }
};

struct H264PpsRecord
{
    uint32_t u32SpsId; ///< looked up at every slice: a later sequence set of this id, or none, is what counts
    bool bCabac;       ///< entropy_coding_mode_flag
    bool bBottomFieldPocPresent;
    uint32_t u32DefaultRefCountL0;
    int32_t s32PicInitQp;
    int32_t s32ChromaQpIndexOffset;       ///< -12 to 12
    int32_t s32SecondChromaQpIndexOffset; ///< -12 to 12
    bool bDeblockingControlPresent;
    bool bConstrainedIntraPred;
    bool bRedundantPicCntPresent;
    bool bTransform8x8Mode;
    H264ScalingLists stScaling;
};

} // namespace zt
