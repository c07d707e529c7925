// No accepted stream reaches these, so the figures are worked from H.264 clauses 8.4.2.3 and 8.4.1.2.3.
#include "h264/kernels/weighted_prediction.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zt
{
namespace
{

/// A frame whose bottom field follows its top field by one count.
struct Frame
{
    H264PictureRecord frame{};
    H264PictureRecord top{};
    H264PictureRecord bottom{};

    explicit Frame(int32_t poc, H264RefMark mark = H264RefMark::ShortTerm)
    {
        // The frame record points at this object's own fields, so a copy of it would still refer
        // to the fields of the original.
        frame.pstTop = &top;
        frame.pstBottom = &bottom;
        frame.eMark = top.eMark = bottom.eMark = mark;
        frame.s32Poc = top.s32Poc = poc;
        bottom.s32Poc = poc + 1;
    }
};

/// Reconstructs a block whose predictions are 100 from list 0 and 20 from list 1, with a residual of -1.
std::array<uint8_t, 64> Reconstruct(H264WeightMode mode, H264PredLists lists, const H264PredWeights& weights,
                                    H264Plane plane = kPlaneY)
{
    // The block is both the list 0 prediction and the destination: the kernel works in place and
    // overwrites the 100s.
    std::array<uint8_t, 64> block;
    std::array<uint8_t, 64> list1;
    alignas(16) std::array<int16_t, 64> residual;
    block.fill(100);
    list1.fill(20);
    residual.fill(-1);
    // The table has a row of kPredListsCount kernels for each weighting mode. The closing 3 is the
    // quadrant whose reference indices apply, which is why the motion records below set entry 3.
    H264D_GetKernelTable(H264KernelSet::Portable)
        .ppfnRecon8x8[size_t{kPredListsCount} * mode + lists](
            {block.data(), 8, residual.data(), list1.data(), &weights, plane, 3});
    return block;
}

TEST(WeightedPrediction, DefaultAndExplicitFollowTheFormulas)
{
    // The list 0 and list 1 indices, 2 and 1, differ from each other and from the 0 of the other
    // quadrants, so a mix-up would pick a weight that is not set.
    const H264MbMotionRec motion = {.as8RefIdxL0 = {0, 0, 0, 2}, .as8RefIdxL1 = {0, 0, 0, 1}};
    H264PredWeights weights = {.u32LumaLog2Wd = 3, .u32ChromaLog2Wd = 0, .pstMotion = &motion};
    weights.as32Weight[0][kPlaneY][2] = 5;
    weights.as32Offset[0][kPlaneY][2] = 1;
    weights.as32Weight[1][kPlaneY][1] = -3;
    weights.as32Offset[1][kPlaneY][1] = 30;

    EXPECT_EQ(Reconstruct(kWeightDefault, kPredL1, weights)[0], 20 - 1);
    EXPECT_EQ(Reconstruct(kWeightDefault, kPredBi, weights)[0], 60 - 1);
    EXPECT_EQ(Reconstruct(kWeightExplicit, kPredL0, weights)[0], 63 + 1 - 1);  // (500 + 4) >> 3
    EXPECT_EQ(Reconstruct(kWeightExplicit, kPredL1, weights)[0], -7 + 30 - 1); // (-60 + 4) >> 3
    EXPECT_EQ(Reconstruct(kWeightExplicit, kPredBi, weights)[0], 28 + 16 - 1); // (440 + 8) >> 4, (31 + 1) >> 1

    // Each quarter of a chroma block has the reference of its quadrant, and is clipped before the residual.
    weights.as32Weight[0][kPlaneCr][0] = 1;
    // Quadrant 3 gives 3 * 100 - 5 = 295, clipped to 255 and then lowered to 254. Adding the
    // residual before the clip would give 255. The other 48 samples have weight 1 and stay at 100.
    weights.as32Weight[0][kPlaneCr][2] = 3;
    weights.as32Offset[0][kPlaneCr][2] = -5;
    const auto cr = Reconstruct(kWeightExplicit, kPredL0, weights, kPlaneCr);
    EXPECT_EQ(std::ranges::count(cr, 100 - 1), 48);
    EXPECT_EQ(cr[4 * 8 + 4], 255 - 1);

    // In a field macroblock, index 2 is a field of frame 1.
    weights.s8RefIdxShift = 1;
    // Index 2 >> 1 = 1 selects this weight: (16 * 100 + 4) >> 3 = 200. Without the shift the
    // weight at 2 would give 63 as before.
    weights.as32Weight[0][kPlaneY][1] = 16;
    EXPECT_EQ(Reconstruct(kWeightExplicit, kPredL0, weights)[0], 200 - 1);
}

TEST(WeightedPrediction, ImplicitWeightsComeFromTheOrderCounts)
{
    struct Case
    {
        const char* what;
        int32_t current, poc0, poc1;
        H264RefMark mark1;
        bool fieldMb; // then the top one, with references of the other parity
        int weight1;
    };
    // For the first row tb = 2 and td = 8, so tx = (16384 + 4) / 8 = 2048, the scale is (2 * 2048
    // + 32) >> 6 = 64 and the weight 64 >> 2 = 16. At count 9 the same steps give 72, leaving -8
    // for list 0. At 8 between 0 and 2 the weight would exceed 128, so both fall back to 32, as
    // they do for equal counts and long-term references.
    constexpr Case kCases[] = {
        {"a quarter of the way", 2, 0, 8, H264RefMark::ShortTerm, false, 16},
        {"beyond list 1", 9, 0, 8, H264RefMark::ShortTerm, false, 72},
        {"too far beyond", 8, 0, 2, H264RefMark::ShortTerm, false, 32},
        {"equal counts", 2, 4, 4, H264RefMark::ShortTerm, false, 32},
        {"long-term reference", 2, 0, 8, H264RefMark::LongTerm, false, 32},
        {"fields: 2 lies between 1 and 9", 2, 0, 8, H264RefMark::ShortTerm, true, 8},
    };
    for (const Case& test : kCases)
    {
        const Frame current(test.current);
        const Frame ref0(test.poc0);
        const Frame ref1(test.poc1, test.mark1);
        const H264PictureRecord* const list0[] = {&ref0.frame};
        const H264PictureRecord* const list1[] = {&ref1.frame};
        // With the shift of 1, index 1 is still frame 0 but its field of the other parity. For the
        // top field at 2 these are the bottom fields at 1 and 9: tb = 1, td = 8, scale 32, weight
        // 8.
        const int8_t index = test.fieldMb ? 1 : 0;
        const H264MbMotionRec motion = {.as8RefIdxL0 = {0, 0, 0, index}, .as8RefIdxL1 = {0, 0, 0, index}};
        const H264PredWeights weights = {
            .stPictures = {&current.frame, list0, list1}, .pstMotion = &motion, .s8RefIdxShift = index};
        EXPECT_EQ(Reconstruct(kWeightImplicit, kPredBi, weights)[0],
                  ((100 * (64 - test.weight1) + 20 * test.weight1 + 32) >> 6) - 1)
            << test.what;
    }
}

TEST(DistScaleFactors, AreMadeForTemporalDirectOnly)
{
    const Frame current(6);
    const Frame nearest(4);
    // The lowest count there is: its distance to the current picture does not fit 32 bits, so it
    // must be clipped without wrapping first.
    const Frame farthest(INT32_MIN);
    const Frame colocated(12);
    const H264PictureRecord* const list0[] = {&nearest.frame, &farthest.frame, &colocated.frame};
    const H264PictureRecord* const list1[] = {&colocated.frame};
    const H264SlicePictures pictures = {&current.frame, list0, list1};

    H264DistScaleFactors factors{};
    // Neither a P slice nor a B slice with the flag set may write factors, so the zero from the
    // initialiser has to survive both calls.
    H264D_CalcDistScaleFactors(2, kSliceP, false, pictures, factors);
    H264D_CalcDistScaleFactors(2, kSliceB, true, pictures, factors);
    EXPECT_EQ(factors.as16DistScale[0], 0);

    H264D_CalcDistScaleFactors(2, kSliceB, false, pictures, factors);
    EXPECT_EQ(factors.as16DistScale[0], 64);  // 2 of 8
    // tx = (16384 + 63) / 127 = 129, and (127 * 129 + 32) >> 6 = 256.
    EXPECT_EQ(factors.as16DistScale[1], 256); // both distances clipped to 127
    // Here the list 0 picture is the colocated one itself, so the distance to divide by is zero.
    EXPECT_EQ(factors.as16DistScale[2], H264DistScaleFactors::kNoScaling);
    EXPECT_EQ(factors.as16DistScaleTop[0], 64);
    // Odd entries are the field of the other parity in the same frame. For the top field that is
    // the bottom one at 5: 6 - 5 = 1 and 12 - 5 = 7.
    EXPECT_EQ(factors.as16DistScaleTop[1], 37);    // 1 of 7
    // The bottom field at 7 against the top one at 4, with the colocated bottom field at 13.
    EXPECT_EQ(factors.as16DistScaleBottom[1], 85); // 3 of 9
}

} // namespace
} // namespace zt
