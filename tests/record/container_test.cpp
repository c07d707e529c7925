// What the AVI and the ASF sink both promise, shown by reading their files back.

#include "record/sinks.h"
#include "support/allocation_probe.h"
#include "support/memory_files.h"

namespace zt::test
{
namespace
{

// Every test below runs once for each sink type. The base class depends on the template parameter,
// so the tests must reach m_files through this->.
template <typename Sink>
class Container : public testing::Test
{
protected:
    CMemoryFiles m_files;
};

using Sinks = testing::Types<CAviRecordSink, CAsfRecordSink>;
TYPED_TEST_SUITE(Container, Sinks, );

TYPED_TEST(Container, ClipsReadBackWithTheirFormat)
{
    for (const auto& [name, type] : {std::pair{"clip.h264", VIDEO_TYPE_H264}, {"clip.mjpeg", VIDEO_TYPE_MJPEG}})
    {
        const CodedFrames frames = LoadClip(name);
        const auto sink = BeginRecording<TypeParam>(this->m_files, name, {type, 288, 352, 300'000, 25}, &kALawAudio);
        ASSERT_EQ(WriteFrames(*sink, frames), 75u);
        EXPECT_EQ(sink->End(), 0u);

        CPlayback file(name, this->m_files);
        EXPECT_EQ(file.video.u32VideoType, type);
        EXPECT_EQ(file.video.u32Width, 352u);
        EXPECT_EQ(file.video.u32Height, 288u);
        EXPECT_EQ(file.video.u32FrameRate, 25u);
        EXPECT_EQ(file.attr.u64Seconds, 3u);
        ASSERT_TRUE(file.Holds(frames));
        // The last of 75 frames has index 74, so at 40 ms a frame its time is 2960 ms.
        EXPECT_EQ(file.timesMs.back(), 74 * 40);

        CPlayback sought(name, this->m_files);
        // 2000 ms at 40 ms a frame is frame 50, which leaves 25 frames to read.
        EXPECT_EQ(sought.reader.SeekTime(0, 2000), 0u);
        EXPECT_TRUE(sought.Holds(std::span(frames).subspan(50)));
    }
}

TYPED_TEST(Container, FramesOfEverySizeSurvive)
{
    // More tiny frames than a packet counts and an index block holds; then all sizes around a packet and a buffer.
    std::vector<uint32_t> sizes(4200, 1);
    // Step 0 adds sizes 4030 and 1, step 79 adds 4109 and 2. The small frames of 1 to 3 bytes
    // shift where the next large one starts.
    for (uint32_t step = 0; step < 80; ++step)
        sizes.insert(sizes.end(), {4030 + step, 1 + step % 3});
    for (uint32_t size = 65525; size <= 65530; ++size)
        sizes.push_back(size);
    sizes.insert(sizes.end(), {300'001, 2});

    const CodedFrames frames = RandomFrames(sizes);
    const auto sink = BeginRecording<TypeParam>(this->m_files, "file");
    ASSERT_EQ(WriteFrames(*sink, frames), frames.size());
    EXPECT_EQ(sink->End(), 0u);
    EXPECT_TRUE(CPlayback("file", this->m_files).Holds(frames));

    CPlayback sought("file", this->m_files);
    // Frame 4300 is the large one of step 50, 4080 bytes long. The seek must land on it, not on a
    // neighbour.
    EXPECT_EQ(sought.reader.SeekTime(0, 4300 * kFramePeriodMs), 0u);
    EXPECT_TRUE(sought.Holds(std::span(frames).subspan(4300)));
}

TYPED_TEST(Container, UnfinishedFileHoldsEveryFrameSoFar)
{
    const CodedFrames frames = LoadClip("clip.h264");
    const auto sink = BeginRecording<TypeParam>(this->m_files, "file");
    for (size_t count = 1; count <= 30; ++count)
    {
        // A new reader opens the file after each write, with End() not yet called, so the file
        // must be playable at every count.
        ASSERT_EQ(WriteFrame(*sink, frames[count - 1], count * kFramePeriodMs), 0u);
        CPlayback file("file", this->m_files);
        EXPECT_EQ(file.video.u32VideoType, VIDEO_TYPE_H264);
        ASSERT_TRUE(file.Holds(std::span(frames).first(count)));
    }
}

TYPED_TEST(Container, FullDiskKeepsEveryAcceptedFrameAndNothingElse)
{
    const CodedFrames frames = RandomFrames({900, 31, 5000, 7, 2200, 140'001, 50, 9000, 3000});
    size_t failedFinishes = 0;
    // The frames add up to 160,189 bytes, so no limit below 160,000 can hold them all. Steps of 97
    // bytes pass slowly over the first five frames, 8138 bytes in total; most of the range above
    // 14,000 lies inside the frame of 140,001 bytes, where coarse steps do.
    for (uint64_t limit = 5500; limit < 160'000; limit += limit < 14'000 ? 97 : 5003)
    {
        SCOPED_TRACE(limit);
        // Needed on each pass, since the previous one left the limit lifted.
        this->m_files.sizeLimit = limit;
        const auto sink = BeginRecording<TypeParam>(this->m_files, "file");
        const auto taken = std::span(frames).first(WriteFrames(*sink, frames));
        ASSERT_LT(taken.size(), frames.size());
        const uint32_t result = sink->End();
        failedFinishes += result != 0;
        ASSERT_TRUE(CPlayback("file", this->m_files).Holds(taken));

        // The file is the one that a roomy disk would hold, less the index if the finish failed.
        this->m_files.sizeLimit = UINT64_MAX;
        const auto roomy = BeginRecording<TypeParam>(this->m_files, "roomy");
        WriteFrames(*roomy, taken);
        // Read before End() adds the index: the size that a file keeps when its finish fails.
        const size_t unfinishedSize = this->m_files.contents["roomy"].size();
        roomy->End();
        EXPECT_EQ(this->m_files.contents["file"].size(),
                  result == 0 ? this->m_files.contents["roomy"].size() : unfinishedSize);
    }
    // Without a failed finish at some limit, the unfinished size would never have been compared.
    EXPECT_GT(failedFinishes, 0u);
}

TYPED_TEST(Container, WritingGoesOnAfterARefusedFrame)
{
    CodedFrames frames = RandomFrames({100, 200'000, 300});
    const auto sink = BeginRecording<TypeParam>(this->m_files, "file");
    // Frames of 100 and 300 bytes fit under this limit, one of 200,000 cannot. The refused frame
    // must leave nothing that spoils the third.
    this->m_files.sizeLimit = 150'000;
    EXPECT_EQ(WriteFrame(*sink, frames[0], 0), 0u);
    EXPECT_NE(WriteFrame(*sink, frames[1], 40), 0u);
    EXPECT_EQ(WriteFrame(*sink, frames[2], 80), 0u);
    EXPECT_EQ(sink->End(), 0u);

    frames.erase(frames.begin() + 1);
    EXPECT_TRUE(CPlayback("file", this->m_files).Holds(frames));
}

TYPED_TEST(Container, BeginFailsWithoutAHeaderOnTheDisk)
{
    TypeParam sink(this->m_files);
    uint32_t stream = 0;
    sink.Open("file");
    sink.SetVideoFormat(&kCifVideo, &stream);
    // Limited only after Open(), so that Begin() is what runs out of room.
    this->m_files.sizeLimit = 100;
    EXPECT_NE(sink.Begin(), 0u);
    EXPECT_NE(WriteFrames(sink, RandomFrames({10})), 1u);
}

TYPED_TEST(Container, FramesAllocateNothingButIndex)
{
    const CodedFrames frames = RandomFrames(std::vector<uint32_t>(1000, 300));
    const auto sink = BeginRecording<TypeParam>(this->m_files, "file");
    // 1 MiB exceeds the 300,000 bytes of payload, so growth of the memory file stays out of the
    // count that starts below.
    this->m_files.contents["file"].reserve(1 << 20);

    const CAllocationProbe probe;
    ASSERT_EQ(WriteFrames(*sink, frames), frames.size());
    EXPECT_LE(probe.Count(), frames.size() / 100);
}

} // namespace
} // namespace zt::test
