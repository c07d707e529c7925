/*
 * Feeds the reader chunks laid out by CChunkWriter, either behind a recording header or without
 * one, as a raw stream. A recording is described by its header and chunks and has picture times; a
 * raw stream has times of zero and leaves the caller's video description as it was. Both report
 * the file's length in bytes in u64Seconds and are sought by byte position, not by time. Some
 * tests let File() grow under the open reader, which has to carry on from where the data used to
 * end.
 */
#include "base/container_info.h"
#include "input/input_fixture.h"
#include "support/chunk_writer.h"

namespace zt::test
{
namespace
{

using RawStream = CFileFixture;
using Recording = CFileFixture;

Frame RawFrame(const Bytes& bytes, uint32_t kind = STREAM_KIND_VIDEO)
{
    return {kind, 0, bytes};
}

/// Appends 40 pictures of 1024 bytes in all, every tenth a key frame, and gives their offsets.
std::vector<uint64_t> AddPictures(CChunkWriter& writer)
{
    std::vector<uint64_t> offsets;
    for (uint32_t picture = 0; picture < 40; ++picture)
        offsets.push_back(writer.Video(Filler(1000, picture), picture % 10 == 0, 5'000'000 + picture * 40'000));
    return offsets;
}

TEST_F(RawStream, FindsItsChunksAmongOtherBytes)
{
    CChunkWriter writer;
    writer.bytes = Filler(5);
    writer.Video(Filler(1001, 1), true, 77, 13);
    writer.Audio(Filler(160, 2), '6');
    writer.Audio(Filler(160, 3), '8');
    // The tag begins like that of a picture but does not match in full, so the search has to go on
    // through the 300,001 bytes behind it.
    writer.bytes = Join({writer.bytes, Text("00dcH265"), Filler(300'001)});
    writer.Video(Filler(589'792, 4), false);
    writer.Video(Filler(3, 5), false);

    video = {VIDEO_TYPE_H264, 1, 2, 3, 4};
    ASSERT_EQ(Open(writer.bytes), 0u);
    EXPECT_STREQ(attr.s8Name, "Raw video data");
    EXPECT_EQ(attr.u64Seconds, writer.bytes.size());
    EXPECT_EQ(Words(video), (std::vector<uint32_t>{VIDEO_TYPE_H264, 1, 2, 3, 4}));
    EXPECT_FALSE(reader.HasAudioStream());
    EXPECT_EQ(Read(), (Frames{RawFrame(Filler(1001, 1)), RawFrame(Filler(160, 2), STREAM_KIND_OTHER),
                              RawFrame(Filler(589'792, 4)), RawFrame(Filler(3, 5))}));
    EXPECT_EQ(ending, ERR_END_OF_FILE);

    // The size passed by the caller wins over the real one: 5 is the low half and 1 the high half
    // of 0x1'0000'0005.
    ASSERT_EQ(Open(writer.bytes, {5, 1, 1}), 0u);
    EXPECT_EQ(attr.u64Seconds, 0x1'0000'0005u);
}

TEST_F(Recording, IsDescribedByItsHeaderAndItsFirstChunks)
{
    CChunkWriter writer(RecordingHeader{});
    // The frame rate shares its byte with three higher bits. They are set here, so 12 comes back
    // only if they are masked off.
    Patch(writer.bytes, 96 + 2 * 40 + 5, {0xE0 | 12, 1});
    writer.bytes.resize(4096);
    writer.Video(Filler(70'000, 1), true, 5'000'000, 8);
    writer.Video(Filler(9, 2), false, 5'040'000);
    writer.channel = '6';
    writer.Audio(Filler(161, 3), '2');

    // Open fills in the rest of the audio description but must leave this field alone, so the 7 is
    // expected again below.
    audio.u32Reserved2 = 7;
    ASSERT_EQ(Open(writer.bytes), 0u);
    EXPECT_STREQ(attr.s8Name, "KQ264");
    EXPECT_STREQ(attr.s8Path, "clip");
    EXPECT_EQ(attr.u64Seconds, writer.bytes.size());
    EXPECT_EQ(attr.u32StreamCount, 2u);
    EXPECT_EQ(Words(video), (std::vector<uint32_t>{VIDEO_TYPE_H264, 288, 720, 0, 12}));
    EXPECT_EQ(Words(audio), (std::vector<uint32_t>{AUDIO_TYPE_G726, 8000, 8, 64000, 0, 1, 0, 0, 7}));
    EXPECT_TRUE(reader.HasAudioStream());
    // Times count from the first picture: 5,040,000 less 5,000,000 microseconds gives 400,000
    // units of 100 ns. The second picture was written as no key frame, yet a recording's frames
    // are all marked as key frames.
    EXPECT_EQ(Read(), (Frames{{STREAM_KIND_VIDEO, 0, Filler(70'000, 1), 1},
                              {STREAM_KIND_VIDEO, 400'000, Filler(9, 2), 1},
                              {STREAM_KIND_AUDIO, 0, Filler(161, 3), 1}}));

    // One changed bit in the header is enough for the file to be read as a raw stream.
    writer.bytes[91] ^= 1;
    ASSERT_EQ(Open(writer.bytes), 0u);
    EXPECT_STREQ(attr.s8Name, "Raw video data");
}

TEST_F(Recording, WithoutAudioHasAnAudioTypeButNoStream)
{
    CChunkWriter writer(RecordingHeader{.sizeCode = 9});
    writer.channel = '\xFF';
    writer.Video(Filler(9), true);
    ASSERT_EQ(Open(writer.bytes), 0u);
    EXPECT_EQ(audio.u32AudioType, AUDIO_TYPE_G711U);
    EXPECT_EQ(attr.u32AudioStream, kNoStream);
    EXPECT_FALSE(reader.HasAudioStream());
    EXPECT_EQ(video.u32Width, 0u);
}

TEST_F(Recording, WithoutVideoHasNoPictureAndCannotBeSought)
{
    CChunkWriter writer(RecordingHeader{});
    writer.Audio(Filler(160), '4');
    ASSERT_EQ(Open(writer.bytes), 0u);
    EXPECT_EQ(Words(video), (std::vector<uint32_t>{VIDEO_TYPE_NONE, 0, 0, 0, 0}));
    EXPECT_EQ(std::tuple(attr.u32StreamCount, attr.u32VideoStream, attr.u32Seekable), std::tuple(1u, kNoStream, 0u));
    uint64_t position = 0;
    EXPECT_EQ(reader.SeekPosition(&position), ERR_NOT_SEEKABLE);
}

// The recorder was still writing when the file was opened, and its sound began only later.
TEST_F(Recording, SoundThatBeginsAfterTheOpenIsAudio)
{
    const struct
    {
        uint32_t sampleRate;
        uint32_t audioType;
    } cases[] = {{8000, AUDIO_TYPE_G726}, {22'050, AUDIO_TYPE_NONE}};
    for (const auto& [sampleRate, audioType] : cases)
    {
        SCOPED_TRACE(sampleRate);
        CChunkWriter writer(RecordingHeader{.sampleRate = sampleRate});
        writer.Video(Filler(9, 1), true, 5'000'000);
        audio.u32Reserved2 = 7;
        ASSERT_EQ(Open(writer.bytes), 0u);
        EXPECT_EQ(Read().size(), 1u);
        EXPECT_EQ(ending, ERR_END_OF_FILE);

        writer.Audio(Filler(161, 2), '2');
        writer.Video(Filler(9, 3), false, 5'040'000);
        writer.Audio(Filler(160, 4), '2');
        // The open reader has already met the end of the file. It now has to go on behind the
        // first picture and describe the sound when it arrives, even at 22,050 Hz, where the
        // frames count as audio although no audio type fits.
        File() = writer.bytes;
        EXPECT_EQ(Read(), (Frames{{STREAM_KIND_AUDIO, 0, Filler(161, 2), 1},
                                  {STREAM_KIND_VIDEO, 400'000, Filler(9, 3), 1},
                                  {STREAM_KIND_AUDIO, 0, Filler(160, 4), 1}}));
        EXPECT_EQ(attr.u32StreamCount, 2u);
        EXPECT_EQ(Words(audio), (std::vector<uint32_t>{audioType, sampleRate, 8, sampleRate * 8, 0, 1, 0, 0, 7}));
        EXPECT_EQ(reader.HasAudioStream(), audioType != AUDIO_TYPE_NONE);
    }
}

TEST_F(Recording, EndsAtDamageAndResumesAfterASeek)
{
    CChunkWriter writer(RecordingHeader{});
    const std::vector<uint64_t> offsets = AddPictures(writer);
    // This spoils the tag of the fifth picture. Reading stops there, but a seek searches on for a
    // key frame and finds picture 10, at 10 * 40 ms.
    writer.bytes[size_t(offsets[4]) + 2] = 'x';
    ASSERT_EQ(Open(writer.bytes), 0u);
    EXPECT_EQ(Read().size(), 4u);
    EXPECT_EQ(ending, ERR_END_OF_FILE);

    uint64_t position = offsets[4];
    ASSERT_EQ(reader.SeekPosition(&position), 0u);
    EXPECT_EQ(Read(1).at(0).time, 10 * 400'000);
}

/// Runs for a raw stream and for a recording.
class ChunkFile : public CFileFixture, public ::testing::WithParamInterface<bool>
{
protected:
    const bool recording = GetParam();
    // Members are initialized in the order of their declaration, so recording has to stay above
    // writer, which depends on it.
    CChunkWriter writer = recording ? CChunkWriter(RecordingHeader{}) : CChunkWriter();
};

TEST_P(ChunkFile, SeeksToTheNextKeyFrameFromALittleBeforeThePosition)
{
    const std::vector<uint64_t> offsets = AddPictures(writer);
    // The search starts this many bytes before the position, so a key frame that far back still
    // counts. With 50, offsets[20] + 50 finds picture 20, and one byte more moves on to 30. The
    // position 30 is smaller than either lead, so the subtraction must stop at the start of the
    // file and not wrap around.
    const uint64_t lead = recording ? 563 : 50;
    ASSERT_EQ(Open(writer.bytes), 0u);
    for (const auto& [target, picture] : {std::pair{offsets[20] + lead, 20u},
                                          {offsets[20] + lead + 1, 30u},
                                          {offsets[3], 10u},
                                          {uint64_t{0}, 0u},
                                          {uint64_t{30}, 0u}})
    {
        uint64_t position = target;
        ASSERT_EQ(reader.SeekPosition(&position), 0u) << target;
        EXPECT_EQ(position, offsets[picture]);
        EXPECT_EQ(Read(1).at(0).bytes, Filler(1000, picture));
    }

    // The last key frame is picture 30, so nothing follows offsets[32]. The reader stays behind
    // picture 0, which the loop above read last, and 39 pictures remain.
    for (uint64_t position : {offsets[32], UINT64_MAX})
        EXPECT_EQ(reader.SeekPosition(&position), ERR_UNSPECIFIED);
    EXPECT_EQ(reader.SeekTime(1, 0), ERR_UNSPECIFIED);
    EXPECT_EQ(Read().size(), 39u) << "a failed seek moves nothing";
    ASSERT_EQ(reader.Rewind(), 0u);
    EXPECT_EQ(Read().size(), 40u);
}

TEST_P(ChunkFile, GrowingByteByByteLosesAndRepeatsNoFrame)
{
    const size_t firstTagEnd = writer.Video(Filler(21, 1), true, 1000, 8) + 8;
    writer.Video(Filler(32, 2), false, 2000);
    writer.Audio(Filler(3, 3));
    writer.Video(Filler(1, 4), false, 3000);
    ASSERT_EQ(Open(writer.bytes), 0u);
    const Frames whole = OfKind(Read(), STREAM_KIND_VIDEO);
    ASSERT_EQ(whole.size(), 3u);

    ASSERT_EQ(Open(Head(writer.bytes, firstTagEnd)), 0u);
    Frames frames;
    while (File().size() < writer.bytes.size())
    {
        // The file's size is also the index of the next byte to add. Reading after each byte makes
        // every split of a tag, a header and a picture occur once.
        File().push_back(writer.bytes[File().size()]);
        std::ranges::move(Read(), std::back_inserter(frames));
        ASSERT_EQ(ending, ERR_END_OF_FILE);

        uint64_t size = 0;
        uint64_t position = 0;
        ASSERT_EQ(reader.GetFileSize(&size) | reader.GetPosition(&position), 0u);
        ASSERT_EQ(size, File().size());
        ASSERT_LE(position, size);
    }
    // The fourth frame is the sound, which is only counted here; the pictures are compared in
    // full.
    EXPECT_EQ(frames.size(), 4u);
    EXPECT_EQ(OfKind(frames, STREAM_KIND_VIDEO), whole);
}

TEST_P(ChunkFile, HostileLengthEndsTheData)
{
    writer.Video(Filler(8), true);
    const size_t lengthField = writer.Video(Filler(8), false) + 8;
    // The file is long enough to hold the first length tried, so that one is refused for its size
    // and not for want of data. 0xFFFF'FFE8 plus the 24 bytes that a chunk adds to its picture
    // would wrap to 0 in 32 bits.
    writer.bytes.resize(1'100'000);
    for (const uint32_t length : {recording ? 1'048'577u : 589'793u, 0x8000'0000u, 0xFFFF'FFE8u, 0xFFFF'FFFFu})
    {
        Patch(writer.bytes, lengthField, Le(length, 4));
        ASSERT_EQ(Open(writer.bytes), 0u);
        EXPECT_EQ(Read().size(), 1u) << length;
        EXPECT_EQ(ending, recording ? ERR_READ_FAILED : ERR_END_OF_FILE);
    }
}

/// A file of zeros with the given bytes at its start, and again at 5 GiB.
class CHugeFile final : public IFile, public IFileSystem
{
public:
    static constexpr uint64_t kCopyAt = uint64_t{5} << 30;

    // The bytes are held by reference, here and in the files that Open makes, so they must outlive
    // them all.
    explicit CHugeFile(const Bytes& bytes) : m_bytes(bytes) {}

    std::unique_ptr<IFile> Open(const std::string&, FileMode) override { return std::make_unique<CHugeFile>(m_bytes); }
    std::optional<uint64_t> FreeSpace(const std::string&) override { return 0; }

    std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override
    {
        size_t count = 0;
        // A read across the end gives only the bytes before it. The remainder maps kCopyAt + 3 to
        // byte 3 of the given bytes, and offsets between the two copies give zeros.
        for (; count < buffer.size() && offset < Size(); ++count, ++offset)
            buffer[count] = offset % kCopyAt < m_bytes.size() ? m_bytes[size_t(offset % kCopyAt)] : 0;
        return count;
    }

    std::optional<uint64_t> Size() override { return kCopyAt + m_bytes.size(); }
    bool WriteAt(uint64_t, std::span<const uint8_t>) override { return false; }
    bool Truncate(uint64_t) override { return false; }
    bool Close() override { return true; }

private:
    const Bytes& m_bytes;
};

TEST_P(ChunkFile, IsMeasuredAndSoughtBeyond4GiB)
{
    const std::vector<uint64_t> offsets = AddPictures(writer);
    CHugeFile huge(writer.bytes);
    CFileReader hugeReader(huge);
    hugeReader.SetOutputs(&attr, &video, &audio);
    ASSERT_EQ(hugeReader.Open("huge", {}), 0u);
    EXPECT_EQ(attr.u64Seconds, huge.Size());

    uint64_t position = CHugeFile::kCopyAt + offsets[15];
    CFrameDesc frame;
    ASSERT_EQ(hugeReader.SeekPosition(&position) | hugeReader.ReadFrame(&frame), 0u);
    EXPECT_EQ(position, CHugeFile::kCopyAt + offsets[20]);
    EXPECT_TRUE(std::ranges::equal(frame.info.Bytes(), Filler(1000, 20)));
    hugeReader.GetPosition(&position);
    // Picture 21 starts where picture 20 ends, so the position must have passed all of the frame
    // just read, without losing its upper 32 bits.
    EXPECT_GE(position, CHugeFile::kCopyAt + offsets[21]);
}

INSTANTIATE_TEST_SUITE_P(, ChunkFile, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Recording" : "Raw"; });

} // namespace
} // namespace zt::test
