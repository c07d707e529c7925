/*
 * Drives the decode stage with an H.264 clip cut into frames, with JPEG images and with fields of
 * one flat value. The fixture is itself the sink: the stage reports decoded pictures to
 * OnDecodedFrame, which counts them and may call back into the stage through onPicture, while the
 * caller receives the picture in output. The result codes tell a picture, a request for more data
 * and the end of the stream apart. Files kept in memory catch the watermark log, and allocation
 * probes make memory run out or count the allocations.
 */
#include "decode/video_decode_stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "decode/planes.h"
#include "decode/watermark_log.h"
#include "support/allocation_probe.h"
#include "support/memory_files.h"
#include "ztplayer/result.h"

namespace zt::test
{
namespace
{

constexpr uint32_t kClipWidth = 176;
constexpr uint32_t kClipHeight = 136;
constexpr size_t kClipPictureBytes = kClipWidth * kClipHeight * 3 / 2;
constexpr int64_t kTime = 0x1234'0000'5678;

/// The clip, cut before each access unit delimiter.
std::vector<Bytes> LoadClip()
{
    const Bytes stream = LoadFile(MediaPath("decode/clip.h264"));
    const uint8_t delimiter[] = {0, 0, 0, 1, 9};
    std::vector<Bytes> frames;
    // The search starts one byte further on, or it would find the delimiter at begin again. When
    // no other delimiter follows, the frame runs to the end of the stream.
    for (auto begin = stream.begin(); begin != stream.end(); begin += frames.back().size())
        frames.emplace_back(begin, std::search(begin + 1, stream.end(), delimiter, std::end(delimiter)));
    return frames;
}

Bytes ClipPicture(size_t index)
{
    // The pictures lie back to back, each 176 x 136 x 3 / 2 = 35904 bytes long.
    const Bytes all = LoadReference("clip");
    return {all.begin() + index * kClipPictureBytes, all.begin() + (index + 1) * kClipPictureBytes};
}

/// A decoded field whose planes are all one value.
struct FlatField
{
    FlatField(uint32_t width, uint32_t lines, FieldSignal signal, uint8_t value) : samples(width * lines, value)
    {
        // The three planes share one buffer, as a chroma plane needs just a quarter of it. The
        // value also serves as the time of the picture, which shows later whose description was
        // passed on.
        uint8_t* const plane = samples.data();
        desc.picture = {plane, plane, plane, width, lines, 0, width, width / 2, value};
        desc.info = {.u32KeyFlag = signal, .u32Show = 1};
    }

    Bytes samples;
    CDecFrameDesc desc;
};

class DecodeStage : public testing::Test, IDecodedFrameSink
{
protected:
    DecodeStage() { stage.SetSink(this); }

    uint32_t Open(uint32_t type, uint32_t mode = DECODE_MODE_FRAME)
    {
        const VideoInfo info{type, kClipHeight, kClipWidth, 1, 25};
        return stage.Open(&info, mode);
    }

    // Empty bytes bring no new data and ask for what the decoder still holds.
    uint32_t Decode(const Bytes& bytes, int64_t time = kTime, uint32_t flags = DECODE_FLAG_NONE)
    {
        CFrameDesc input;
        input.info = {.s64Time = time,
                      .pu8Data = const_cast<uint8_t*>(bytes.data()),
                      .u32Length = uint32_t(bytes.size()),
                      .u32Show = 1};
        return stage.Decode(&input, &output, flags);
    }

    uint32_t OnDecodedFrame(const DecPicture*, uint32_t) override
    {
        // Counts first, so onPicture already sees the number of the present picture.
        ++delivered;
        if (onPicture)
            onPicture();
        return 0;
    }

