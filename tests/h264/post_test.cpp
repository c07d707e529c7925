// What is done with a finished picture: watermark, enhancement and field output.

#include <gtest/gtest.h>

#include <random>

#include "base/cpu_level.h"
#include "h264/decoding.h"
#include "h264/kernels/field_output.h"
#include "h264/kernels/macroblock.h"
#include "h264/post/enhancement.h"
#include "h264/post/watermark.h"
#include "h264/stream_writer.h"

namespace zt::test
{
namespace
{

Bytes Text(std::string_view text)
{
    return {text.begin(), text.end()};
}

/// A slice whose quantisers carry the text.
Slice Carrying(std::string_view text, Slice slice)
{
    for (const char letter : text)
    {
        // Each macroblock carries two bits as a quantiser from 24 to 27, lowest pair first. The
        // letter a, 0x61, becomes 25, 24, 26, 25. Sixteen letters need 64 macroblocks, which is
        // why the pictures below have 8 by 8.
        for (int shift = 0; shift < 8; shift += 2)
            slice.qps.push_back(24 + (letter >> shift & 3));
    }
    return slice;
}

// The results are stored combined with a mask by exclusive or, so applying the mask again restores
// the text. The mask must be at least as long as the result.
std::string Unmask(const Bytes& result, ByteSpan mask)
{
    std::string text;
    for (size_t i = 0; i < result.size(); ++i)
        text += char(result[i] ^ mask[i]);
    return text;
}

// The digests of records below were worked out by a separate program.

TEST(Watermark, DigestIsTheRecordersVariantOfMd5)
{
    H264WmDigest zeroBlock;
    H264D_WmMd5Transform(zeroBlock, {});
    EXPECT_EQ(Hex(H264D_WmDigestFinal(zeroBlock)), "03d930e4208bd30dd1b248429ae8050c");
    EXPECT_EQ(Hex(H264D_WmDigestFinal({}, Text("abc"))), "d067dabb7baab534cb046d74c79b6f2b");
    // With 61 bytes and one of padding, only two are left in the 64-byte block. Plain MD5 needs
    // eight for the length and so goes on to a second block.
    EXPECT_EQ(Hex(H264D_WmDigestFinal({}, Bytes(61, 'a'))), "ff3713d75945abd3e352489e8d47e0de");
}

TEST(Watermark, EachKindOfMacroblockHasItsRecordAndOnlySomeCarryBits)
{
    H264WmState state(4, Text("12345678").data());
    const uint32_t types[] = {kMbP8x16, kMbINxN, kMbI16x16First, kMbIPcm};
    for (uint32_t address = 0; address < 4; ++address)
    {
        // Quantiser 27 stands for the bits 11 in every macroblock, so a zero pair in the result
        // means that the macroblock was passed over.
        state.astMbInfo[address] = {types[address], address == 0 ? 1U : 0U, 27};
        // The values run from 700 down to -5993, so every slot differs and both signs occur.
        for (int slot = 0; slot < 24; ++slot)
            state.astMbInfo[address].as16Dc[slot] = int16_t(700 - 291 * slot);
    }
    H264PictureRecord frame{};
    H264D_WmCheckPicture({.pstView = &frame, .stIds = {.bIdr = true}, .u32MbCount = 4}, state);

    EXPECT_EQ(Hex(state.au8Digest), "8a63d28c79f4a3bbd41c7a76090c984c");
    // The lowest pair is macroblock 0. Those at 0 and 2 have contributed their 11, while the ones
    // at 1 and 3 have left 00.
    EXPECT_EQ(state.astResults[0].au8Top[0] ^ g_au8WmIdrMask[0], 0b00'11'00'11);
}

TEST(Watermark, ChainsEachPictureToTheOneBefore)
{
    const Bytes stream = CStreamWriter({.widthMbs = 8, .heightMbs = 8})
                             .Add(Carrying("before any IDR..", {.frameNum = 3}))
                             .Add(Carrying("sixteen bytes in", {.idr = true}))
                             .Add({.type = kSliceP, .frameNum = 1})
                             .Add({.type = kSliceP, .frameNum = 2})
                             .Take();
    for (const auto decode : {DecodeStream, DecodeFrames})
    {
        const Pictures pictures = decode(*MakeDecoder(H264D_CFG_WATERMARK | H264D_CFG_THREADS), stream);
        ASSERT_EQ(pictures.size(), 4U);
        // Without an IDR picture to start the chain, the text in the quantisers is ignored and
        // both results stay zero.
        EXPECT_EQ(pictures[0].data, std::vector(2, Bytes(16)));
        EXPECT_EQ(Unmask(pictures[1].data[0], g_au8WmIdrMask), "sixteen bytes in");
        EXPECT_EQ(Hex(pictures[2].data[0]), "25bad869effd2588e1b07d6fa1f7454b");
        EXPECT_EQ(Hex(pictures[3].data[0]), "d6237d2185c9a12258c1542b307727ad");
        // A frame has a single result, given for both of its fields.
        EXPECT_EQ(pictures[3].data[1], pictures[3].data[0]);

        const Pictures otherKey = decode(*MakeDecoder(H264D_CFG_WATERMARK, 2, "87654321"), stream);
        // The IDR picture's result is only the masked text and does not depend on the key. The key
        // enters with the digests of the pictures that follow.
        EXPECT_EQ(otherKey.at(1).data, pictures[1].data);
        EXPECT_NE(otherKey.at(2).data, pictures[2].data);
    }
}

TEST(Watermark, EachFieldHasAResultOfItsOwn)
{
    const WmKeyDesc key = {0, 8, reinterpret_cast<const uint8_t*>("12345678")};
    const DecConfig config = {8, 16, 2, H264D_CFG_WATERMARK, &key};
    // Sixteen macroblock rows give each field 8 by 8, enough for the sixteen letters.
    const Bytes stream = CStreamWriter({.widthMbs = 8, .heightMbs = 16, .fields = true})
                             .Add(Carrying("the bottom field", {.idr = true, .structure = kStructureBottomField}))
                             .Add({.type = kSliceP, .structure = kStructureTopField})
                             .Take();
    const Pictures pictures = DecodeFrames(*H264DecoderPtr(H264D_Create(&config)), stream);
    ASSERT_EQ(pictures.size(), 1U);
    // Results are ordered by parity and not by decoding: the top field's digest comes first
    // although the bottom field, which carries the text, was decoded before it.
    EXPECT_EQ(Hex(pictures[0].data[0]), "b0ac82c3fbcd14bc722bafa8f04accce");
    EXPECT_EQ(Unmask(pictures[0].data[1], g_au8WmIdrMask), "the bottom field");
}

TEST(Enhancement, BlendsTheCurvesOfTheClassesPresent)
{
    for (const auto& [luma, enhanced] : {std::pair{50, 43}, {80, 64}, {128, 120}, {200, 183}})
    {
        Bytes samples(64, uint8_t(luma));
        // Source and destination are the same memory, which the function has to allow.
        H264D_EnhanceLuma(samples, samples.data());
        EXPECT_EQ(samples, Bytes(64, uint8_t(enhanced)));
    }

    Bytes huge(4200 * 4200, 200); // its weighted sums need more than 32 bits
    // A single sample of another value shows that each is mapped by its own level: 200 goes to 183
    // and 255 to 253.
    huge.back() = 255;
    H264D_EnhanceLuma(huge, huge.data());
    EXPECT_EQ(std::tuple(huge.front(), huge.back()), std::tuple(183, 253));
}

TEST(Enhancement, LeavesTheReferenceAloneAndRefusesSmallPictures)
{
    for (const uint32_t widthMbs : {7, 6})
    {
        const H264DecoderPtr decoder = MakeDecoder();
        CStreamWriter writer({.widthMbs = widthMbs});
        writer.Add({.luma = 50, .idr = true}).Add({.type = kSliceP, .frameNum = 1});
        std::vector<std::tuple<int32_t, int, int>> results;
        FeedFrames(*decoder, SplitFrames(writer.Take()), [&](DecOutputPicture picture) {
            const int32_t result = H264D_EnhancePicture(decoder.get(), &picture, 40);
            results.emplace_back(result, picture.pu8Y[16 * widthMbs * 64 - 1], picture.pu8U[0]);
        });
        // The second picture is a skipped copy of the first. It comes out as 43 again, which it
        // could not if the first enhancement had reached the reference. At six macroblocks wide
        // the call is refused and the 50 stays.
        EXPECT_EQ(results,
                  std::vector(2, widthMbs == 7 ? std::tuple(0, 43, 50) : std::tuple(H264D_RET_BAD_ARG, 50, 50)));
    }
}

TEST(FieldOutput, WeavesOnlyWhatHasBeenStillForThreePictures)
{
    CStreamWriter writer({.fields = true});
    // Both fields share a frame number and so form one picture. The top one fills the even lines,
    // the bottom one the odd lines.
    const auto addFields = [&](uint32_t n, uint8_t top, uint8_t bottom) {
        writer.Add({.luma = top, .idr = n == 0, .frameNum = n, .structure = kStructureTopField});
        writer.Add({.luma = bottom, .frameNum = n, .structure = kStructureBottomField});
    };
    addFields(0, 100, 120);
    addFields(1, 100, 120);
    writer.Add({.type = kSliceP, .frameNum = 2});
    addFields(3, 100, 120);
    addFields(4, 100, 124);
    addFields(5, 100, 140);
    const Bytes stream = writer.Take();

    for (const CpuLevel level : {CPU_LEVEL_SSE, CPU_LEVEL_SSE2})
    {
        const CCpuLevelCap cap(level);
        const Pictures pictures = DecodeStream(*MakeDecoder(H264D_CFG_FIELD_OUTPUT), stream);
        std::vector<int> oddLines;
        for (const Picture& picture : pictures)
            oddLines.push_back(picture.Luma(16, 33));
        ASSERT_EQ(oddLines, (std::vector{100, 100, 120, 100, 122, 100}));

        const Picture& woven = pictures[4];
        // The even line keeps the top field. The other points lie at the sides or in the first and
        // last odd lines, where nothing is woven even when the picture is still.
        for (const auto& [x, y] : {std::pair{16, 32}, {1, 33}, {30, 33}, {16, 1}, {16, 63}})
            EXPECT_EQ(woven.Luma(x, y), 100) << x << ',' << y;
        EXPECT_EQ(woven.samples.back(), 100);
    }
}

TEST(FieldOutput, InterpolatesAlongEdgesAlikeInBothKernels)
{
    constexpr ptrdiff_t kPitch = 48;
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round)
    {
        // Noise of every strength, so that all thresholds are met from both sides. The byte in front may be read.
        const auto noise = [&] {
            Bytes lines(1 + 4 * kPitch);
            // The spread grows from 2 to 101 values with the round, while the base moves on and
            // wraps at 256.
            for (uint8_t& sample : lines)
                sample = uint8_t(round + random() % (2 + round % 100));
            return lines;
        };
        const Bytes previous = noise();
        Bytes current = noise();
        // Builds an edge around column 10: 0, 0, 200 above and 210, 255, 255 below. The index is
        // one higher because of the byte in front.
        std::ranges::copy(Bytes{0, 0, 200}, &current[1 + 9]);
        std::ranges::copy(Bytes{210, 255, 255}, &current[1 + 2 * kPitch + 9]);

        Bytes counters(kPitch);
        // Counters are equal within each pair of columns. The pair at 10 is zero, so that the edge
        // is interpolated and not woven.
        for (ptrdiff_t x = 0; x < kPitch; x += 2)
            counters[x] = counters[x + 1] = x == 10 ? 0 : random() % 4;
        // The kernels update the counters they are given, so each needs a copy with the same
        // start.
        Bytes sse2Counters = counters;
        Bytes output(2 * kPitch);
        Bytes sse2Output = output;
        H264D_DeinterlaceField_C(counters.data(), &previous[1], &current[1], output.data(), kPitch);
        H264D_DeinterlaceField_SSE2(sse2Counters.data(), &previous[1], &current[1], sse2Output.data(), kPitch);

        // The mean of 200 at the upper right and 210 at the lower left. Straight up and down it
        // would be about 127, from 0 and 255.
        ASSERT_EQ(output[kPitch + 10], 205);
        ASSERT_EQ(sse2Output, output);
        ASSERT_EQ(sse2Counters, counters);
    }
}

} // namespace
} // namespace zt::test
