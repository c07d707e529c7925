/*
 * Predicts blocks with explicit or implicit weights, sample by sample, and fills the distance
 * scale factors of a B slice. The reconstruction functions hand a per-sample callback to
 * ReconstructBlock; it finds the reference index of the sample's quadrant, derives the weights
 * from it and returns the clipped prediction. Explicit weights are read from tables, while
 * implicit ones follow from the picture order distances through DistScaleFactor, which the
 * direct-mode tables also use.
 */
#include "h264/kernels/weighted_prediction.h"

#include "h264/kernels/portable/recon_block.h"

#include <algorithm>
#include <cstdlib>

namespace zt
{
namespace
{

int ClippedDistance(int32_t to, int32_t from)
{
    // The subtraction is done in 64 bits because the difference of two 32-bit counts may not fit
    // in 32.
    return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, INT8_MIN, INT8_MAX));
}

// The position of the current picture between two references, in units of 1/256. For counts 0, 2
// and 8, tb is 2, td is 8, tx is 16388 / 8 = 2048, and the result is (4096 + 32) >> 6 = 64, a
// quarter.
int16_t DistScaleFactor(int32_t currentPoc, int32_t poc0, int32_t poc1)
{
    const int tb = ClippedDistance(currentPoc, poc0);
    const int td = ClippedDistance(poc1, poc0);
    // Both references have the same count, so there is no distance to divide by.
    if (td == 0)
        return H264DistScaleFactors::kNoScaling;
    const int tx = (16384 + std::abs(td / 2)) / td;
    return static_cast<int16_t>(std::clamp((tb * tx + 32) >> 6, -1024, 1023));
}

const H264PictureRecord& Field(const H264PictureRecord& frame, bool bottom)
{
    return *(bottom ? frame.pstBottom : frame.pstTop);
}

/// The reference index of a list at sample (x, y) of the block; a chroma block spans all quadrants.
size_t RefIdxAt(const H264ReconRequest& request, int list, int x, int y)
{
    const H264MbMotionRec& motion = *request.pstWeights->pstMotion;
    // For luma the block number is the quadrant. In chroma, each 4x4 part belongs to one quadrant:
    // x = 5, y = 6 gives 2 + 1 = 3.
    const int quadrant = request.ePlane == kPlaneY ? static_cast<int>(request.u32Block) : y / 4 * 2 + x / 4;
    // The cast would turn an index of -1 into 255, so the list must be one that the quadrant uses.
    return static_cast<uint8_t>((list == 0 ? motion.as8RefIdxL0 : motion.as8RefIdxL1)[quadrant]);
}

struct Weight
{
    int factor;
    int offset;
    int log2Wd;
};

Weight ExplicitWeight(const H264ReconRequest& request, int list, int x, int y)
{
    const H264PredWeights& weights = *request.pstWeights;
    // With a shift of 1, the two fields of a frame share its weights: indices 4 and 5 both read
    // entry 2.
    const size_t refIdx = RefIdxAt(request, list, x, y) >> weights.s8RefIdxShift;
    return {weights.as32Weight[list][request.ePlane][refIdx], weights.as32Offset[list][request.ePlane][refIdx],
            static_cast<int>(request.ePlane == kPlaneY ? weights.u32LumaLog2Wd : weights.u32ChromaLog2Wd)};
}

int WeighOne(int sample, const Weight& w)
{
    // The rounding term is half the divisor, and becomes 0 when log2Wd is 0. Sample 100 with
    // factor 48, log2Wd 5 and offset 2 gives (4800 + 16) >> 5 = 150, then 152.
    return Clip1(((sample * w.factor + ((1 << w.log2Wd) >> 1)) >> w.log2Wd) + w.offset);
}

int WeighBoth(int p0, const Weight& w0, int p1, const Weight& w1)
{
    // Both weights must have the same log2Wd, as only that of w0 is read. The extra bit in the
    // shift below halves the sum of the two predictions.
    const int sum = p0 * w0.factor + p1 * w1.factor + (1 << w0.log2Wd);
    return Clip1((sum >> (w0.log2Wd + 1)) + ((w0.offset + w1.offset + 1) >> 1));
}

/// In a field macroblock, even indices name the field of its own parity.
const H264PictureRecord& FindReference(const H264PredWeights& weights, std::span<const H264PictureRecord* const> list,
                                       size_t refIdx)
{
    return weights.s8RefIdxShift == 0 ? *list[refIdx]
                                      : Field(*list[refIdx / 2], weights.bBottomMb != (refIdx % 2 != 0));
}

