// What real streams do not show: where a damaged slice stops, extreme values, and the watermark's records.
#include <gtest/gtest.h>

#include <random>

#include "base/mem_util.h"
#include "bit_strings.h"
#include "h264/slice/slice_context.h"

namespace zt::test
{
namespace
{

/// Decodes slices of a picture of 2 x 2 macroblocks.
class SliceData : public testing::Test
{
protected:
    static constexpr uint32_t kMbs = 4;
    static constexpr int32_t kSliceQp = 26;
    static constexpr uint8_t kUntouched = 7;

    struct Picture
    {
        CAlignedBuffer<> samples{kMbs * kMbSamples};
        // The 1536 samples are 32 x 32 of luma, then 16 x 16 for each chroma plane, at 1024 and
        // 1280. pstFrame points back at the record itself, so a copy of the record would still
        // name the one it came from.
        H264PictureRecord record{.pstFrame = &record, .stPlanes = {&samples[0], &samples[1024], &samples[1280]}};
    };

    SliceData()
    {
        H264SliceParams& slice = m_context->stSlice;
        slice.u32WidthMbs = slice.u32HeightMbs = 2;
        slice.s32SliceQp = kSliceQp;
        for (auto& list : slice.stScalingLists.au8List4x4)
            list.fill(16);
        for (auto& list : slice.stScalingLists.au8List8x8)
            list.fill(16);
        slice.pstPicture = &m_picture.record;
        slice.apstRefList0.fill(&m_reference.record);
        // Indices 0 to 2 are valid, though every entry names the same picture. With more than two
        // references an index is coded as ue(v), not as a single bit, which the cases with Ue(3)
        // rely on.
        slice.u32RefCountL0 = 3;
        slice.pstMbInfo = m_infos.data();
    }

    // Sets only the type and the bits: a bCabac or u32FirstMb that a test has changed stays in
    // force for its later calls. `bits` has to include the stop bit.
    uint32_t Decode(H264SliceType type, const std::string& bits)
    {
        const CBitUnit unit(bits);
        std::ranges::fill(m_picture.samples.Span(), kUntouched);
        m_infos = {};
        m_context->stSlice.eSliceType = type;
        m_context->stSlice.stBits = unit.Open();
        return H264D_DecodeSliceData(*m_context);
    }

    /// How many macroblocks have been written, going by a sample that the filter of no neighbour reaches.
    uint32_t MbsInPicture() const
    {
        uint32_t count = 0;
        for (uint32_t mb = 0; mb < kMbs; ++mb)
            count += m_picture.samples[(mb / 2 * 16 + 8) * 32 + mb % 2 * 16 + 8] != kUntouched ? 1 : 0;
        return count;
    }

