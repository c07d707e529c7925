// The entry points' protocol and what they report of a picture.

#include <gtest/gtest.h>

#include "base/cpu_level.h"
#include "h264/decoding.h"
#include "h264/stream_writer.h"
#include "support/allocation_probe.h"

namespace zt::test
{
namespace
{

constexpr uint32_t kAllOptions = H264D_CFG_WATERMARK | H264D_CFG_FIELD_OUTPUT | H264D_CFG_THREADS;
constexpr uint8_t kKey[] = "12345678";

// The high user word is the complement of the low one, so a test notices when the halves are mixed
// up.
int32_t Decode(H264DecContext& decoder, const Bytes& data, uint32_t user, DecOutputPicture& picture, uint32_t flags = 0)
{
    return H264D_Decode(&decoder, data.data(), uint32_t(data.size()), user, ~user, &picture, flags);
}

int32_t DecodeFrame(H264DecContext& decoder, const Bytes& data, uint32_t user, DecOutputPicture& picture)
{
    return H264D_DecodeFrame(&decoder, data.data(), uint32_t(data.size()), user, ~user, &picture);
}

bool CanCreate(const DecConfig& config)
{
    return H264DecoderPtr(H264D_Create(&config)) != nullptr;
}

TEST(Create, NeedsAConfigurationAProcessorAndAKeyOfEightBytes)
{
    const WmKeyDesc shortKey = {0, 7, kKey};
    const WmKeyDesc wrongKind = {1, 8, kKey};
    EXPECT_EQ(H264D_Create(nullptr), nullptr);
    // A key of seven bytes, one of another kind and a missing one each stop creation while the
    // check is on; with H264D_CFG_WATERMARK_OFF set as well they no longer matter.
    for (const WmKeyDesc* key : {&shortKey, &wrongKind, static_cast<const WmKeyDesc*>(nullptr)})
    {
        EXPECT_FALSE(CanCreate({2, 6, 1, H264D_CFG_WATERMARK, key}));
        EXPECT_TRUE(CanCreate({2, 6, 1, H264D_CFG_WATERMARK | H264D_CFG_WATERMARK_OFF, key}));
    }
    // The cap comes last, because it holds for the rest of the scope and would make the creations
    // above fail too.
    const CCpuLevelCap cap(CPU_LEVEL_MMX);
    EXPECT_FALSE(CanCreate({2, 6, 1}));
}

// All three values are out of range here, so what the instance accepts shows the defaults: 120 x
// 68 macroblocks, or 1920 x 1088 samples, and four references. Each refused sequence goes one
// beyond a single limit.
TEST(Create, ValuesOutOfRangeMeanFullHdWithFourReferences)
{
    const auto takes = [](const Sequence& sequence) {
        const DecConfig config = {1, 300, 0};
        const H264DecoderPtr decoder(H264D_Create(&config));
        return !DecodeStream(*decoder, CStreamWriter(sequence).Add({.idr = true, .mbCount = 1}).Take()).empty();
    };
    EXPECT_TRUE(takes({.refFrames = 4, .widthMbs = 120, .heightMbs = 68}));
    EXPECT_FALSE(takes({.refFrames = 5}));
    EXPECT_FALSE(takes({.widthMbs = 121}));
    EXPECT_FALSE(takes({.heightMbs = 69}));
}

TEST(Create, GivesNullWheneverMemoryRunsOut)
{
    const WmKeyDesc key = {0, 8, kKey};
    size_t granted = 0;
    // Each round grants one allocation more until creation succeeds. The increment also runs after
    // the successful round, so a result above 10 means that ten or more had to be granted.
    for (bool created = false; !created; ++granted)
    {
        CAllocationProbe probe;
        probe.FailAfter(granted);
        created = CanCreate({2, 6, 1, kAllOptions, &key});
    }
    EXPECT_GT(granted, 10U);
}

TEST(Decode, AllocatesNothing)
{
    const H264DecoderPtr decoder = MakeDecoder(kAllOptions);
    const Bytes stream = LoadFile(MediaPath("h264/seeds/cabac_slices.264"));
    int pictures = 0;
    const PictureHandler count = [&](const DecOutputPicture&) { ++pictures; };

    // The probe starts after the instance, the stream and the handler exist, so their own
    // allocations stay out of the count.
    const CAllocationProbe probe;
    FeedStream(*decoder, stream, 100, count);
    EXPECT_EQ(probe.Count(), 0U);
    EXPECT_EQ(pictures, 3);
}

// The end of a picture shows when the next access unit begins, and the picture comes out one call
// later. Picture 0 goes in with call 100, gets the values of call 101 and is returned by call 102.
TEST(Decode, ReturnsEachPictureTwoCallsLaterWithTheValuesOfTheCallBetween)
{
    const H264DecoderPtr decoder = MakeDecoder();
    DecOutputPicture picture{};
    EXPECT_EQ(H264D_Decode(nullptr, nullptr, 0, 0, 0, &picture, 0), H264D_RET_BAD_ARG);
    EXPECT_EQ(H264D_Decode(decoder.get(), nullptr, 0, 0, 0, nullptr, 0), H264D_RET_BAD_ARG);
    EXPECT_EQ(Decode(*decoder, {}, 0, picture, H264D_DEC_FLUSH), H264D_RET_NO_PICTURE);

    CStreamWriter writer;
    const auto accessUnit = [&](uint8_t n) { return writer.Add({.luma = n, .idr = n == 0, .frameNum = n}).Take(); };
    EXPECT_EQ(Decode(*decoder, accessUnit(0), 100, picture), H264D_RET_NEED_DATA);
    EXPECT_EQ(Decode(*decoder, accessUnit(1), 101, picture, H264D_DEC_FLUSH), H264D_RET_NEED_DATA);

    const Bytes third = accessUnit(2);
    ASSERT_EQ(Decode(*decoder, third, 102, picture), H264D_RET_PICTURE);
    EXPECT_EQ(std::tuple(picture.pu8Y[0], picture.u32Idr, picture.u32UserLow, picture.u32UserHigh),
              std::tuple(0, 1U, 101U, ~101U));
    EXPECT_EQ(Decode(*decoder, {}, 102, picture), H264D_RET_NEED_DATA);
    EXPECT_EQ(picture.pu8Y, nullptr);

    // The flushes drain the rest: picture 1 carries 101 + 1 = 102, passed with the third unit, and
    // picture 2 carries 103, passed by the flushes themselves.
    for (const uint32_t n : {1, 2})
    {
        ASSERT_EQ(Decode(*decoder, {}, 103, picture, H264D_DEC_FLUSH), H264D_RET_PICTURE);
        EXPECT_EQ(std::tuple(picture.pu8Y[0], picture.u32Idr, picture.u32UserLow), std::tuple(n, 0U, 101 + n));
    }
    EXPECT_EQ(Decode(*decoder, {}, 0, picture, H264D_DEC_FLUSH), H264D_RET_NO_PICTURE);
}

TEST(Decode, TakesAStreamByteByByte)
{
    // Samples of 0 need emulation prevention; the start codes are of both lengths, doubled, and follow stray bytes.
    Bytes stream = {0x65, 0x88, 0, 0, 1, 0, 0, 1};
    CStreamWriter writer;
    const Bytes units = writer.Add({.idr = true}).AddUnit({0x09, 0x10}).Add({.luma = 1, .frameNum = 1}).Take();
    // Skipping the first byte takes a zero off the first start code; the five zeros appended
    // afterwards belong to no unit and must not change the pictures.
    stream.insert(stream.end(), units.begin() + 1, units.end());
    stream.resize(stream.size() + 5);

    Pictures pictures;
    FeedStream(*MakeDecoder(), stream, 1, [&](const DecOutputPicture& output) { pictures.emplace_back(output); });
    ASSERT_EQ(pictures.size(), 2U);
    EXPECT_EQ(pictures[0].samples, Bytes(8 * 384, 0));
    EXPECT_EQ(pictures[1].samples, Bytes(8 * 384, 1));
}

TEST(Decode, HasRoomForAPictureOfRawSamplesButDropsALargerUnit)
{
    const DecConfig config = {80, 45, 1};
    const H264DecoderPtr decoder(H264D_Create(&config));
    CStreamWriter writer({.refFrames = 1, .widthMbs = 80, .heightMbs = 45});
    // The raw samples of 4000 macroblocks take 1,536,000 bytes, more than the 3600 * 384 =
    // 1,382,400 of a full picture. That unit is dropped whole, so the one picture returned holds
    // only nines.
    writer.Add({.luma = 7, .idr = true, .mbCount = 4000}).Add({.luma = 9, .idr = true});

    const Pictures pictures = DecodeStream(*decoder, writer.Take());
    ASSERT_EQ(pictures.size(), 1U);
    EXPECT_TRUE(pictures[0].samples == Bytes(3600 * 384, 9));
}

TEST(DecodeFrame, ReturnsThePictureOfTheSameCall)
{
    for (const uint32_t flags : {0U, H264D_CFG_THREADS})
    {
        const H264DecoderPtr decoder = MakeDecoder(flags);
        CStreamWriter writer({.crop = {1, 2, 3, 4}});
        DecOutputPicture output{};
        EXPECT_EQ(DecodeFrame(*decoder, {}, 0, output), H264D_RET_NO_PICTURE);
        EXPECT_EQ(DecodeFrame(*decoder, writer.Take(), 0, output), H264D_RET_NO_PICTURE);
        ASSERT_EQ(DecodeFrame(*decoder, writer.Add({.luma = 5, .idr = true}).Take(), 1, output), H264D_RET_PICTURE);

        // One raw macroblock, five skipped ones that copy the picture before, and two predicted
        // ones at the end give the counts 1, 5 and 2 below. The sample at (31, 47) lies in
        // macroblock 5 and so keeps the 5 of the first picture.
        writer.Add({.luma = 0, .frameNum = 1, .mbCount = 1});
        for (uint32_t mb = 1; mb < 6; ++mb)
            writer.Add({.type = kSliceP, .frameNum = 1, .firstMb = mb, .mbCount = 1});
        const Bytes sixSlices = writer.Add({.frameNum = 1, .firstMb = 6, .qps = {26, 26}}).Take();
        ASSERT_EQ(DecodeFrame(*decoder, sixSlices, 2, output), H264D_RET_PICTURE);

        const Picture picture(output);
        EXPECT_EQ(std::tuple(picture.Luma(0, 0), picture.Luma(31, 47)), std::tuple(0, 5));
        EXPECT_EQ(std::tuple(output.u32Width, output.u32Height, output.u32StrideY, output.u32StrideUV),
                  std::tuple(32U, 64U, 32U, 16U));
        // Cropping is coded in units of two luma samples, so 1, 2, 3 and 4 come out doubled.
        EXPECT_EQ(std::tuple(output.u32CropLeft, output.u32CropRight, output.u32CropTop, output.u32CropBottom),
                  std::tuple(2U, 4U, 6U, 8U));
        EXPECT_EQ(std::tuple(output.u32UserLow, output.u32UserHigh, output.s32Poc), std::tuple(2U, ~2U, 2));
        EXPECT_EQ(std::tuple(picture.stats.u32IPcm, picture.stats.u32PSkip, picture.stats.u32Intra16x16),
                  std::tuple(1U, 5U, 2U));
        EXPECT_EQ(picture.stats.u32CodedBytes, sixSlices.size());
    }
}

// The bottom field arrives first. Its record already describes the whole 64-line frame; the second
// field adds its lines but leaves the user value and IDR mark of the first. The order count is the
// lower of those seen so far: 7, then 6.
TEST(DecodeFrame, ReportsAFrameAfterEachOfItsFields)
{
    const H264DecoderPtr decoder = MakeDecoder();
    CStreamWriter writer({.fields = true});
    DecOutputPicture output{};
    writer.Add({.luma = 10, .idr = true, .poc = 7, .structure = kStructureBottomField});
    ASSERT_EQ(DecodeFrame(*decoder, writer.Take(), 1, output), H264D_RET_PICTURE);
    EXPECT_EQ(std::tuple(output.u32Height, output.u32Idr, output.s32Poc), std::tuple(64U, 1U, 7));

    writer.Add({.luma = 20, .poc = 6, .structure = kStructureTopField});
    ASSERT_EQ(DecodeFrame(*decoder, writer.Take(), 2, output), H264D_RET_PICTURE);
    const Picture frame(output);
    EXPECT_EQ(std::tuple(frame.Luma(0, 62), frame.Luma(0, 63), frame.stats.u32IPcm), std::tuple(20, 10, 8U));
    EXPECT_EQ(std::tuple(output.u32UserLow, output.u32Idr, output.s32Poc), std::tuple(1U, 1U, 6));
}

TEST(PrivateMessages, SignalFieldsUntilTheNextSequenceAndAttachData)
{
    CStreamWriter writer;
    // In each message a length byte follows the type byte. Type 0x05 signals nothing; 0xE0 starts
    // the signals, which run 2, 1 until new parameter sets end them.
    writer.AddUnit({0x06, 0x05, 0x01, 0x01, 0x80}).Add({.idr = true});
    writer.AddUnit({0x06, 0xE0, 0x01, 0x01, 0x80}).Add({.frameNum = 1}).Add({.frameNum = 2});
    writer.AddUnit({0x06, 0xF0, 0x03, 0xAA, 0xBB, 0xCC, 0x80}).AddParameterSets().Add({.frameNum = 3});
    writer.AddUnit({0x06, 0xF0, 0xFF, 0xDD}).Add({.frameNum = 4});

    const Pictures pictures = DecodeFrames(*MakeDecoder(), writer.Take());
    std::vector<uint32_t> signals;
    for (const Picture& picture : pictures)
        signals.push_back(picture.record.u32FieldSignal);
    ASSERT_EQ(signals, (std::vector<uint32_t>{0, 2, 1, 0, 0}));

    // The last message announces 255 bytes but brings one, 0xDD; the full length is expected, with
    // zeros for the rest.
    Bytes cutShort(255);
    cutShort[0] = 0xDD;
    EXPECT_TRUE(pictures[2].data.empty());
    EXPECT_EQ(pictures[3].data, (std::vector<Bytes>{{0xAA, 0xBB, 0xCC}}));
    EXPECT_EQ(pictures[4].data, std::vector<Bytes>{cutShort});
}

TEST(Workers, DoNotFilterAcrossSliceEdges)
{
    const auto decode = [](uint32_t deblockMode, uint32_t flags) {
        CStreamWriter writer;
        for (uint32_t mb = 0; mb < 8; mb += 2)
            writer.Add(
                {.idr = true, .firstMb = mb, .qps = {40, 44 + int(mb) / 2}, .qp = 40, .deblockMode = deblockMode});
        return Md5(DecodeStream(*MakeDecoder(flags), writer.Take()));
    };
    EXPECT_EQ(decode(kDeblockAllEdges, H264D_CFG_THREADS), decode(kDeblockInsideSlice, 0));
    // Without this, the first comparison would also hold for a stream whose slice edges need no
    // filtering.
    EXPECT_NE(decode(kDeblockAllEdges, H264D_CFG_THREADS), decode(kDeblockAllEdges, 0));
}

TEST(Workers, MayBeBusyWhenTheInstanceIsDestroyed)
{
    const Bytes stream = LoadFile(MediaPath("h264/cabac_short_slices.264"));
    // Three quarters of the first frame leave its picture unfinished. The temporary instance below
    // dies at the end of its statement, when workers may still hold slices; that must neither hang
    // nor crash.
    const Bytes someSlices(stream.begin(), stream.begin() + SplitFrames(stream).at(0).bytes.size() * 3 / 4);
    DecOutputPicture picture{};
    EXPECT_EQ(Decode(*MakeDecoder(H264D_CFG_THREADS), someSlices, 0, picture), H264D_RET_NEED_DATA);
}

// The slices start at macroblocks 2, 5 and 0. The first codes everything up to the end, but its 5
// to 7 have to give way to the slice that starts there. The count of 8 shows that none is counted
// twice: 6 + 3 + 2 would be 11.
TEST(Workers, SliceEndsWhereTheNextBeginsAndMayComeOutOfOrder)
{
    CStreamWriter writer;
    writer.Add({.luma = 1, .idr = true, .firstMb = 2}).Add({.luma = 2, .idr = true, .firstMb = 5});
    writer.Add({.luma = 3, .idr = true, .mbCount = 2});

    const Pictures pictures = DecodeStream(*MakeDecoder(H264D_CFG_THREADS), writer.Take());
    ASSERT_EQ(pictures.size(), 1U);
    EXPECT_EQ(std::tuple(pictures[0].Luma(16, 0), pictures[0].Luma(0, 32), pictures[0].Luma(16, 32)),
              std::tuple(3, 1, 2));
    EXPECT_EQ(pictures[0].stats.u32IPcm, 8U);
}

} // namespace
} // namespace zt::test