constexpr int kImplicitLog2Wd = 5;
// The two implicit weights add up to twice this, 64, which the shift by kImplicitLog2Wd + 1
// divides out again.
constexpr int kEqualWeight = 1 << kImplicitLog2Wd;

int ImplicitList1Weight(const H264ReconRequest& request, int x, int y)
{
    const H264PredWeights& weights = *request.pstWeights;
    const H264SlicePictures& pictures = weights.stPictures;
    const H264PictureRecord& ref0 = FindReference(weights, pictures.refList0, RefIdxAt(request, 0, x, y));
    const H264PictureRecord& ref1 = FindReference(weights, pictures.refList1, RefIdxAt(request, 1, x, y));
    // A field macroblock measures its distances from the field of its own parity, not from the
    // whole frame.
    const int32_t currentPoc = weights.s8RefIdxShift == 0 ? pictures.pstCurrent->s32Poc
                                                          : Field(*pictures.pstCurrent, weights.bBottomMb).s32Poc;

    // kNoScaling falls outside the range too.
    const int weight = DistScaleFactor(currentPoc, ref0.s32Poc, ref1.s32Poc) >> 2;
    const bool longTerm = H264D_IsLongTermRef(ref0) || H264D_IsLongTermRef(ref1);
    // A scale factor of 64 gives weight 16 here, leaving 48 for list 0, the nearer reference.
    // Long-term references and weights out of range fall back to a plain average.
    return longTerm || weight < -64 || weight > 128 ? kEqualWeight : weight;
}

} // namespace

void H264D_Recon8x8_ExplicitL0(const H264ReconRequest& request)
{
    ReconstructBlock(request, [&](int x, int y, int p0) { return WeighOne(p0, ExplicitWeight(request, 0, x, y)); });
}

void H264D_Recon8x8_ExplicitL1(const H264ReconRequest& request)
{
    ReconstructBlock(request, [&](int x, int y, int) {
        return WeighOne(List1Sample(request, x, y), ExplicitWeight(request, 1, x, y));
    });
}

void H264D_Recon8x8_ExplicitBi(const H264ReconRequest& request)
{
    ReconstructBlock(request, [&](int x, int y, int p0) {
        return WeighBoth(p0, ExplicitWeight(request, 0, x, y), List1Sample(request, x, y),
                         ExplicitWeight(request, 1, x, y));
    });
}

void H264D_Recon8x8_ImplicitBi(const H264ReconRequest& request)
{
    ReconstructBlock(request, [&](int x, int y, int p0) {
        const int w1 = ImplicitList1Weight(request, x, y);
        return WeighBoth(p0, {2 * kEqualWeight - w1, 0, kImplicitLog2Wd}, List1Sample(request, x, y),
                         {w1, 0, kImplicitLog2Wd});
    });
}

void H264D_CalcDistScaleFactors(uint32_t fieldFactor, H264SliceType sliceType, bool directSpatial,
                                const H264SlicePictures& pictures, H264DistScaleFactors& factors)
{
    // Only temporal direct prediction needs the factors; in other cases the tables are left
    // untouched.
    if (sliceType != kSliceB || directSpatial)
        return;

    const H264PictureRecord& current = *pictures.pstCurrent;
    // List 1 must not be empty from here on.
    const H264PictureRecord& colocated = *pictures.refList1.front();
    const size_t capacity = factors.as16DistScale.size();
    for (size_t i = 0; i < std::min(pictures.refList0.size(), capacity); ++i)
        factors.as16DistScale[i] = DistScaleFactor(current.s32Poc, pictures.refList0[i]->s32Poc, colocated.s32Poc);

    // Field entries come in pairs, two to a frame, so fieldFactor must not exceed 2 or i / 2 could
    // pass the end of the list. The capacity bounds the writes.
    for (size_t i = 0; i < std::min(fieldFactor * pictures.refList0.size(), capacity); ++i)
    {
        const H264PictureRecord& frame = *pictures.refList0[i / 2];
        const bool otherParity = i % 2 != 0;
        // Even entries mean the field of the same parity as the table: entry 5 is the bottom field
        // of frame 2 in the top table, and its top field in the bottom table.
        factors.as16DistScaleTop[i] =
            DistScaleFactor(current.pstTop->s32Poc, Field(frame, otherParity).s32Poc, colocated.pstTop->s32Poc);
        factors.as16DistScaleBottom[i] =
            DistScaleFactor(current.pstBottom->s32Poc, Field(frame, !otherParity).s32Poc, colocated.pstBottom->s32Poc);
    }
}

} // namespace zt