    // The context holds pointers into the three members declared before it, so it has to stay
    // last, to be destroyed first.
    Picture m_picture;
    Picture m_reference;
    std::array<H264MbInfo, kMbs> m_infos{};
    std::unique_ptr<H264SliceContext> m_context =
        H264D_CreateSliceContext(2, 0, H264D_GetKernelTable(H264KernelSet::Portable));
};

/// A CAVLC Intra_16x16 macroblock with DC prediction and no more than a luma DC block.
std::string Intra16x16(const std::string& dcBlock = "1", int32_t qpDelta = 0)
{
    return Ue(3) + Ue(0) + Se(qpDelta) + dcBlock;
}

TEST_F(SliceData, CavlcSliceStopsBeforeItsFirstDamagedMacroblock)
{
    const std::string good = Intra16x16();
    const std::string noMotion = Se(0) + Se(0);
    // Ue(25) has 9 bits, so 7 more align the samples, but only if the macroblock opens the slice.
    const std::string pcm = Ue(25) + Bits(0, 7);
    const struct
    {
        const char* name;
        H264SliceType type;
        std::string bits;
        uint32_t result;
        uint32_t mbs;
    } cases[] = {
        {"early end", kSliceI, good + good, kSliceDone, 2},
        {"more than the picture holds", kSliceI, good + good + good + good + good, kSliceDone, 4},
        {"SI slice", kSliceSi, good, kSliceDone, 0},
        {"skip run at the end", kSliceP, Ue(3), kSliceDone, 3},
        {"skip run to the last macroblock", kSliceP, Ue(4), kSliceDone, 4},
        {"skip run beyond it", kSliceP, Ue(5), kSliceOutsidePicture, 0},
        {"skip run that wraps", kSliceP, Ue(1) + Ue(0) + Ue(0) + noMotion + Ue(0) + Ue(0xFFFFFFFE),
         kSliceOutsidePicture, 2},
        {"P type 31", kSliceP, Ue(1) + Ue(31), kSliceBadMbType, 1},
        {"P type that wraps", kSliceP, Ue(1) + Ue(0xFFFFFFFE), kSliceBadMbType, 1},
        {"I type 26", kSliceI, good + Ue(26) + std::string(40, '1'), kSliceBadSyntax, 1},
        {"I type that wraps to P", kSliceI, good + Ue(0xFFFFFFFB) + std::string(40, '1'), kSliceBadSyntax, 1},
        {"chroma mode 4", kSliceI, good + Ue(3) + Ue(4) + "1 1", kSliceBadSyntax, 1},
        {"pattern 48", kSliceP, Ue(1) + Ue(0) + Ue(0) + noMotion + Ue(48), kSliceBadSyntax, 1},
        {"sub-type 4", kSliceP, Ue(1) + Ue(4) + Ue(4) + std::string(12, '1'), kSliceBadSyntax, 1},
        {"16x16 index beyond the list", kSliceP, Ue(1) + Ue(0) + Ue(3) + noMotion + Ue(0), kSliceBadSyntax, 1},
        {"16x8 index beyond the list", kSliceP, Ue(1) + Ue(1) + Ue(3) + Ue(99) + "11 11 1", kSliceDone, 2},
        {"no such coeff_token", kSliceI, good + Intra16x16("0000 0000 0000 0001"), kSliceBadResidual, 1},
        {"run longer than the zeros", kSliceI, good + Intra16x16("001 00 0011 00001"), kSliceBadResidual, 1},
        {"vertical prediction in the first row", kSliceI, good + Ue(1) + "1 1 1", kSliceBadPrediction, 1},
        {"data ends in a block", kSliceI, good + Intra16x16("0000 0000 0000 100"), kSliceBadResidual, 1},
        {"whole I_PCM", kSliceI, pcm + std::string(8 * 384, '1'), kSliceDone, 1},
        {"I_PCM a byte short", kSliceI, pcm + std::string(8 * 382, '1'), kSliceOutOfData, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.type, c.bits + "1"), c.result);
        EXPECT_EQ(m_context->u32MbsDecoded, c.mbs);
        // The samples have to agree with the counter, so a macroblock that fails must not have
        // been written to the picture.
        EXPECT_EQ(MbsInPicture(), c.mbs);
    }