    const std::vector<Bytes> clip = LoadClip();
    // Has to be declared before the stage, which refers to it and must be destroyed first.
    CMemoryFiles files;
    CVideoDecodeStage stage{files};
    CDecFrameDesc output{100'000};
    int delivered = 0;
    std::function<void()> onPicture;
};

TEST_F(DecodeStage, WholeH264FramesComeOutAtOnceCroppedAndCopied)
{
    ASSERT_EQ(Open(VIDEO_TYPE_H264), 0u);
    for (size_t index = 0; index < clip.size(); ++index)
    {
        ASSERT_EQ(Decode(clip[index], kTime + index), 0u);
        // The picture has to point into the caller's own buffer and not at memory of the decoder.
        EXPECT_EQ(output.picture.pu8Y, output.Buffer().data());
        EXPECT_TRUE(Pack420(output.picture) == ClipPicture(index)) << index;
        EXPECT_EQ(output.info.s64Time, kTime + int64_t(index));
        EXPECT_EQ(output.info.u32Show, 1u);
    }
    // A delimiter alone carries no picture, so the sink hears nothing of it.
    EXPECT_EQ(Decode({0, 0, 0, 1, 9, 0x10}), ERR_DEC_NO_OUTPUT);
    EXPECT_EQ(delivered, 3);
}

TEST_F(DecodeStage, AnH264StreamAsksForMoreDataAndEndsOnlyAtTheFlush)
{
    ASSERT_EQ(Open(VIDEO_TYPE_H264, DECODE_MODE_STREAM), 0u);
    size_t pictures = 0;
    // Feeds the bytes once and then keeps asking without data for as long as pictures come. The
    // code that ends the loop is returned: ERR_UNSPECIFIED asks for more data, ERR_DEC_NO_OUTPUT
    // marks the end.
    const auto drain = [&](const Bytes& bytes, uint32_t flags) {
        uint32_t result = Decode(bytes, kTime, flags);
        for (; result == 0; result = Decode({}, kTime, flags))
            EXPECT_TRUE(Pack420(output.picture) == ClipPicture(pictures++));
        return result;
    };
    for (const Bytes& frame : clip)
        EXPECT_EQ(drain(frame, DECODE_FLAG_NONE), ERR_UNSPECIFIED);
    EXPECT_EQ(drain({}, DECODE_FLAG_FLUSH), ERR_DEC_NO_OUTPUT);
    EXPECT_EQ(pictures, 3u);

    // Flush drops a held picture unseen.
    EXPECT_EQ(Decode(clip[0]), ERR_UNSPECIFIED);
    EXPECT_EQ(stage.Flush(), 0u);
    EXPECT_EQ(Decode({}, kTime, DECODE_FLAG_FLUSH), ERR_DEC_NO_OUTPUT);
    EXPECT_EQ(delivered, 3);
}

TEST_F(DecodeStage, EveryJpegSamplingBecomes420)
{
    ASSERT_EQ(Open(VIDEO_TYPE_MJPEG), 0u);
    const Bytes subsampledByEncoder = LoadReference("420-fine");
    for (const std::string name : {"420", "422", "440", "444"})
    {
        ASSERT_EQ(Decode(LoadImage(name + "-fine")), 0u);
        // For the other samplings the stage reduces the chroma itself, while the reference was
        // reduced before encoding, hence the wider tolerance of 3.
        EXPECT_LE(LargestDifference(Pack420(output.picture), subsampledByEncoder), 3) << name;
        EXPECT_EQ(output.info.s64Time, kTime);
    }

    // The reference holds luma alone, so the chroma the stage has to add is filled in here as
    // 0x80.
    Bytes grey = LoadReference("gray-fine");
    grey.resize(subsampledByEncoder.size(), 0x80);
    ASSERT_EQ(Decode(LoadImage("gray-fine")), 0u);
    EXPECT_LE(LargestDifference(Pack420(output.picture), grey), 1);

    EXPECT_EQ(Decode(LoadImage("progressive")), ERR_UNSPECIFIED);
    // With the flush flag even a good image gives nothing, and the count below stays at the five
    // pictures before it.
    EXPECT_EQ(Decode(LoadImage("420-fine"), kTime, DECODE_FLAG_FLUSH), ERR_DEC_NO_OUTPUT);
    EXPECT_EQ(delivered, 5);
}

TEST_F(DecodeStage, APictureThatDoesNotFitIsDeliveredButNotCopied)
{
    ASSERT_EQ(Open(VIDEO_TYPE_MJPEG), 0u);
    Bytes image = LoadImage("420-fine");
    CFrameDesc input;
    input.info = {.pu8Data = image.data(), .u32Length = uint32_t(image.size())};

    // The copy uses strides of 80 and 40 for widths of 75 and 38, which makes 4240 + 2160 = 6400
    // bytes. One byte less and nothing is copied, though the sink still gets the picture.
    constexpr uint32_t kNeeded = 80 * 53 + 2 * 40 * 27;
    CDecFrameDesc tooSmall(kNeeded - 1), exact(kNeeded);
    EXPECT_EQ(stage.Decode(&input, &tooSmall, DECODE_FLAG_NONE), ERR_UNSPECIFIED);
    EXPECT_EQ(tooSmall.picture.pu8Y, nullptr);
    EXPECT_EQ(stage.Decode(&input, &exact, DECODE_FLAG_NONE), 0u);
    EXPECT_EQ(delivered, 2);
}

TEST_F(DecodeStage, Mpeg4ShowsNothingAndItsDrainEnds)
{
    ASSERT_EQ(Open(VIDEO_TYPE_MPEG4), 0u);
    // Set beforehand, so the check below proves that the decode clears it.
    output.info.u32Show = 1;
    EXPECT_EQ(Decode({1, 2, 3}), 0u);
    EXPECT_EQ(output.info.u32Show, 0u);
    EXPECT_EQ(Decode({}), ERR_DEC_NO_OUTPUT);
    EXPECT_EQ(delivered, 0);
}

TEST_F(DecodeStage, AFailedOpenLeavesNothingThatDecodes)
{
    ASSERT_EQ(Open(VIDEO_TYPE_H264), 0u);
    // A null description is refused before the open decoder is touched, so decoding goes on. The
    // failures further down do cost the old decoder.
    EXPECT_EQ(stage.Open(nullptr, DECODE_MODE_FRAME), ERR_NULL_POINTER);
    EXPECT_EQ(Decode(clip[0]), 0u);

    EXPECT_EQ(Open(VIDEO_TYPE_NONE), ERR_NULL_POINTER);
    EXPECT_EQ(Decode(clip[0]), ERR_NULL_POINTER);

    // The other tests use a key of 8 characters; with 7 and the check switched on, Open fails.
    stage.SetWatermarkKey(1, "7 chars");
    EXPECT_EQ(Open(VIDEO_TYPE_H264), ERR_NULL_POINTER);
    EXPECT_EQ(Decode(clip[0]), ERR_NULL_POINTER);
    EXPECT_EQ(stage.Flush(), ERR_NULL_POINTER);
}

TEST_F(DecodeStage, OpenSurvivesEveryFailedAllocationAndH264DecodingMakesNone)
{
    // H.264 comes second, so that its decoder is the one left open for the allocation count below.
    for (const uint32_t type : {VIDEO_TYPE_MJPEG, VIDEO_TYPE_H264})
    {
        for (size_t allowed = 0;; ++allowed)
        {
            CAllocationProbe probe;
            probe.FailAfter(allowed);
            if (Open(type) == 0)
                break;
            // The failed Open must not leave the decoder of an earlier round or type behind.
            ASSERT_EQ(Decode(clip[0]), ERR_NULL_POINTER);
        }
    }
    const CAllocationProbe probe;
    for (const Bytes& frame : clip)
        EXPECT_EQ(Decode(frame), 0u);
    EXPECT_EQ(probe.Count(), 0u);
}

TEST_F(DecodeStage, JpegBuffersGrowOnlyForALargerPictureAndAShortageCostsOnlyThatPicture)
{
    const Bytes small = LoadImage("420-restarts"), large = LoadImage("444-fine");
    ASSERT_EQ(Open(VIDEO_TYPE_MJPEG), 0u);
    ASSERT_EQ(Decode(large), 0u);
    const Bytes expected = Pack420(output.picture);

    // Each round starts with a new decoder and two small frames, so the large one has to enlarge
    // the buffers. One more allocation is allowed per round until that works.
    size_t allowed = 0;
    for (uint32_t result = ERR_UNSPECIFIED; result == ERR_UNSPECIFIED; ++allowed)
    {
        ASSERT_EQ(Open(VIDEO_TYPE_MJPEG), 0u);
        ASSERT_EQ(Decode(small), 0u);
        ASSERT_EQ(Decode(small), 0u);
        {
            CAllocationProbe probe;
            probe.FailAfter(allowed);
            result = Decode(large);
        }
        // With memory available again the same decoder must manage the large picture without being
        // reopened.
        ASSERT_EQ(Decode(large), 0u);
        EXPECT_EQ(Pack420(output.picture), expected);
    }
    // The counter is raised once more after the round that succeeds, so a value above 3 means at
    // least three failed rounds.
    EXPECT_GT(allowed, 3u);

    const CAllocationProbe probe;
    for (const Bytes* frame : {&small, &large, &large, &small})
        EXPECT_EQ(Decode(*frame), 0u);
    EXPECT_EQ(probe.Count(), 0u);
}

TEST_F(DecodeStage, TwoFieldsMakeOneFrame)
{
    const FlatField first(128, 6, FIELD_SIGNAL_FIRST, 10), second(128, 6, FIELD_SIGNAL_SECOND, 20);
    CDecFrameDesc withoutBuffer;
    for (CDecFrameDesc* frame : {&output, &withoutBuffer})
    {
        frame->info.u32Show = 1; // Left over from before a seek.
        ASSERT_EQ(stage.PostProcess(&first.desc, frame), 0u);
        EXPECT_EQ(frame->info.u32Show, 0u);

        ASSERT_EQ(stage.PostProcess(&second.desc, frame), 0u);
        EXPECT_EQ(frame->info.u32Show, 1u);
        EXPECT_EQ(frame->picture.u32TimeLow, 20u);
        // The 12 rows are built from the first field, hence 10 throughout, while the time above
        // comes from the second.
        EXPECT_EQ(Pack420(frame->picture), Bytes(128 * 12 * 3 / 2, 10));
    }
}

TEST_F(DecodeStage, AFieldThatCannotBeMergedIsPassedOnAsItIs)
{
    CDecFrameDesc withoutBuffer;
    for (const FieldSignal signal : {FIELD_SIGNAL_FIRST, FIELD_SIGNAL_SECOND})
    {
        // 736 columns are more than the 720 the deinterlacer accepts. The field keeps its own 6
        // lines, and even a first field is shown at once.
        const FlatField tooWide(736, 6, signal, 10 * signal);
        for (CDecFrameDesc* frame : {&output, &withoutBuffer})
        {
            ASSERT_EQ(stage.DeinterlacePicture(&tooWide.desc, frame), 0u);
            EXPECT_EQ(Pack420(frame->picture), Bytes(736 * 6 * 3 / 2, 10 * signal));
            EXPECT_EQ(frame->info.u32Show, 1u);
        }
    }
}

TEST_F(DecodeStage, AQueuedPictureOwnsItsAttachedData)
{
    for (const FieldSignal signal : {FIELD_SIGNAL_FRAME, FIELD_SIGNAL_SECOND})
    {
        FlatField decoded(128, 6, signal, 10);
        Bytes data = {'a', 'b', 'c', 'd'};
        decoded.desc.picture.pu8Data = data.data();
        // The shorter text comes second on purpose: it reads as "a" only if a terminator is
        // written at the new length, as the buffer may still hold "abc".
        for (const std::string expected : {"abc", "a"})
        {
            decoded.desc.picture.u32DataLen = expected.size();
            data[0] = 'a';
            ASSERT_EQ(stage.PostProcess(&decoded.desc, &output), 0u);
            // Changing the source afterwards shows whether the picture holds a copy or still
            // points at it.
            data[0] = 'x';
            EXPECT_EQ(reinterpret_cast<const char*>(output.picture.pu8Data), expected);
        }
    }
}

TEST_F(DecodeStage, EnhancementBelongsToTheOpenDecoderAndMayBeSetFromTheSink)
{
    uint32_t enable = 9, level = 9;
    // This setting comes before Open and is lost: the new decoder starts disabled, at level 40.
    stage.SetEnhance(1, 70);
    ASSERT_EQ(Open(VIDEO_TYPE_H264), 0u);
    stage.GetEnhance(&enable, &level);
    EXPECT_EQ(std::pair(enable, level), std::pair(0u, 40u));

    // A change made while a picture is being delivered counts from the next one. The first
    // delivery switches enhancement on and the second switches it off, so just the picture at
    // index 1 differs.
    onPicture = [&] { stage.SetEnhance(delivered == 1, 70); };
    for (size_t index = 0; index < clip.size(); ++index)
    {
        ASSERT_EQ(Decode(clip[index]), 0u);
        EXPECT_EQ(Pack420(output.picture) != ClipPicture(index), index == 1);
    }
}

// The thread sanitizer is the judge.
TEST_F(DecodeStage, SettingsMayChangeWhileAnotherThreadOpensDecodesAndCloses)
{
    // The destructor of the thread requests the stop and joins, while the stage still exists. The
    // key has its full 8 characters in each round, so it cannot make Open fail.
    const std::jthread caller([&](const std::stop_token& stop) {
        for (uint32_t on = 0, enable = 0, level = 0; !stop.stop_requested(); on ^= 1)
        {
            stage.SetEnhance(on, 50);
            stage.GetEnhance(&enable, &level);
            stage.SetWatermarkKey(on, "12345678");
            stage.SetWatermarkLog(on, "a path that is too long to live inside its string");
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 10; ++round)
    {
        ASSERT_EQ(Open(VIDEO_TYPE_H264), 0u);
        EXPECT_EQ(Decode(clip[0]), 0u);
        stage.Close();
    }
}

TEST_F(DecodeStage, TheWatermarkLogNeedsBothSwitchesAndHoldsEachPicturesResult)
{
    // The last pair shows that a log value of 2 does not count as on. It also leaves the check
    // enabled for the rest of the test.
    for (const auto& [check, log] : {std::pair(1, 0), std::pair(0, 1), std::pair(1, 2)})
    {
        stage.SetWatermarkKey(check, "12345678");
        stage.SetWatermarkLog(log, "log");
        ASSERT_EQ(Open(VIDEO_TYPE_H264), 0u);
        EXPECT_TRUE(files.contents.empty());
    }

    // Opening the log has to discard these old bytes.
    files.contents["log"] = {'o', 'l', 'd'};
    stage.SetWatermarkLog(1, "log");
    ASSERT_EQ(Open(VIDEO_TYPE_H264), 0u);
    std::string expected;
    for (size_t index = 0; index < clip.size(); ++index)
    {
        ASSERT_EQ(Decode(clip[index]), 0u);
        ASSERT_EQ(output.picture.u32DataLen, 16u);
        const std::string result(output.picture.pu8Data, output.picture.pu8Data + 16);
        // The number is padded to eight places and rises by two per picture: 0, 2, 4.
        expected += "       " + std::to_string(2 * index) + ":" + result + "\r\r\n";
    }
    EXPECT_EQ(files.contents["log"], Bytes(expected.begin(), expected.end()));

    // A log that cannot be opened must stop neither Open nor the decoding.
    files.failOpen = true;
    ASSERT_EQ(Open(VIDEO_TYPE_H264), 0u);
    EXPECT_EQ(Decode(clip[0]), 0u);
}

TEST(WatermarkLog, StoresTheSameBytesOnEverySystem)
{
    CMemoryFiles files;
    CWatermarkLog log;
    log.Open(files, "log");
    // The newline inside the data gains a carriage return. The same happens to the line ending
    // "\r\n", which is therefore stored as "\r\r\n".
    const uint8_t bytes[] = {'a', '\n', 0, '\r'};
    const DecPictureData result{.u32Len = sizeof bytes, .pu8Data = bytes};
    log.Write({.s32Poc = -12, .pstData = &result});
    log.Write({.s32Poc = 5});
    log.Write({.s32Poc = INT32_MIN, .pstData = &result});

    using namespace std::string_literals;
    // -12 is padded to eight places, while INT32_MIN needs eleven and is not cut. A picture
    // without data gives NULL and no number. The s suffix keeps the text whole beyond its zero
    // bytes.
    const std::string expected = "     -12:a\r\n\0\r\r\r\nNULL\r\r\n-2147483648:a\r\n\0\r\r\r\n"s;
    // The log is still open at this point, so the lines must have reached the file as they were
    // written.
    EXPECT_EQ(files.contents["log"], Bytes(expected.begin(), expected.end()));
}

} // namespace
} // namespace zt::test
