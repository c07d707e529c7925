/*
 * Records through CAviRecordSink into files held in memory and checks the result at fixed byte
 * offsets as well as by playback. WordsAt and IndexedKeys pick the raw fields out of a finished
 * file, whose movi list starts at byte 500 whatever the streams are, with the index right behind
 * it. Some tests cover how H.264 units are joined into chunks and that the sink writes the same
 * bytes as the AVIW functions. Others cover what happens when space runs out, on the disk or below
 * the 4 GiB limit.
 */
#include <ranges>

#include "base/bytes.h"
#include "record/sinks.h"
#include "support/hollow_files.h"

namespace zt::test
{
namespace
{

using Words = std::vector<uint32_t>;

Words WordsAt(const Bytes& file, size_t offset, size_t count)
{
    Words words(count);
    // Words are read low byte first and need not be aligned; the offset must not lie beyond the
    // end of the file.
    CByteReader reader(std::span{file}.subspan(offset));
    std::ranges::generate(words, [&] { return reader.U32(); });
    return words;
}

/// Whether each entry of the index of a closed file marks a key frame.
std::vector<bool> IndexedKeys(const Bytes& file)
{
    constexpr size_t kMoviListSizeAt = 504;
    constexpr size_t kEntryBytes = 16;
    // The list's size counts from just behind the size field. With 42 bytes in the list the index
    // starts at 504 + 4 + 42 = 550.
    const size_t index = kMoviListSizeAt + 4 + WordsAt(file, kMoviListSizeAt, 1)[0];
    std::vector<bool> keys(WordsAt(file, index + 4, 1)[0] / kEntryBytes);
    // The flags are the second word of an entry, behind the chunk's name; 0x10 marks a key frame.
    for (size_t entry = 0; entry < keys.size(); ++entry)
        keys[entry] = WordsAt(file, index + 8 + entry * kEntryBytes + 4, 1)[0] == 0x10;
    return keys;
}

TEST(AviSink, RecordingWithoutFramesIsAnEmptyFile)
{
    CMemoryFiles files;
    EXPECT_EQ(BeginRecording<CAviRecordSink>(files, "a.avi")->End(), 0u);

    const Bytes& file = files.contents["a.avi"];
    ASSERT_EQ(file.size(), 520u);
    EXPECT_EQ(WordsAt(file, 4, 1), Words{512});
    // The number of streams.
    EXPECT_EQ(WordsAt(file, 56, 1), Words{0});
    // The filler reaches exactly to the movi list: 88 + 8 + 404 = 500.
    EXPECT_EQ(WordsAt(file, 88, 2), (Words{FourCc("JUNK"), 404}));
    EXPECT_EQ(WordsAt(file, 500, 5), (Words{FourCc("LIST"), 4, FourCc("movi"), FourCc("idx1"), 0}));
}

TEST(AviSink, ClosedFileHasItsFixedLayout)
{
    CMemoryFiles files;
    const AudioFormat audio{AUDIO_TYPE_G726, 8000, 4, 32000, 1, 1};
    // The frame rate is 0 here, and the header below then states 25 frames a second: 40000
    // microseconds a frame and 25000 / 1000.
    const auto sink = BeginRecording<CAviRecordSink>(files, "a.avi", {VIDEO_TYPE_H264, 288, 352, 1, 0}, &audio);
    const uint8_t data[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(sink->Write(1, 0, data, 5, 1), 0u);
    EXPECT_EQ(sink->Write(3, 0, data, 5, 1), 0u) << "a stream that is not known is ignored";
    EXPECT_EQ(sink->Write(1, 0, data, 4, 0), 0u);
    EXPECT_EQ(sink->Write(2, 0, data, 4, 0), 0u);
    EXPECT_EQ(sink->End(), 0u);
    EXPECT_EQ(sink->Write(1, 0, data, 5, 1), ERR_NULL_POINTER);

    ASSERT_EQ(files.contents.size(), 1u) << "the index needs no file of its own";
    const Bytes& file = files.contents["a.avi"];
    ASSERT_EQ(file.size(), 606u);
    // clang-format off
    EXPECT_EQ(WordsAt(file, 0, 78), (Words{
        FourCc("RIFF"), 598, FourCc("AVI "), FourCc("LIST"), 480, FourCc("hdrl"),
        FourCc("avih"), 56, 40000, 0xFFFFFFFF, 0, 0x110, 2, 0, 2, 1000000, 352, 288, 0, 0, 0, 0,
        FourCc("LIST"), 116, FourCc("strl"),
        FourCc("strh"), 56, FourCc("vids"), FourCc("H264"), 0, 0, 0, 1000, 25000, 0, 2, 1000000, 0xFFFFFFFF, 0,
        0, 288 << 16 | 352,
        FourCc("strf"), 40, 40, 352, 288, 24 << 16 | 1, FourCc("H264"), 352 * 288, 0, 0, 0, 0,
        FourCc("LIST"), 94, FourCc("strl"),
        FourCc("strh"), 56, FourCc("auds"), 0, 0, 0, 0, 1, 2100, 0, 1, 1000000, 0xFFFFFFFF, 1, 0, 0,
        FourCc("strf"), 18, 1 << 16 | 0x0140, 8000, 4000, 4 << 16 | 1}));
    // Two stream headers take up more room, so the filler shrinks and the movi list stays in
    // place: 314 + 8 + 178 = 500.
    EXPECT_EQ(WordsAt(file, 314, 2), (Words{FourCc("JUNK"), 178}));
    // The 42 bytes are the list's name, 4, a chunk of 8 + 5 and its pad byte, and two chunks of 8
    // + 4. A chunk's own size leaves the pad byte out.
    EXPECT_EQ(WordsAt(file, 500, 6), (Words{FourCc("LIST"), 42, FourCc("movi"), FourCc("00dc"), 5, 0x04030201}));
    EXPECT_EQ(file[525], 0) << "the pad byte";
    // Index offsets count from the name "movi" at byte 508: 4, 18 and 30 lead to the chunk heads
    // at 512, 526 and 538.
    EXPECT_EQ(WordsAt(file, 526, 20), (Words{
        FourCc("00dc"), 4, 0x04030201, FourCc("01wb"), 4, 0x04030201,
        FourCc("idx1"), 48, FourCc("00dc"), 0x10, 4, 5, FourCc("00dc"), 0, 18, 4, FourCc("01wb"), 0x10, 30, 4}));
    // clang-format on
}

TEST(AviSink, PutsAnH264UnitWithoutASliceIntoTheChunkOfTheNextPicture)
{
    const struct
    {
        const char* name;
        std::string_view written;
        // The expected chunks in the notation of the written units; an empty string means that no
        // frame is stored.
        std::string_view chunks;
        uint32_t videoType = VIDEO_TYPE_H264;
    } cases[] = {
        {"delimiters", "D QI D P", "DQI DP"},
        {"a delimiter with SEI", "I DS P", "I DSP"},
        {"parameter sets", "I Q P", "I QP"},
        {"units that wait together", "D S Q I", "DSQI"},
        {"one that no picture follows is left out", "I P D", "I P"},
        {"bytes that are not NAL units", "I D X P", "I DX P"},
        {"a delimiter in the unit of its picture", "I DP I", "I DP I"},
        {"from the first key frame on", "D P S P D QI P", "DQI P"},
        {"without a key frame", "D P P D", ""},
        {"a long SEI", "I D L P", "I DLP"},
        {"units that would make a chunk too long", "I D H P H P", "I D H P H P"},
        {"Motion-JPEG", "D P", "D P", VIDEO_TYPE_MJPEG},
    };
    for (const auto& [name, written, chunks, videoType] : cases)
    {
        SCOPED_TRACE(name);
        CMemoryFiles files;
        Record<CAviRecordSink>(files, "a.avi", UnitsOf(written), {videoType, 288, 352, 2'000'000, 25});
        const CodedFrames expected = UnitsOf(chunks);
        EXPECT_EQ(CPlayback("a.avi", files).ReadToEnd().payloads, PayloadsOf(expected)) << name;
        std::vector<bool> keys;
        std::ranges::transform(expected, std::back_inserter(keys), &CodedFrame::isKey);
        // A joined chunk must carry its picture's key flag in the index, not that of the unit that
        // waited.
        EXPECT_EQ(IndexedKeys(files.contents["a.avi"]), keys) << name;
    }
}

TEST(AviSink, WritesAStreamWithoutDelimitersFrameForFrame)
{
    const CodedFrames frames = LoadClip("clip.h264");
    CMemoryFiles files;
    Record<CAviRecordSink>(files, "sink.avi", frames);

    const ContainerVideoInfo video = ToContainerInfo(kCifVideo);
    const ContainerAudioInfo noAudio;
    AviWriterContext* const writer = AVIW_Create("writer.avi", &video, &noAudio, files);
    for (const CodedFrame& frame : frames)
    {
        const ChunkFrame chunk{.pu8Data = frame.bytes.data(),
                               .u32Length = frame.Size(),
                               .u32Stream = kAviWriterVideoStream,
                               .u32KeyFlag = frame.isKey};
        ASSERT_EQ(AVIW_WriteFrame(writer, &chunk), 0);
    }
    ASSERT_EQ(AVIW_Close(writer), 0);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
    EXPECT_TRUE(files.contents["sink.avi"] == files.contents["writer.avi"]);
}

TEST(AviSink, FileWithoutRoomForItsIndexSaysSo)
{
    CMemoryFiles files;
    const auto sink = BeginRecording<CAviRecordSink>(files, "a.avi");
    WriteFrames(*sink, RandomFrames({10, 10}));
    // The two frames end at 512 + 2 * 18 = 548, and the index would take 8 + 2 * 16 = 40 bytes
    // more, up to 588.
    files.sizeLimit = 560;
    EXPECT_EQ(sink->End(), ERR_OPERATE_FAILED);

    const Bytes& file = files.contents["a.avi"];
    EXPECT_EQ(file.size(), 548u);
    EXPECT_EQ(WordsAt(file, 4, 1), Words{540});
    // The header must match what is there: both frames are counted, but the flags lack the 0x10
    // that a file with an index has.
    EXPECT_EQ(WordsAt(file, 44, 2), (Words{0x100, 2}));
}

TEST(AviSink, FillsTheLastByteBelow4GiBAndNoMore)
{
    CHollowFiles files;
    const auto sink = BeginRecording<CAviRecordSink>(files, "a.avi");
    CodedFrames frames = RandomFrames({1'000'000, 1'000'000});
    uint64_t count = 0;
    // The bound of 5000 ends the loop even if the sink never refuses a frame.
    while (count < 5000 && WriteFrame(*sink, frames[0], 0) == 0)
        ++count;
    EXPECT_EQ(count, 4294u);

    // Each frame costs a chunk head and an index entry; the header and the head of the index come once.
    const uint64_t room = 0xFFFFFFFE - 520 - count * 1'000'024 - 24;
    frames[1].bytes.resize(size_t(room + 1));
    // The refusal must change nothing, since the frame that is one byte shorter has to fit right
    // afterwards.
    EXPECT_EQ(WriteFrame(*sink, frames[1], 0), ERR_UNSPECIFIED);
    frames[1].bytes.pop_back();
    EXPECT_EQ(WriteFrame(*sink, frames[1], 0), 0u);
    EXPECT_EQ(sink->End(), 0u);
    EXPECT_EQ(files.SizeOf("a.avi"), 0xFFFFFFFEu);

    CPlayback file("a.avi", files);
    // Playback starts at the last of the large frames, so what remains to be read is that one and
    // the trimmed one, just the two in the list.
    ASSERT_EQ(file.reader.SeekTime(0, (count - 1) * kFramePeriodMs), 0u);
    EXPECT_TRUE(file.Holds(frames));
}

} // namespace
} // namespace zt::test
