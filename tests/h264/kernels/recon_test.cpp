// What the drivers do with macroblocks that no encoder writes. The streams cover the rest.
#include "h264/kernels/recon.h"
#include "h264/kernels/ref_fetch.h"
#include "h264/kernels/strengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace zt
{
namespace
{

/// A frame of the smallest width, in planes that have nothing around them.
struct Frame
{
    static constexpr int kWidth = 32;
    // Four macroblock rows, so that a single field still has two and macroblock (1, 1) exists in
    // it.
    static constexpr int kHeight = 64;

    // The alignment sits on a type of its own so that make_unique returns samples aligned to 16
    // bytes.
    struct alignas(16) Luma
    {
        uint8_t samples[kWidth * kHeight];
    };

    // make_unique clears the samples, and Untouched() relies on that zero start.
    std::unique_ptr<Luma> y = std::make_unique<Luma>();
    std::vector<uint8_t> cb = std::vector<uint8_t>(kWidth * kHeight / 4);
    std::vector<uint8_t> cr = cb;

    // The record points into this frame's planes, so the frame has to outlive it. Frame and field
    // views share the same samples and differ only in the structure.
    H264PictureRecord View(H264Structure structure)
    {
        return {.stPlanes = {y->samples, cb.data(), cr.data()}, .eStructure = structure};
    }

    bool Untouched() const
    {
        return std::ranges::count(y->samples, 0) == kWidth * kHeight && cb == std::vector<uint8_t>(cb.size());
    }
};

/// A slice at macroblock (1, 1), which has no neighbours until it is given some.
struct Slice
{
    Frame frame;
    H264MbNeighbourRec neighbours[2][3] = {};
    H264MbMotionRec motion[2][3] = {};
    std::unique_ptr<H264ReconContext> context = std::make_unique<H264ReconContext>();

    explicit Slice(H264Structure structure = kStructureFrame, const H264RefList* references = nullptr)
    {
        const H264PictureRecord picture = frame.View(structure);
        context->stKernels = H264D_GetKernelTable(H264KernelSet::Sse2);
        H264D_BeginReconSlice(*context, {&picture, references, Frame::kWidth, Frame::kHeight, kDeblockInsideSlice});
        // The pointers go to the middle of three records, so that index -1 is the left neighbour
        // and +1 the right one, both inside the arrays. Row 0 is the macroblock row above, row 1
        // the current one.
        context->pTopNbr = &neighbours[0][1];
        context->pCurNbr = &neighbours[1][1];
        context->pTopMotion = &motion[0][1];
        context->pCurMotion = &motion[1][1];
        context->stMb.u32MbX = 1;
        context->stMb.u32MbY = 1;
    }

    // Marks the records around the current macroblock. The one above and to the right,
    // neighbours[0][2], stays unavailable in these tests.
    void SetAvailable(uint32_t avail)
    {
        neighbours[1][0].u8Available = (avail & kAvailLeft) != 0;
        neighbours[0][1].u8Available = (avail & kAvailTop) != 0;
        neighbours[0][0].u8Available = (avail & kAvailTopLeft) != 0;
    }

    // Any value but zero would do: added to a prediction from the cleared frame it must change the
    // picture, so a reconstructed macroblock cannot pass for an untouched one. The coefficients
    // are left as they are.
    void FillResidual() const
    {
        std::ranges::fill(context->stMb.as16ResY, 7);
        std::ranges::fill(context->stMb.as16ResCb, 7);
        std::ranges::fill(context->stMb.as16ResCr, 7);
    }

    bool ResidualIsZero() const
    {
        const auto zero = [](const auto& values) {
            return std::ranges::all_of(values, [](int value) { return value == 0; });
        };
        const H264MbReconBuffer& mb = context->stMb;
        return zero(mb.as16Coeff) && zero(mb.as16ResY) && zero(mb.as16ResCb) && zero(mb.as16ResCr);
    }
};

TEST(IntraDrivers, ModeWithoutItsNeighbourIsCountedButKeptOutOfThePicture)
{
    struct Driver
    {
        uint32_t (*run)(H264ReconContext&);
        // A pointer to the statistic that belongs to the driver, so that one loop can check all
        // three.
        uint32_t DecPictureStats::*counter;
    };
    constexpr Driver k4x4 = {H264D_ReconMbIntra4x4, &DecPictureStats::u32Intra4x4};
    constexpr Driver k8x8 = {H264D_ReconMbIntra8x8, &DecPictureStats::u32Intra8x8};
    constexpr Driver k16x16 = {H264D_ReconMbIntra16x16, &DecPictureStats::u32Intra16x16};
    constexpr uint32_t kSides = kAvailLeft | kAvailTop;
    constexpr uint32_t kDc = 2;

    struct Case
    {
        const char* what;
        Driver driver;
        uint32_t lumaMode; // of the first block; the others take the predicted one
        uint32_t chromaMode;
        uint32_t avail;
        uint32_t result;
    };
    // Mode numbers are those of the H.264 syntax, so chroma counts differently from 16x16 luma:
    // vertical is 0 for luma but 2 for chroma, and DC is 2 for luma but 0 for chroma. The "passes"
    // and "not checked" rows pin down what the drivers let through, and their picture must change.
    constexpr Case kCases[] = {
        {"4x4 DC needs nothing", k4x4, kDc, 0, 0, 0},
        {"4x4 vertical without top", k4x4, 0, 0, kAvailLeft, 1},
        {"4x4 horizontal-up without left", k4x4, 8, 0, kAvailTop, 1},
        {"4x4 diagonal without the corner passes", k4x4, 4, 0, kSides, 0},
        {"4x4, chroma plane without the corner", k4x4, kDc, 3, kSides, 1},
        {"8x8 luma is not checked", k8x8, 0, 0, 0, 0},
        {"8x8, chroma plane without the corner passes", k8x8, kDc, 3, kSides, 0},
        {"8x8, chroma horizontal without left", k8x8, kDc, 1, kAvailTop, 1},
        {"16x16 vertical without top", k16x16, 0, 0, kAvailLeft, 1},
        {"16x16 horizontal without left", k16x16, 1, 0, kAvailTop, 1},
        {"16x16 plane without the corner", k16x16, 3, 0, kSides, 1},
        {"16x16, chroma vertical without top", k16x16, kDc, 2, kAvailLeft, 1},
        {"16x16 plane with all", k16x16, 3, 3, kSides | kAvailTopLeft, 0},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.what);
        Slice slice;
        slice.SetAvailable(test.avail);
        slice.FillResidual();
        H264MbReconBuffer& mb = slice.context->stMb;
        std::ranges::fill(mb.au32PrevIntraPredFlag, 1);
        // The first block's predicted mode is DC, as it lacks a neighbour or has none that is
        // coded 4x4 or 8x8. The flag alone therefore selects DC, and any other mode has to be
        // spelt out in the next line.
        mb.au32PrevIntraPredFlag[0] = test.lumaMode == kDc;
        // The remaining mode skips the predicted one, here 2: mode 0 is sent as 0, mode 4 as 3 and
        // mode 8 as 7.
        mb.au32RemIntraPredMode[0] = test.lumaMode < kDc ? test.lumaMode : test.lumaMode - 1;
        // Keeps the number within the four 16x16 modes when the row is meant for a 4x4 driver, as
        // with 8 % 4 = 0.
        mb.u32Intra16x16PredMode = test.lumaMode % 4;
        mb.u32IntraChromaPredMode = test.chromaMode;

        EXPECT_EQ(test.driver.run(*slice.context), test.result);
        H264D_EndReconSlice(*slice.context);
        // A refused macroblock leaves all three planes at zero, while an accepted one must show.
        // The count and the cleared residual below are the same for both.
        EXPECT_EQ(slice.frame.Untouched(), test.result != 0);
        EXPECT_EQ(slice.context->stStats.*test.driver.counter, 1U);
        EXPECT_TRUE(slice.ResidualIsZero());
    }
}

TEST(DiscardedMb, IsCountedAndLeavesNoResidualForTheNextSlice)
{
    Slice slice;
    slice.FillResidual();
    // The last coefficient, which FillResidual does not set, shows that the whole array gets
    // cleared.
    slice.context->stMb.as16Coeff[63] = 1;
    slice.context->pCurMotion->s32MbType = kMbP8x8Ref0;
    H264D_DiscardMb(*slice.context);
    EXPECT_EQ(slice.context->stStats.u32P8x8, 1U);
    EXPECT_TRUE(slice.ResidualIsZero());
}

/// A plane of a frame or field, addressed as clause 8.4.2.2 says.
struct ClampedPlane
{
    const uint8_t* frame;
    int width;
    int frameHeight;
    H264Structure structure;

    int At(int x, int y) const
    {
        const int step = structure == kStructureFrame ? 1 : 2;
        const int line = std::clamp(y, 0, frameHeight / step - 1) * step + (structure == kStructureBottomField ? 1 : 0);
        return frame[line * width + std::clamp(x, 0, width - 1)];
    }

    /// Whether `source` shows the block with the margins that its fractions need.
    bool IsShownBy(const uint8_t* source, ptrdiff_t stride, H264Area block, bool fracX, bool fracY, int before,
                   int after) const
    {
        // Margins are compared only in a direction that has a fraction, since a whole-sample
        // vector needs nothing beyond the block. A 4x4 luma block with both fractions is checked
        // over 9x9 samples.
        for (int y = fracY ? -before : 0; y < block.height + (fracY ? after : 0); ++y)
            for (int x = fracX ? -before : 0; x < block.width + (fracX ? after : 0); ++x)
                if (source[y * stride + x] != At(block.x + x, block.y + y))
                    return false;
        return true;
    }
};

TEST(RefFetch, AnyVectorFindsTheClampedSamples)
{
    struct Case
    {
        H264Structure current;
        H264Structure reference;
        int chromaOffset; // Table 8-10
    };
    // The offset applies when the two fields differ in parity, and is in eighths of a chroma line.
    constexpr Case kCases[] = {{kStructureFrame, kStructureFrame, 0},
                               {kStructureTopField, kStructureBottomField, -2},
                               {kStructureBottomField, kStructureTopField, 2},
                               {kStructureBottomField, kStructureBottomField, 0}};
    std::mt19937 random(1);
    Frame frame;
    for (const std::span<uint8_t> plane : {std::span<uint8_t>(frame.y->samples), {frame.cb}, {frame.cr}})
        std::ranges::generate(plane, [&] { return static_cast<uint8_t>(random()); });

    for (const Case& test : kCases)
    {
        const H264PictureRecord reference = frame.View(test.reference);
        H264RefList list;
        list.fill(&reference);
        // The slice reconstructs into a frame of its own, so the samples found below can only come
        // from the random one.
        const Slice slice(test.current, &list);
        for (int round = 0; round < 4000; ++round)
        {
            // Most vectors keep only the high byte, -128 to 127 quarter samples, which stays near
            // the picture's edges. Every eighth round uses the full 16 bits and lands thousands of
            // samples outside.
            const auto component = [&] { return static_cast<int16_t>(random()) >> (round % 8 == 0 ? 0 : 8); };
            const H264Mv mv = round == 0 ? H264Mv(INT16_MAX, INT16_MIN) : H264Mv(component(), component());
            const int size = 4 << round % 3;
            // The block is 4, 8 or 16 wide and ends at column 16 or 32. In odd rounds it touches
            // the right edge of the picture, so even a short vector crosses it.
            const H264Area luma = {16 - size + 16 * (round % 2), 16, size, size};
            H264McRequest request{};
            H264D_FetchRefBlock(*slice.context, slice.context->astRefList0[0], luma, mv, request);

            // The shift rounds down for negative vectors: -5 becomes -2 whole samples with 3
            // quarters left.
            const H264Area lumaSource = {luma.x + (mv.X() >> 2), luma.y + (mv.Y() >> 2), size, size};
            const ClampedPlane y = {frame.y->samples, Frame::kWidth, Frame::kHeight, test.reference};
            // Luma's six-tap filter reaches two samples before and three after.
            ASSERT_TRUE(
                y.IsShownBy(request.pu8SrcY, request.nLumaStride, lumaSource, mv.X() % 4 != 0, mv.Y() % 4 != 0, 2, 3))
                << mv.X() << "," << mv.Y();

            const int chromaY = mv.Y() + test.chromaOffset;
            const H264Area chromaSource = {luma.x / 2 + (mv.X() >> 3), luma.y / 2 + (chromaY >> 3), size / 2, size / 2};
            // The offset takes part in the fraction as well: a vector of 1 with offset -2 gives
            // -1, which is line -1 and 7 eighths.
            ASSERT_EQ(request.s32ChromaDy, chromaY & 7);
            for (const auto& [samples, source] :
                 {std::pair(frame.cb.data(), request.pu8SrcCb), {frame.cr.data(), request.pu8SrcCr}})
            {
                const ClampedPlane plane = {samples, Frame::kWidth / 2, Frame::kHeight / 2, test.reference};
                // Chroma is interpolated between two neighbours, so one further sample is enough.
                ASSERT_TRUE(plane.IsShownBy(source, request.nChromaStride, chromaSource, mv.X() % 8 != 0,
                                            chromaY % 8 != 0, 0, 1))
                    << mv.X() << "," << mv.Y();
            }
        }
    }
}

TEST(Strengths, SegmentPairsPredictionsWhicheverListTheyComeFrom)
{
    constexpr int kUnused = -1;
    struct Prediction
    {
        int picture;
        int mvX;
    };
    struct Case
    {
        const char* what;
        Prediction p0, p1, q0, q1;
        H264Strength expected;
    };
    // Vectors differ once they are 4 quarter samples apart, so 3 passes and 44 - 40 does not. The
    // first row is 65535 apart, which would wrap to -1 in 16 bits and look like a match. Vectors
    // of unused lists, 50 and 90 in the second row, must not count. Where both predictions use one
    // picture either pairing may match; with two pictures, the pictures decide the pairing.
    constexpr Case kCases[] = {
        {"opposite ends of the range", {1, INT16_MAX}, {kUnused}, {1, INT16_MIN}, {kUnused}, kBsMotion},
        {"one picture through different lists", {1, 3}, {kUnused, 50}, {kUnused, 90}, {1, 0}, kBsNone},
        {"one vector against two", {1, 0}, {kUnused}, {1, 0}, {1, 0}, kBsMotion},
        {"straight", {1, 0}, {2, 40}, {1, 3}, {2, 43}, kBsNone},
        {"crossed", {1, 0}, {2, 40}, {2, 43}, {1, 3}, kBsNone},
        {"pictures straight but vectors crossed", {1, 0}, {2, 40}, {1, 40}, {2, 0}, kBsMotion},
        {"one picture, vectors crossed", {1, 0}, {1, 40}, {1, 40}, {1, 0}, kBsNone},
        {"second vector a sample apart", {1, 0}, {2, 40}, {1, 0}, {2, 44}, kBsMotion},
    };
    const auto record = [](Prediction l0, Prediction l1) {
        H264MbMotionRec motion{};
        // The picture number serves as both order count and index, so -1 marks the list as unused
        // in either field.
        motion.as32RefPocL0[0] = motion.as8RefIdxL0[0] = static_cast<int8_t>(l0.picture);
        motion.as32RefPocL1[0] = motion.as8RefIdxL1[0] = static_cast<int8_t>(l1.picture);
        motion.astMvL0[0] = {l0.mvX, 0};
        motion.astMvL1[0] = {l1.mvX, 0};
        return motion;
    };
    for (const Case& test : kCases)
        EXPECT_EQ(H264D_DeblockBsSegment(record(test.p0, test.p1), 0, record(test.q0, test.q1), 0, 0), test.expected)
            << test.what;
}

} // namespace
} // namespace zt