    m_context->stSlice.u32FirstMb = kMbs;
    EXPECT_EQ(Decode(kSliceI, good + "1"), kSliceOutsidePicture);
    EXPECT_EQ(MbsInPicture(), 0U);
}

TEST_F(SliceData, CavlcEscapedLevelsFollowTheStandardUpToPrefix19)
{
    const struct
    {
        int prefix;
        std::string suffix;
        int16_t level;
    } cases[] = {
        {13, "", -8}, {14, "1110", 16}, {15, Bits(0, 12), 17}, {16, Bits(0, 13), 2065}, {19, Bits(1, 16), -30737}};
    for (const auto& c : cases)
    {
        // One coefficient that is no trailing one, its level, then "1" for no zeros before it.
        // Prefix 13 gives the level code 13, plus 2 because there are fewer than three trailing
        // ones: 15 is odd and means -8. Prefix 16 gives 15 + 15 + 4096 + 2 = 4128, which is even
        // and means 2065. The macroblock that follows shows that the right number of bits was
        // consumed.
        const std::string oneCoefficient = "000101" + Bits(1, c.prefix + 1) + c.suffix + "1";
        EXPECT_EQ(Decode(kSliceI, Intra16x16(oneCoefficient) + Intra16x16() + "1"), kSliceDone);
        EXPECT_EQ(m_context->u32MbsDecoded, 2U);
        EXPECT_EQ(m_infos[0].as16Dc[0], c.level);
    }
}

TEST_F(SliceData, QpWrapsIntoRangeWhateverTheDelta)
{
    // From 26 the QPs go to 51, then 52 wraps to 0, -1000 is 40 modulo 52, and 40 + INT32_MAX is
    // 11 modulo 52. That last sum does not fit in 32 signed bits.
    std::string bits;
    for (const int32_t delta : {25, 1, -1000, INT32_MAX})
        bits += Intra16x16("1", delta);
    EXPECT_EQ(Decode(kSliceI, bits + "1"), kSliceDone);
    const uint32_t expected[] = {51, 0, 40, 11};
    for (uint32_t mb = 0; mb < kMbs; ++mb)
        EXPECT_EQ(m_infos[mb].u32Qp, expected[mb]);
}

TEST_F(SliceData, CavlcRecordsTheFirstLevelOfEachBlockForTheWatermark)
{
    // After a skipped macroblock, P_L0_16x16 with the first quadrant and the chroma DC coded.
    const std::string header = Ue(1) + Ue(0) + Ue(0) + Se(0) + Se(0) + Ue(32) + Se(3);
    const std::string luma = "01 1 1"   // -1 at scan position 0
                             "01 0 011" // 1 at scan position 1
                             "1"
                             "000101 001 1"; // 3 at scan position 0
    const std::string chroma = "1 0 001"     // Cb: 1 at position 2
                               "01";
    ASSERT_EQ(Decode(kSliceP, header + luma + chroma + "1"), kSliceDone);

    // A slot takes the level at scan position 0, so the second block, whose 1 is at position 1,
    // leaves 0. The chroma DC levels follow the 16 luma slots: position 2 of Cb is slot 18.
    std::array<int16_t, 24> slots = {-1, 0, 0, 3};
    slots[18] = 1;
    EXPECT_EQ(m_infos[0].u32MbType, 0U);
    EXPECT_EQ(m_infos[1].u32MbType, 18U);
    EXPECT_EQ(m_infos[1].u32Cbp, 17U);
    EXPECT_EQ(m_infos[1].u32Qp, 29U);
    EXPECT_EQ(m_infos[1].as16Dc, slots);
}

TEST_F(SliceData, CabacSliceFailsOnlyWhenItNeedsBitsBeyondItsUnit)
{
    // An offset of 509 decodes as I_PCM, after 13 bits at this QP, and then as end_of_slice_flag after 9.
    const std::string pcm = "11111110 11111000" + std::string(8 * 384, '1');
    m_context->stSlice.bCabac = true;
    // Decoding restarts after the samples with 9 new bits, so the final "1" is both the ninth bit
    // and the stop bit. Without it the slice is one bit short, although its macroblock is
    // complete.
    EXPECT_EQ(Decode(kSliceI, pcm + "11111110 1"), kSliceDone);
    EXPECT_EQ(MbsInPicture(), 1U);
    EXPECT_EQ(Decode(kSliceI, pcm + "11111110"), kSliceOutOfData);
    EXPECT_EQ(Decode(kSliceI, pcm.substr(0, 100)), kSliceOutOfData);
    EXPECT_EQ(MbsInPicture(), 0U);
}

TEST_F(SliceData, NoiseLeavesNothingBehindForTheNextSlice)
{
    // The fixed seed makes a failing round repeatable. The first 2000 rounds are CAVLC and the
    // rest CABAC, with one to seven ones in eight bits, so that both long runs of zeros and dense
    // ones occur.
    std::mt19937 random(1);
    H264SliceParams& slice = m_context->stSlice;
    for (int round = 0; round < 4000; ++round)
    {
        std::string noise;
        const uint32_t onesInEight = 1 + random() % 7;
        for (uint32_t i = random() % 1000; i > 0; --i)
            noise += random() % 8 < onesInEight ? '1' : '0';
        slice.bCabac = round >= 2000;
        slice.bTransform8x8Mode = random() % 2 != 0;
        Decode(random() % 2 != 0 ? kSliceI : kSliceP, noise + "1");
        ASSERT_LE(m_context->u32MbsDecoded, kMbs);

        slice.bCabac = false;
        const std::string flat = Intra16x16();
        ASSERT_EQ(Decode(kSliceI, flat + flat + flat + flat + "1"), kSliceDone);
        // Without neighbours DC prediction gives 128, and the other macroblocks predict from that.
        // Any coefficient or state left over from the noise would show as another value.
        ASSERT_EQ(std::ranges::count(m_picture.samples.Span(), 128), ptrdiff_t{kMbs * kMbSamples}) << round;
    }
}

} // namespace
} // namespace zt::test
