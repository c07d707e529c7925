// The records that describe one macroblock: what the slice layer hands to the reconstruction
// drivers, and what a decoded macroblock leaves for those to its right and below.
//
// Per-block arrays are in luma4x4BlkIdx order (H.264 Figure 6-10); a quadrant is an 8x8 block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt
{

constexpr int kMbSize = 16;
constexpr int kMbChromaSize = 8;
constexpr int kMbQuadrants = 4;
constexpr int kMbBlocks = 16;
constexpr size_t kMbSamples = 384;

/// P-slice mb_type plus 18, or I-slice mb_type plus 23.
enum H264MbType : int32_t
{
    kMbPSkip = -1,
    kMbP16x16 = 18,
    kMbP16x8 = 19,
    kMbP8x16 = 20,
    kMbP8x8 = 21,
    kMbP8x8Ref0 = 22,
    kMbINxN = 23,
    kMbI16x16First = 24,
    kMbI16x16Last = 47,
    kMbIPcm = 48,
};

constexpr bool IsIntraMb(int32_t mbType)
{
    return mbType >= kMbINxN;
}

/// sub_mb_type of a P macroblock (Table 7-17).
enum H264SubMbType : uint32_t
{
    kSubMb8x8,
    kSubMb8x4,
    kSubMb4x8,
    kSubMb4x4
};

/// A motion vector or a difference of two, in quarter luma samples. Each component wraps at 16 bits. They share a
/// word, so that a vector is copied and compared in one step.
class H264Mv
{
public:
    H264Mv() = default;
    constexpr H264Mv(int x, int y) : m_packed(static_cast<uint16_t>(x) | static_cast<uint32_t>(y) << 16) {}

    constexpr int X() const { return static_cast<int16_t>(m_packed); }
    constexpr int Y() const { return static_cast<int32_t>(m_packed) >> 16; }

    constexpr H264Mv operator+(H264Mv other) const { return {X() + other.X(), Y() + other.Y()}; }
    bool operator==(const H264Mv&) const = default;

private:
    uint32_t m_packed;
};

constexpr H264Mv kZeroMv = {0, 0};

/// The syntax of a macroblock that the prediction and filtering of its neighbours depend on.
struct alignas(16) H264MbNeighbourRec
{
    uint8_t au8Coded[kMbBlocks];     ///< exactly 1 where the luma block has coefficients, else 0
    uint8_t au8IntraMode[kMbBlocks]; ///< I_NxN only; an 8x8 mode fills its four entries
    uint32_t u32Transform8x8;
    uint8_t u8Available; ///< 1 while the record holds a macroblock of the current slice
    uint8_t u8Qp;        ///< 0 to 51, as are the chroma QPs; 0 for I_PCM
    uint8_t u8QpCb;
    uint8_t u8QpCr;
};

/// The motion of a macroblock. The slice layer sets the type and the drivers the rest.
///
/// A reference picture is identified by its order count and structure together. An intra macroblock
/// holds index -1 and zero vectors, which is how vector prediction must see it. The other fields of
/// a list mean nothing where its index is -1, as that of list 1 is throughout a P slice.
struct alignas(16) H264MbMotionRec
{
    H264Mv astMvL0[kMbBlocks];
    int32_t as32RefPocL0[kMbQuadrants];
    uint8_t au8RefStructL0[kMbQuadrants];
    int8_t as8RefIdxL0[kMbQuadrants];
    int8_t as8RefIdxL1[kMbQuadrants];
    int32_t s32MbType; ///< an H264MbType

    H264Mv astMvL1[kMbBlocks];
    int32_t as32RefPocL1[kMbQuadrants];
    uint8_t au8RefStructL1[kMbQuadrants];
};

/// Residuals are held as 8x8 blocks, row by row.
constexpr int kResidualStride = 8;
constexpr int kResidualBlockSize = 64;

/// Where each 4x4 block starts in as16ResY. The first four also serve as16ResCb and as16ResCr.
inline constexpr uint8_t g_au8Blk4x4Offset[kMbBlocks] = {0,   4,   32,  36,  64,  68,  96,  100,
                                                         128, 132, 160, 164, 192, 196, 224, 228};

constexpr ptrdiff_t kWorkStride = 32;

/// One plane of an intra macroblock under construction, framed by the samples it is predicted from:
/// with `p = Origin()`, sample (x, y) is `p[y * kWorkStride + x]`, for x and y from -1. The row above
/// runs on for 8 samples beyond the macroblock.
template <int Size>
struct alignas(16) H264WorkArea
{
    uint8_t au8Samples[(Size + 1) * kWorkStride];

    uint8_t* Origin() { return au8Samples + kWorkStride + kMbSize; }
};

/// The luma bits of coded_block_pattern.
constexpr uint32_t kCbpLuma = 15;

/// The macroblock being decoded.
struct H264MbReconBuffer
{
    uint32_t u32MbX;
    uint32_t u32MbY; ///< a field counts its own rows
    uint32_t u32MbAddr;

    uint32_t u32Cbp;                           ///< bits 0 to 3 the luma quadrants, bits 4 and 5 the chroma pattern
    uint32_t u32IntraChromaPredMode;           ///< 0 to 3
    uint32_t u32Intra16x16PredMode;            ///< 0 to 3
    uint32_t au32SubMbType[kMbQuadrants];      ///< 0 to 3
    uint32_t au32PrevIntraPredFlag[kMbBlocks]; ///< Intra_8x8 uses the first four
    uint32_t au32RemIntraPredMode[kMbBlocks];  ///< 0 to 7, indexed like the flags

    // Whoever uses a block up leaves it zero: the transforms their coefficients, the other kernels the
    // residual. So the residual decoders store only what is not zero, and never clear anything.
    alignas(16) int16_t as16Coeff[kResidualBlockSize]; ///< one scaled 4x4 or 8x8 block, raster order
    alignas(16) int16_t as16ResY[kMbQuadrants * kResidualBlockSize];
    alignas(16) int16_t as16ResCb[kResidualBlockSize];
    alignas(16) int16_t as16ResCr[kResidualBlockSize];

    H264WorkArea<kMbSize> stWorkY;
    H264WorkArea<kMbChromaSize> stWorkCb;
    H264WorkArea<kMbChromaSize> stWorkCr;
};

inline bool HasOnly8x8SubMbs(const H264MbReconBuffer& mb)
{
    static_assert(kSubMb8x8 == 0);
    return (mb.au32SubMbType[0] | mb.au32SubMbType[1] | mb.au32SubMbType[2] | mb.au32SubMbType[3]) == 0;
}

/// The boundary strengths of a macroblock (clause 8.7.2.1): four segments for each of its edges,
/// from the top or from the left.
struct alignas(16) H264MbStrengths
{
    uint8_t au8BsLeft[4];
    uint8_t au8BsInnerV[3][4]; ///< x = 4, 8, 12
    uint8_t au8BsTop[4];
    uint8_t au8BsInnerH[3][4]; ///< y = 4, 8, 12
};

} // namespace zt
