// Which pictures come out, in which order, and which serve as references. A skipped P picture shows its reference.

#include <gtest/gtest.h>

#include "h264/decoding.h"
#include "h264/stream_writer.h"

namespace zt::test
{
namespace
{

constexpr H264Structure kTop = kStructureTopField;
constexpr H264Structure kBottom = kStructureBottomField;

struct Story
{
    const char* name;
    Sequence sequence;
    std::vector<Slice> slices;
    std::vector<int> lumas; ///< of the first line of each picture
    uint32_t flags = 0;
};

// Writes all slices into one stream and decodes it with a fresh decoder, so no story inherits
// references from another. The decoder is a temporary that lives until DecodeStream has returned.
Pictures Tell(const Sequence& sequence, const std::vector<Slice>& slices, uint32_t flags = 0)
{
    CStreamWriter writer(sequence);
    for (const Slice& slice : slices)
        writer.Add(slice);
    return DecodeStream(*MakeDecoder(flags, sequence.refFrames), writer.Take());
}

std::vector<int> Lumas(const Pictures& pictures, uint32_t line = 0)
{
    std::vector<int> lumas;
    for (const Picture& picture : pictures)
        lumas.push_back(picture.Luma(0, line));
    return lumas;
}

// Operations and modifications are the raw codes of the H.264 syntax, each followed by its
// arguments. {0, 3} steps back 3 + 1 picture numbers, {2, 0} names long-term picture 0, {4, 1, 6,
// 0} allows one long-term index and gives it to the current picture, and {5} drops all references.
// In the gap story, frame 5 minus 4 is frame 1, hence luma 2; {0, 4} then asks for frame 0, which
// the gap frames have pushed out, and luma 3 of the latest reference shows instead.
const Story kStories[] = {
    {"DecodingOrder",
     {},
     {{.luma = 1, .idr = true}, {.luma = 3, .frameNum = 1, .poc = 8}, {.luma = 2, .frameNum = 2, .poc = 4}},
     {1, 3, 2}},
    {"OrderCountOrder",
     {.refFrames = 1},
     {{.luma = 1, .idr = true},
      {.luma = 4, .frameNum = 1, .poc = 8},
      {.luma = 5, .frameNum = 2, .poc = 12},
      {.luma = 2, .reference = false, .frameNum = 3, .poc = 2},
      {.luma = 3, .reference = false, .frameNum = 3, .poc = 4},
      {.luma = 6, .frameNum = 3, .poc = 10, .operations = {5}},
      {.luma = 7, .frameNum = 1, .poc = 2}},
     {1, 2, 3, 4, 5, 6, 7},
     H264D_CFG_POC_ORDER},
    {"NothingBeforeAnIntraSlice",
     {},
     {{.type = kSliceP, .frameNum = 4}, {.luma = 1, .frameNum = 5}, {.type = kSliceP, .frameNum = 6}},
     {1, 1}},
    {"ForwardJumpGoesOnBackwardJumpWaitsForAnIntraSlice",
     {},
     {{.luma = 1, .idr = true},
      {.type = kSliceP, .frameNum = 9},
      {.type = kSliceP, .frameNum = 3},
      {.type = kSliceP, .frameNum = 4},
      {.luma = 2, .frameNum = 5}},
     {1, 1, 2}},
    {"GapFramesTakeNumbersAndPushOutReferences",
     {.refFrames = 4, .gapsAllowed = true},
     {{.luma = 1, .idr = true},
      {.luma = 2, .frameNum = 1},
      {.luma = 3, .frameNum = 4},
      {.type = kSliceP, .reference = false, .frameNum = 5, .modifications = {0, 3}},
      {.type = kSliceP, .frameNum = 5, .poc = 12, .modifications = {0, 4}}},
     {1, 2, 3, 2, 3}},
    {"GapAfterOperation5CountsFromZero",
     {.refFrames = 3, .gapsAllowed = true},
     {{.luma = 1, .frameNum = 9, .operations = {5}},
      {.luma = 2, .frameNum = 2},
      {.type = kSliceP, .frameNum = 3, .modifications = {0, 2}}},
     {1, 2, 1}},
    {"LongTermIdrOutlivesTheWindow",
     {},
     {{.luma = 1, .idr = true, .longTerm = true},
      {.luma = 2, .frameNum = 1},
      {.luma = 3, .frameNum = 2},
      {.type = kSliceP, .frameNum = 3, .modifications = {2, 0}}},
     {1, 2, 3, 1}},
    {"FieldsBecomeLongTermAndAreUnmarkedOneByOne",
     {.fields = true},
     {{.luma = 1, .idr = true, .structure = kTop},
      {.luma = 2, .structure = kBottom},
      {.luma = 3, .frameNum = 1, .structure = kTop, .operations = {4, 1, 3, 1, 0}},
      {.luma = 4, .frameNum = 1, .structure = kBottom, .operations = {3, 1, 0, 1, 0}},
      {.type = kSliceP, .reference = false, .frameNum = 2, .structure = kTop},
      {.type = kSliceP, .reference = false, .frameNum = 2, .poc = 6, .structure = kTop, .modifications = {2, 0}},
      {.type = kSliceP, .reference = false, .frameNum = 2, .poc = 8, .modifications = {2, 0}}},
     {1, 3, 4, 2, 1}},
    {"RefusedSliceLeavesThePreviousPicturesOperations",
     {},
     {{.luma = 1, .idr = true},
      {.luma = 2, .frameNum = 1, .operations = {4, 1, 6, 0}},
      {.type = kSliceB, .frameNum = 2},
      {.type = kSliceP, .frameNum = 2}},
     {1, 2, 1}},
    {"FailedFirstSliceDoesNotDoubleThePicture",
     {},
     {{.luma = 1, .idr = true},
      {.type = kSliceP, .frameNum = 1, .firstMb = 4, .mbCount = 9},
      {.luma = 2, .frameNum = 1}},
     {1, 2}},
    {"SlotKeepsItsSamplesAndIsReusedOnceTheBufferIsFull",
     {.refFrames = 1},
     {{.luma = 1, .idr = true},
      {.luma = 2, .frameNum = 1},
      {.frameNum = 2, .firstMb = 4},
      {.frameNum = 3, .firstMb = 4},
      {.frameNum = 4, .firstMb = 4}},
     {1, 2, 0, 1, 2}},
    {"LoneFieldsComeOutInTheirPlace",
     {.fields = true},
     {{.luma = 1, .idr = true, .structure = kTop},
      {.luma = 2, .reference = false, .frameNum = 1, .structure = kTop},
      {.luma = 3, .frameNum = 1, .poc = 4},
      {.luma = 4, .reference = false, .frameNum = 2, .poc = 6, .structure = kTop}},
     {1, 2, 3, 4}},
};

TEST(PictureStore, StoriesEndAsTheStandardSays)
{
    for (const Story& story : kStories)
        EXPECT_EQ(Lumas(Tell(story.sequence, story.slices, story.flags)), story.lumas) << story.name;
}

TEST(PictureStore, CompletePictureDoesNotBeginAgain)
{
    // The slices are described alike except for their luma, and each fills a picture. The second
    // must open a new picture and not be decoded over the first, whichever way the stream is fed.
    const Bytes stream = CStreamWriter().Add({.luma = 1, .idr = true}).Add({.luma = 2, .idr = true}).Take();
    for (const auto decode : {DecodeStream, DecodeFrames})
        EXPECT_EQ(Lumas(decode(*MakeDecoder(), stream)), (std::vector{1, 2}));
}

TEST(PictureStore, DerivesOrderCountsAcrossWraps)
{
    for (const uint32_t pocType : {0, 1, 2})
    {
        std::vector<Slice> slices;
        std::vector<int32_t> expected;
        for (uint32_t n = 0; n < 40; ++n)
        {
            // Frame numbers wrap at 16 and the order count bits at 64, so 40 pictures pass both: n
            // = 32 sends 0 for each and must still come out as 64. One macroblock is enough, as
            // only the records are looked at.
            slices.push_back({.idr = n == 0, .frameNum = n % 16, .poc = 2 * n % 64, .mbCount = 1});
            // The 3 * n + n % 2 of type 1 comes from the writer's cycle of offsets. Types 0 and 2
            // both advance by 2 for a frame.
            expected.push_back(pocType == 1 ? 3 * n + n % 2 : 2 * n);
        }
        slices.push_back({.reference = false, .frameNum = 40 % 16, .poc = 77 % 64, .mbCount = 1});
        // A picture that is no reference ends the run. Type 0 reads 77 % 64 = 13 and adds the 64
        // of the wrap, type 1 comes 3 below 3 * 40, and type 2 comes 1 below 2 * 40.
        expected.push_back(std::array{77, 117, 79}[pocType]);

        std::vector<int32_t> pocs;
        for (const Picture& picture : Tell({.pocType = pocType}, slices))
            pocs.push_back(picture.record.s32Poc);
        EXPECT_EQ(pocs, expected) << "type " << pocType;
    }
}

TEST(PictureStore, FieldsThatBypassAFullBufferStayAPair)
{
    const Pictures pictures = Tell({.refFrames = 1, .fields = true},
                                   {{.luma = 1, .idr = true},
                                    {.luma = 4, .frameNum = 1, .poc = 8},
                                    {.luma = 5, .frameNum = 2, .poc = 12},
                                    {.luma = 2, .reference = false, .frameNum = 3, .poc = 2, .structure = kTop},
                                    {.luma = 3, .reference = false, .frameNum = 3, .poc = 3, .structure = kBottom}},
                                   H264D_CFG_POC_ORDER);
    // Lumas 4 and 5 are still waiting as references when the two fields arrive with lower counts.
    // The fields go out ahead of them as one picture, with 2 on its even lines and 3 on its odd
    // ones.
    EXPECT_EQ(Lumas(pictures, 0), (std::vector{1, 2, 4, 5}));
    EXPECT_EQ(Lumas(pictures, 1), (std::vector{1, 3, 4, 5}));
}

TEST(PictureStore, DiscardedPicturesGiveTheirSlotsBack)
{
    std::vector<Slice> slices;
    for (uint8_t n = 0; n < 40; n += 2)
    {
        // Each IDR picture tells the decoder to drop whatever has not been output yet. In order
        // count mode both pictures of the previous pair are still waiting then, so 38 of the 40
        // vanish and only the last pair is seen.
        slices.push_back({.luma = n, .idr = true, .noOutputOfPriorPics = true});
        slices.push_back({.luma = uint8_t(n + 1), .frameNum = 1});
    }
    EXPECT_EQ(Lumas(Tell({}, slices, H264D_CFG_POC_ORDER)), (std::vector{38, 39}));
    // In decoding order nothing waits, so there is nothing to drop and all 40 come out.
    EXPECT_EQ(Tell({}, slices).size(), slices.size());
}

TEST(PictureStore, SurvivesAStreamThatNeverGivesUpAReference)
{
    std::vector<Slice> slices;
    std::vector<int> lumas;
    for (uint8_t n = 0; n < 60; ++n)
    {
        // Operation 4 with argument 0 removes long-term references only, and there are none. As
        // any operation also turns off the sliding window, no reference is ever released by the
        // stream, and the decoder has to make room itself.
        slices.push_back({.luma = n, .idr = n == 0, .frameNum = n % 16U, .poc = 2 * n % 64, .operations = {4, 0}});
        lumas.push_back(n);
    }
    for (const uint32_t refFrames : {1, 16})
    {
        EXPECT_EQ(Lumas(Tell({.refFrames = refFrames}, slices)), lumas);
        EXPECT_EQ(Lumas(Tell({.refFrames = refFrames}, slices, H264D_CFG_POC_ORDER)), lumas);
    }
}

TEST(PictureStore, LongTermFramesBumpedAtOnceDoNotUseUpTheSlots)
{
    // The first slice names no luma, which shows as 0.
    std::vector<Slice> slices = {{.idr = true, .longTerm = true}};
    std::vector<int> lumas = {0};
    for (uint8_t n = 1; n < 30; ++n)
    {
        slices.push_back({.luma = n, .frameNum = n % 16U, .poc = 2 * n});
        // Pictures 1 to 4 allow five long-term indices and take index n. With the IDR picture,
        // five of the six references are then held for good, and the remaining 25 pictures pass
        // through the single place left.
        if (n < 5)
            slices.back().operations = {4, 5, 6, n};
        lumas.push_back(n);
    }
    EXPECT_EQ(Lumas(Tell({.refFrames = 6}, slices, H264D_CFG_POC_ORDER)), lumas);
}

TEST(PictureStore, FieldAfterAFlushStartsAFrameOfItsOwn)
{
    const H264DecoderPtr decoder = MakeDecoder();
    CStreamWriter writer({.fields = true});
    EXPECT_EQ(Lumas(DecodeStream(*decoder, writer.Add({.luma = 1, .idr = true, .structure = kTop}).Take())),
              std::vector{1});
    EXPECT_EQ(Lumas(DecodeStream(*decoder, writer.Add({.luma = 2, .structure = kBottom}).Take()), 1), std::vector{2});
}

TEST(PictureStore, MessageBetweenSlicesDoesNotSplitAPictureAndMissingSlicesShow)
{
    CStreamWriter writer;
    // The message stands between the two halves of the first picture. A decoder that took it for
    // the start of another one would output the halves separately.
    writer.Add({.luma = 1, .idr = true, .mbCount = 4}).AddUnit({0x06, 0x05, 0x01, 0x01, 0x80});
    writer.Add({.luma = 2, .idr = true, .firstMb = 4}).Add({.luma = 3, .frameNum = 1, .mbCount = 7});

    const Pictures pictures = DecodeStream(*MakeDecoder(), writer.Take());
    ASSERT_EQ(Lumas(pictures, 32), (std::vector{2, 3}));
    EXPECT_EQ(pictures[0].record.u32Incomplete, 0U);
    EXPECT_EQ(pictures[1].record.u32Incomplete, 1U);
    // Seven of eight macroblocks were sent. The missing one is at the bottom right, where luma is
    // 0 and chroma 128.
    EXPECT_EQ(std::tuple(pictures[1].Luma(31, 63), pictures[1].samples.back()), std::tuple(0, 128)) << "black";
}

} // namespace
} // namespace zt::test
