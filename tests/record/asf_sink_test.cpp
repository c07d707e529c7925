/*
 * Records into files held in memory through CAsfRecordSink and reads them back with CPlayback,
 * comparing payloads, times, key flags and stream attributes. The sink's calls have an order:
 * Open, the formats, Begin, Write, then End or Close. Samples start at the first key frame, whose
 * time becomes 0, and H.264 units without a slice wait for the picture that follows them. The last
 * two tests go below the sink, to the packet writer and the index builder.
 */
#include <filesystem>

#include "asf/index_builder.h"
#include "record/sinks.h"
#include "support/hollow_files.h"

namespace zt::test
{
namespace
{

using Times = std::vector<int64_t>;

/// The sample times that frames of these caller's times get. The frames before firstKey are no key frames.
Times SampleTimes(const std::vector<uint64_t>& times, size_t firstKey = 0)
{
    CMemoryFiles files;
    const auto sink = BeginRecording<CAsfRecordSink>(files, "a.asf");
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(WriteFrame(*sink, {{1, 2, 3}, i >= firstKey}, times[i]), 0u);
    EXPECT_EQ(sink->End(), 0u);
    EXPECT_LT(files.contents["a.asf"].size(), 210'000u) << "a leap in time must not swell the index";
    return CPlayback("a.asf", files).ReadToEnd().timesMs;
}

TEST(AsfSink, TimeCountsFromTheFirstKeyFrameAndNeverGoesBack)
{
    // The third frame is the first key frame, so 580 becomes 0 and 620 becomes 40.
    EXPECT_EQ(SampleTimes({500, 540, 580, 620}, 2), (Times{0, 40}));
    // A time that goes back repeats the last sample time, and later ones count on from there: 100
    // gives 40 again and 140, 40 ms later, gives 80.
    EXPECT_EQ(SampleTimes({500, 540, 100, 140}), (Times{0, 40, 40, 80})) << "back before the start";
    EXPECT_EQ(SampleTimes({500, 900, 600, 640}), (Times{0, 400, 400, 440})) << "back, but not so far";
    // The caller's times are 64 bits wide: 0x100000018 - 0xFFFFFFF0 = 40, which arithmetic in 32
    // bits must not spoil.
    EXPECT_EQ(SampleTimes({0xFFFFFFF0, 0x100000018}), (Times{0, 40}));
    EXPECT_EQ(SampleTimes({0, 4'000'000'000, 4'000'000'040}), (Times{0, 4'000'000'000, 4'000'000'040}));
    // A leap to 4,000,000,000 is kept above, but this one reaches too far and is treated like a
    // step back: the last time, 40, is repeated and the next frame counts on from it.
    EXPECT_EQ(SampleTimes({0, 40, 0xFFFFFFF0, 0x100000018}), (Times{0, 40, 40, 80})) << "beyond the file's clock";
}

TEST(AsfSink, KeepsKeyFlagsAndDeclaresItsStreams)
{
    CMemoryFiles files;
    const auto sink = BeginRecording<CAsfRecordSink>(files, "a.asf", kCifVideo, &kALawAudio);
    // Frames of 9000 bytes do not fit into one 4096-byte packet, so the flags have to survive the
    // splitting.
    WriteFrames(*sink, RandomFrames({9000, 10, 9000, 10, 10, 10}));
    EXPECT_EQ(sink->Close(), 0u) << "closing finishes the file too";

    CPlayback file("a.asf", files);
    EXPECT_EQ(file.ReadToEnd().keyFlags, (std::vector<uint32_t>{1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(file.video.u32BitRate, 2'000'000u);
    EXPECT_EQ(file.attr.u32StreamCount, 2u);
    EXPECT_EQ(file.attr.u32AudioStream, 2u);
    EXPECT_EQ(file.audio.u32AudioType, AUDIO_TYPE_G711A);
    EXPECT_EQ(file.audio.u32BitRate, 64000u);
}

// The units are written 40 ms apart, and a sample's time counts from the first key frame.
TEST(AsfSink, PutsAnH264UnitWithoutASliceIntoTheSampleOfTheNextPicture)
{
    const struct
    {
        const char* name;
        // A space ends a unit, and the letters of one word make up a single unit.
        std::string_view written;
        // The expected samples in the same notation, so "DQI" is one sample joined from two
        // written units.
        std::string_view samples;
        // A joined sample takes its picture's time, not that of the unit that waited. In the first
        // case the units come at 0, 40, 80, 120 and 160 ms; the key frame at 40 becomes 0, and the
        // last sample, whose picture came at 160, gets 120.
        Times times;
        uint32_t videoType = VIDEO_TYPE_H264;
    } cases[] = {
        {"with the picture's time and key flag", "D QI P D P", "DQI P DP", {0, 40, 120}},
        {"from the first key frame on", "D P D QI", "DQI", {0}},
        {"one that no picture follows is left out", "I D S", "I", {0}},
        {"a long SEI", "I D L P", "I DLP", {0, 120}},
        {"units that would make a sample too long", "I D H P H P", "I D H P H P", {0, 80, 80, 120, 200, 200}},
        {"a delimiter in the unit of its picture", "I DP", "I DP", {0, 40}},
        {"Motion-JPEG", "I D", "I D", {0, 40}, VIDEO_TYPE_MJPEG},
    };
    for (const auto& [name, written, samples, times, videoType] : cases)
    {
        SCOPED_TRACE(name);
        CMemoryFiles files;
        // Where joining would make a sample too long, the waiting unit becomes a sample of its
        // own, with the time of the unit that forced it out: D, written at 40 ms, gets 80, and the
        // second H, written at 160, gets 200.
        Record<CAsfRecordSink>(files, "a.asf", UnitsOf(written), {videoType, 288, 352, 2'000'000, 25});
        const CodedFrames expected = UnitsOf(samples);
        std::vector<uint32_t> keys;
        std::ranges::transform(expected, std::back_inserter(keys), &CodedFrame::isKey);
        CPlayback file("a.asf", files);
        EXPECT_EQ(file.ReadToEnd().payloads, PayloadsOf(expected)) << name;
        EXPECT_EQ(file.timesMs, times) << name;
        EXPECT_EQ(file.keyFlags, keys) << name;
    }
}

TEST(AsfSink, WritesAStreamWithoutDelimitersFrameForFrame)
{
    const CodedFrames frames = LoadClip("clip.h264");
    CMemoryFiles files;
    Record<CAsfRecordSink>(files, "a.asf", frames);

    Times times;
    std::vector<uint32_t> keys;
    for (const CodedFrame& frame : frames)
    {
        // The size is read before the new element is added, so the first frame gets 0 and each
        // later one a period more.
        times.push_back(static_cast<int64_t>(times.size() * kFramePeriodMs));
        keys.push_back(frame.isKey);
    }
    CPlayback file("a.asf", files);
    // Has to come before the two comparisons below, as nothing else here reads the samples that
    // fill those lists.
    EXPECT_TRUE(file.Holds(frames));
    EXPECT_EQ(file.timesMs, times);
    EXPECT_EQ(file.keyFlags, keys);
}

TEST(AsfSink, AudioWaitsForTheVideoAndAmrIsPaddedToBlocks)
{
    CMemoryFiles files;
    const AudioFormat amr{AUDIO_TYPE_AMR, 8000, 0, 4750, 13, 1};
    const auto sink = BeginRecording<CAsfRecordSink>(files, "a.asf", kCifVideo, &amr);
    const Bytes sound(30, 7);
    // Sound ahead of the first key frame is accepted but dropped; the first payload read back is
    // the video frame.
    EXPECT_EQ(sink->Write(2, 980, sound.data(), 13, 0), 0u);
    EXPECT_EQ(WriteFrame(*sink, {{1}, true}, 1000), 0u);
    EXPECT_EQ(sink->Write(2, 1020, sound.data(), 30, 0), 0u);
    EXPECT_EQ(sink->Write(2, 1080, sound.data(), 26, 0), 0u);
    EXPECT_EQ(sink->End(), 0u);

    Bytes padded = sound;
    // The block is 13 bytes, so 30 bytes are filled up with zeros to 39, three blocks. The 26
    // bytes of the other write are two whole blocks and stay as they are.
    padded.resize(39);
    CPlayback file("a.asf", files);
    EXPECT_EQ(file.ReadToEnd().payloads, (std::vector<Bytes>{{1}, padded, Bytes(26, 7)}));
    EXPECT_EQ(file.timesMs, (Times{0, 20, 80}));
}

TEST(AsfSink, TakesOnlyFormatsThatItCanDeclare)
{
    // Takes the setter as a member pointer, so one lambda serves video and audio. Each format
    // meets a fresh sink, since a second SetVideoFormat would be refused for its state. The stream
    // number becomes 1 on success and must stay 0 on refusal.
    const auto accepts = [](auto setFormat, const auto& format) {
        CMemoryFiles files;
        CAsfRecordSink sink(files);
        sink.Open("a.asf");
        uint32_t stream = 0;
        const uint32_t result = (sink.*setFormat)(&format, &stream);
        EXPECT_EQ(result, stream == 1 ? 0 : ERR_INVALID_PARAM);
        return result == 0;
    };
    // The values are type, height, width, bit rate and frame rate. The rows stand on both sides of
    // the limits: 2048 passes and 2049 fails, a rate of 30 passes while 31 and 0 fail.
    const std::pair<VideoInfo, bool> videos[] = {
        {{VIDEO_TYPE_MJPEG, 2048, 2048, 1, 30}, true}, {{VIDEO_TYPE_MPEG4, 288, 352, 1, 25}, false},
        {{VIDEO_TYPE_H264, 288, 2049, 1, 25}, false},  {{VIDEO_TYPE_H264, 0, 352, 1, 25}, false},
        {{VIDEO_TYPE_H264, 288, 352, 0, 25}, false},   {{VIDEO_TYPE_H264, 288, 352, 1, 31}, false},
        {{VIDEO_TYPE_H264, 288, 352, 1, 0}, false}};
    for (const auto& row : videos)
        EXPECT_EQ(accepts(&IRecordSink::SetVideoFormat, row.first), row.second) << "video " << &row - videos;

    // The last two values are block size and channels. A G.726 block must hold whole samples: with
    // 3 bits each, 3 bytes hold 8 and pass, while 4 bytes hold 10.67 and fail.
    const std::pair<AudioFormat, bool> audios[] = {
        {{AUDIO_TYPE_G711U, 16000, 8, 128000, 1, 1}, true}, {{AUDIO_TYPE_G711A, 16000, 8, 128000, 1, 1}, false},
        {{AUDIO_TYPE_G711A, 8000, 16, 16000, 2, 1}, false}, {{AUDIO_TYPE_G711U, 0, 8, 64000, 1, 1}, false},
        {{AUDIO_TYPE_G726, 8000, 2, 16000, 5, 1}, true},    {{AUDIO_TYPE_G726, 8000, 3, 24000, 3, 1}, true},
        {{AUDIO_TYPE_G726, 8000, 3, 24000, 4, 1}, false},   {{AUDIO_TYPE_G726, 8000, 0, 0, 4, 1}, false},
        {{AUDIO_TYPE_AMR, 8000, 0, 12200, 32, 1}, true},    {{AUDIO_TYPE_AMR, 8000, 0, 4750, 15, 1}, false},
        {{AUDIO_TYPE_PCM, 48000, 16, 1536000, 4, 2}, true}, {{AUDIO_TYPE_PCM, 8000, 16, 256000, 2, 2}, false},
        {{AUDIO_TYPE_PCM, 8000, 4, 32000, 1, 1}, false},    {{AUDIO_TYPE_ADPCM, 8000, 4, 32000, 1, 1}, false}};
    for (const auto& row : audios)
        EXPECT_EQ(accepts(&IRecordSink::SetAudioFormat, row.first), row.second) << "audio " << &row - audios;
}

TEST(AsfSink, RefusesCallsOutOfTurn)
{
    CMemoryFiles files;
    CAsfRecordSink sink(files);
    const uint8_t data[] = {1};
    // Such a unit is held back rather than written at once, so the sink must check its state
    // before holding it; otherwise the calls before Begin and after End would seem to succeed.
    const Bytes delimiter = UnitOf("D");
    EXPECT_EQ(sink.Begin(), ERR_NOT_ALLOWED);
    EXPECT_EQ(sink.Write(1, 0, data, 1, 1), ERR_INVALID_PARAM);
    EXPECT_EQ(sink.Open("a.asf"), 0u);
    EXPECT_EQ(sink.Open("a.asf"), ERR_NOT_ALLOWED);
    EXPECT_EQ(sink.Begin(), ERR_WRITER_STATE);
    EXPECT_EQ(sink.SetVideoFormat(&kCifVideo, nullptr), 0u);
    EXPECT_EQ(sink.SetVideoFormat(&kCifVideo, nullptr), ERR_WRITER_STATE);
    EXPECT_EQ(sink.Write(1, 0, data, 1, 1), ERR_CONTAINER_FAILED);
    EXPECT_EQ(sink.Write(1, 0, delimiter.data(), 6, 0), ERR_CONTAINER_FAILED);
    EXPECT_EQ(sink.End(), ERR_WRITER_STATE);
    // The refused calls must leave the state alone: Begin still succeeds after them, and so does
    // End further down.
    EXPECT_EQ(sink.Begin(), 0u);
    EXPECT_EQ(sink.Begin(), ERR_CONTAINER_FAILED);
    EXPECT_EQ(sink.SetAudioFormat(&kALawAudio, nullptr), ERR_WRITER_STATE);
    EXPECT_EQ(sink.Write(0, 0, data, 1, 1), ERR_CONTAINER_FAILED);
    EXPECT_EQ(sink.Write(2, 0, data, 1, 1), ERR_INVALID_PARAM);
    EXPECT_EQ(sink.Write(1, 0, data, 0, 1), ERR_INVALID_PARAM);
    EXPECT_EQ(sink.Write(1, 0, data, 1, 2), ERR_INVALID_PARAM);
    EXPECT_EQ(sink.End(), 0u);
    EXPECT_EQ(sink.End(), ERR_WRITER_STATE);
    EXPECT_EQ(sink.Write(1, 0, delimiter.data(), 6, 0), ERR_WRITER_STATE);
}

TEST(AsfSink, LeavesAReadOnlyFileAlone)
{
    namespace fs = std::filesystem;
    const CTempDir folder;
    const std::string path = folder.Path("a.asf");
    SaveFile(path, Bytes{1});
    fs::permissions(path, fs::perms::owner_read);

    CAsfRecordSink sink;
    EXPECT_EQ(sink.Open(path.c_str()), ERR_FILE_ACCESS);
    fs::permissions(path, fs::perms::owner_all);
    // The same sink is used again: a failed Open must not leave it open, or this call would return
    // ERR_NOT_ALLOWED.
    EXPECT_EQ(sink.Open(path.c_str()), 0u);
}

TEST(AsfPackets, OffsetsDoNotWrapAt4GiB)
{
    // Only 5000 bytes remain below 4 GiB, so the second packet of 4096 bytes already crosses the
    // border.
    constexpr uint64_t kStart = (uint64_t{4} << 30) - 5000;
    CHollowFiles files;
    const std::unique_ptr<IFile> file = files.Open("a.asf", FileMode::Create);
    asf::CPacketWriter packets;
    packets.Attach(*file, kStart);
    const Bytes frame(9000, 7);
    ASSERT_TRUE(packets.Write({.stream = 1, .bytes = frame}));
    ASSERT_TRUE(packets.Write({.stream = 1, .bytes = frame}));
    // A 9000-byte frame needs three packets on its own; two frames make five, not six, because the
    // second starts in the packet where the first ends.
    EXPECT_EQ(packets.End(), kStart + 5 * 4096);
    EXPECT_EQ(file->Size(), packets.End());
}

TEST(AsfIndex, LeadsToTheLastKeyFrameWhenItHasBeenThinned)
{
    // A key frame every five seconds for a day: the interval has to double twice.
    asf::CIndexBuilder builder;
    constexpr uint32_t kDayMs = 86'400'000;
    for (uint32_t key = 0; key * 5000 < kDayMs; ++key)
        builder.AddKeyFrame(key * 5000, {key, 1 + key % 7});

    CByteReader index(builder.Finish({}, kDayMs - 1));
    index.Skip(16);
    // An entry takes six bytes, a 32-bit packet number and a 16-bit packet count.
    EXPECT_EQ(index.U64(), 56u + 21600 * 6);
    index.Skip(16);
    // The interval in units of 100 ns, so 4 seconds, and a day of 86,400 seconds gives 21600
    // entries.
    EXPECT_EQ(index.U64(), 40'000'000u);
    // The largest packet count of any entry, as 1 + key % 7 goes up to 7.
    EXPECT_EQ(index.U32(), 7u);
    ASSERT_EQ(index.U32(), 21600u);
    for (uint32_t entry = 0; entry < 21600; ++entry)
    {
        // Entry n stands for second 4n and the keys are 5 seconds apart, so the last key at or
        // before it is 4n / 5 rounded down: entry 4, at 16 s, leads to key 3, at 15 s.
        const uint32_t key = entry * 4 / 5;
        ASSERT_EQ(index.U32(), key);
        ASSERT_EQ(index.U16(), 1 + key % 7);
    }
}

} // namespace
} // namespace zt::test
