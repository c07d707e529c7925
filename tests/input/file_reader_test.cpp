/*
 * Checks the reader as a whole, on media files, on chunks from CChunkWriter and on files that the
 * record sinks write. Packet lists from ffprobe serve as the independent reference for contents,
 * times and key frames. Seek tests first read a file through, then use KeyPictures to choose the
 * landing picture and FromPicture to cut the expected frames out of that full reading. Others cut
 * a file short, let it grow, make reads fail or count allocations. AVI goes forward to the next
 * key frame, while ASF goes back to the one before and hides the frames up to the target.
 */
#include <ranges>

#include "input/input_fixture.h"
#include "record/asf_record_sink.h"
#include "record/avi_record_sink.h"
#include "support/allocation_probe.h"
#include "support/chunk_writer.h"

namespace zt::test
{
namespace
{

using FileReader = CFileFixture;

uint32_t Adler32(const Bytes& bytes)
{
    // The low sum starts at 1, so no bytes at all give 1. Reducing after each step keeps both sums
    // below 65521, and each fits its 16 bits of the result: the single byte 97 makes both 98, or
    // 0x00620062.
    uint32_t low = 1;
    uint32_t high = 0;
    for (const uint8_t byte : bytes)
    {
        low = (low + byte) % 65521;
        high = (high + low) % 65521;
    }
    return high << 16 | low;
}

TEST_F(FileReader, GivesThePacketsThatFfprobeFinds)
{
    const struct
    {
        std::string name;
        uint32_t videoType, width, audioType;
    } cases[] = {
        {"h264.avi", VIDEO_TYPE_H264, 352, AUDIO_TYPE_G711A},
        {"h264.asf", VIDEO_TYPE_H264, 352, AUDIO_TYPE_G711A},
        {"mjpeg.avi", VIDEO_TYPE_MJPEG, 176, AUDIO_TYPE_G711U},
        {"mjpeg.asf", VIDEO_TYPE_MJPEG, 176, AUDIO_TYPE_G711U},
        {"piped.avi", VIDEO_TYPE_H264, 352, AUDIO_TYPE_G711A},
        {"piped.asf", VIDEO_TYPE_H264, 352, AUDIO_TYPE_G711A},
        {"gaps.avi", VIDEO_TYPE_MJPEG, 176, AUDIO_TYPE_NONE},
        {"small_packets.asf", VIDEO_TYPE_H264, 352, AUDIO_TYPE_NONE},
        {"fast_sound.avi", VIDEO_TYPE_H264, 352, AUDIO_TYPE_NONE},
    };
    for (const auto& [name, videoType, width, audioType] : cases)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(Open(Media(name)), 0u);
        EXPECT_STREQ(attr.s8Name, name.ends_with("avi") ? "avi" : "ASF File Format");
        EXPECT_EQ(std::tuple(video.u32VideoType, video.u32Width, audio.u32AudioType),
                  std::tuple(videoType, width, audioType));
        EXPECT_EQ(attr.u32Seekable, !name.starts_with("piped"));

        const Frames inFileOrder = Read();
        EXPECT_EQ(ending, ERR_END_OF_FILE);

        // ffprobe keeps the order only within a stream.
        Frames frames = inFileOrder;
        std::vector<ProbedPacket> packets = Probed(name);
        // Both lists get their pictures first and their sound after them, each in its old order,
        // so that equal indexes mean the same packet however the streams were interleaved.
        std::ranges::stable_partition(frames, [](const Frame& frame) { return frame.kind == STREAM_KIND_VIDEO; });
        std::ranges::stable_partition(packets, &ProbedPacket::video);
        // Without a lower bound, two empty lists would pass as equal.
        ASSERT_GE(packets.size(), 20u);
        ASSERT_EQ(frames.size(), packets.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            ASSERT_EQ(frames[i].kind, packets[i].video ? STREAM_KIND_VIDEO : STREAM_KIND_AUDIO) << i;
            ASSERT_EQ(Adler32(frames[i].bytes), packets[i].adler32) << i;
            ASSERT_TRUE(!packets[i].video || frames[i].time == packets[i].ticks) << i << ": " << frames[i].time;
            // AVI marks every frame as a key frame; only ASF reads the flag from the file.
            ASSERT_TRUE(!packets[i].video || name.ends_with("avi") || frames[i].key == packets[i].key) << i;
        }
        ASSERT_EQ(reader.Rewind(), 0u);
        EXPECT_EQ(Read(), inFileOrder);
    }
}

/// The frames from the given picture on, in the order of the file.
Frames FromPicture(const Frames& frames, size_t picture)
{
    auto first = frames.begin();
    // The count goes up for pictures only, because the kind is tested first. Sound ahead of the
    // chosen picture is dropped and sound after it is kept; a picture number past the end gives an
    // empty list.
    for (size_t seen = 0; first != frames.end(); ++first)
    {
        if (first->kind == STREAM_KIND_VIDEO && seen++ == picture)
            break;
    }
    return {first, frames.end()};
}

/// The pictures that ffprobe marks as key frames, by their times.
std::vector<std::pair<int64_t, size_t>> KeyPictures(const std::string& name)
{
    std::vector<std::pair<int64_t, size_t>> keys;
    std::vector<ProbedPacket> pictures = Probed(name);
    // Sound has to go before the numbering, since FromPicture counts pictures alone. The number is
    // the place among all pictures, not among the key frames.
    std::erase_if(pictures, [](const ProbedPacket& packet) { return !packet.video; });
    for (size_t picture = 0; picture < pictures.size(); ++picture)
    {
        if (pictures[picture].key)
            keys.emplace_back(pictures[picture].ticks, picture);
    }
    return keys;
}

constexpr int64_t kTicksPerMs = 10'000;
constexpr int64_t kTicksPerTenth = 1'000'000;

TEST_F(FileReader, AviSeeksToTheKeyFrameAfterTheTime)
{
    for (const std::string name : {"h264.avi", "mjpeg.avi"})
    {
        ASSERT_EQ(Open(Media(name)), 0u);
        const Frames all = Read();
        const auto keys = KeyPictures(name);
        ASSERT_GE(keys.size(), 4u) << name;
        for (const int64_t milliseconds : {1500, 1000, 0, 3000, 1001})
        {
            // The keys are in the order of time, so the first match is the nearest one at or after
            // the target.
            const auto key =
                std::ranges::find_if(keys, [&](const auto& k) { return k.first >= milliseconds * kTicksPerMs; });
            ASSERT_NE(key, keys.end());
            ASSERT_EQ(reader.SeekTime(1, uint64_t(milliseconds)), 0u);
            EXPECT_EQ(Read(), FromPicture(all, key->second)) << name << " at " << milliseconds;
        }
    }
}

TEST_F(FileReader, AsfSeeksToTheKeyFrameBeforeTheTimeAndHidesTheFramesUpToIt)
{
    const Bytes indexId = {0x90, 0x08, 0x00, 0x33, 0xB1, 0xE5};
    for (const std::string name : {"small_packets.asf", "h264.asf", "mjpeg.asf"})
    {
        const Bytes indexed = Media(name);
        const auto index = std::ranges::search(indexed, indexId);
        ASSERT_FALSE(index.empty()) << name;
        const auto keys = KeyPictures(name);
        ASSERT_GE(keys.size(), 4u) << name;

        // The second file ends where the index begins. The reader then has to find the key frame
        // without an index and must land on the same one.
        for (const Bytes& file : {indexed, Bytes(indexed.begin(), index.begin())})
        {
            ASSERT_EQ(Open(file), 0u);
            const Frames all = Read();
            for (const int64_t milliseconds : {2550, 999, 1000, 0, 3001})
            {
                const int64_t target = milliseconds * kTicksPerMs;
                // Going through the keys backwards makes the first match the latest key frame not
                // after the target.
                const auto key =
                    std::ranges::find_if(keys | std::views::reverse, [&](const auto& k) { return k.first <= target; });
                ASSERT_NE(key, keys.rend());
                // Frames are hidden up to the first one in the same tenth of a second as the target.
                Frames expected = FromPicture(all, key->second);
                // For 2550 ms the target is in tenth 25: a frame at 2,480 ms is in tenth 24 and
                // stays hidden, one at 2,500 ms ends the hiding. From there on everything is
                // shown, so a later frame with an earlier time is not hidden again.
                for (Frame& frame : expected)
                {
                    if (frame.time / kTicksPerTenth >= target / kTicksPerTenth)
                        break;
                    frame.show = 0;
                }
                ASSERT_EQ(reader.SeekTime(1, uint64_t(milliseconds)), 0u);
                EXPECT_EQ(Read(), expected) << name << " at " << milliseconds;
            }

            ASSERT_EQ(reader.SeekTime(1, 2550) | reader.Rewind(), 0u);
            EXPECT_EQ(Read(), all) << "a rewind forgets the target";
        }
    }
}

// File play still holds the frame that it read last, and decodes it when a new position has been refused.
TEST_F(FileReader, FailedSeekLeavesTheLatestFrameIntact)
{
    CChunkWriter raw;
    CChunkWriter recording(RecordingHeader{});
    // Only the first picture is a key frame, so a seek from the middle looks through some 450,000
    // bytes and finds nothing. That search must not overwrite the bytes that the caller's frame
    // still points to.
    for (uint32_t picture = 0; picture < 100; ++picture)
    {
        raw.Video(Filler(9000, picture), picture == 0);
        recording.Video(Filler(9000, picture), picture == 0);
    }
    for (const Bytes& file : {Media("mjpeg.avi"), Media("mjpeg.asf"), raw.bytes, recording.bytes})
    {
        ASSERT_EQ(Open(file), 0u);
        const Frames first = Read(2);
        CFrameDesc frame;
        ASSERT_EQ(reader.Rewind() | reader.ReadFrame(&frame), 0u);

        uint64_t position = file.size() / 2;
        ASSERT_NE(reader.SeekTime(1, 60'000), 0u);
        ASSERT_NE(reader.SeekPosition(&position), 0u);
        EXPECT_TRUE(std::ranges::equal(frame.info.Bytes(), first.at(0).bytes)) << attr.s8Name;
        // The second frame comes next, which shows that the refused seeks have not moved the
        // position either.
        EXPECT_EQ(Read(1).at(0), first.at(1)) << attr.s8Name;
    }
}

TEST_F(FileReader, CutFileGivesEveryWholeFrameAndTheRestOnceItHasGrown)
{
    for (const std::string name : {"avi/tiny.avi", "asf/tiny.asf"})
    {
        const Bytes whole = Media(name);
        ASSERT_EQ(Open(whole), 0u);
        const std::string container = attr.s8Name;
        const Frames all = Read();
        ASSERT_EQ(all.size(), 7u);

        // A frame is whole once its last bytes are in the file.
        std::vector<size_t> ends;
        // The last six bytes of a frame are looked up in the file to find where it ends. This
        // works as long as they lie together, even when the rest is split over packets, and occur
        // nowhere earlier.
        for (const Frame& frame : all)
            ends.push_back(size_t(std::ranges::search(whole, std::span(frame.bytes).last(6)).end() - whole.begin()));

        // Every cut near the end of a frame, where the next header lies, and some of all the others.
        for (size_t size = 0; size < whole.size(); ++size)
        {
            // For a frame that ends at 500, the sizes 498 to 520 are all tried; farther from any
            // end, every 61st size has to do.
            const auto isNear = [size](size_t end) { return size + 2 >= end && size <= end + 20; };
            if (size % 61 != 0 && std::ranges::none_of(ends, isNear))
                continue;
            // A frame that ends exactly at the cut is whole and counts.
            const auto count = std::ranges::upper_bound(ends, size) - ends.begin();
            // A head may be too short to open, or be taken for another format. Both are fine only
            // while no frame is complete in it.
            if (Open(Head(whole, size)) != 0 || attr.s8Name != container)
            {
                ASSERT_EQ(count, 0) << name << " cut at " << size;
                continue;
            }
            ASSERT_EQ(Read(), Frames(all.begin(), all.begin() + count)) << name << " cut at " << size;
            ASSERT_TRUE(ending == ERR_END_OF_FILE || ending == ERR_READ_FAILED);
            // The reader stays open while its file grows. Reading on must give just the missing
            // frames, with none lost or repeated.
            File() = whole;
            ASSERT_EQ(Read(), Frames(all.begin() + count, all.end())) << name << " grown from " << size;
        }
    }
}

TEST_F(FileReader, ReadsOurOwnRecordingsFinishedOrNot)
{
    CAviRecordSink avi(files);
    CAsfRecordSink asf(files);
    const VideoInfo format = {VIDEO_TYPE_H264, 288, 352, 2'000'000, 20};
    // ASF declares G.726 under the tag that it also gives A-law; the bits per sample tell the two apart.
    const AudioFormat sound = {AUDIO_TYPE_G726, 8000, 2, 16000, 5, 1};
    for (IRecordSink* sink : std::initializer_list<IRecordSink*>{&avi, &asf})
    {
        uint32_t stream = 0;
        uint32_t soundStream = 0;
        ASSERT_EQ(sink->Open("recording"), 0u);
        ASSERT_EQ(sink->SetVideoFormat(&format, &stream), 0u);
        ASSERT_EQ(sink->SetAudioFormat(&sound, &soundStream), 0u);
        ASSERT_EQ(sink->Begin(), 0u);
        Frames written;
        for (uint32_t picture = 0; picture < 70; ++picture)
        {
            const bool key = picture % 20 == 0;
            // The sizes cover odd and even lengths and key frames of 80,001 bytes, far larger than
            // the pictures between them.
            const Bytes bytes = Filler(key ? 80'001 : 1 + picture * 97, picture);
            // The first time is 777 ms, yet the frames are expected from 0 on, 50 ms apart.
            ASSERT_EQ(sink->Write(stream, 777 + picture * 50, bytes.data(), uint32_t(bytes.size()), key), 0u);
            written.push_back({STREAM_KIND_VIDEO, picture * 500'000, bytes, key || sink == &avi});
        }
        // This copy, taken before End, is what a recorder leaves behind when it is stopped
        // halfway. It has to give the same frames as the finished file.
        const Bytes killed = files.contents["recording"];
        ASSERT_EQ(sink->End(), 0u);

        for (const Bytes& file : {killed, files.contents["recording"]})
        {
            ASSERT_EQ(Open(file), 0u);
            EXPECT_EQ(video.u32FrameRate, 20u);
            if (sink == &asf)
            {
                EXPECT_EQ(Words(audio), Words(sound)) << "AVI declares no sound until it has some";
            }
            EXPECT_EQ(Read(), written);
        }
        // The loop has left the finished file open. Its 70 pictures of 50 ms last 3.5 s, rounded
        // down to 3.
        EXPECT_EQ(attr.u64Seconds, 3u);
        // 2000 ms is picture 40, itself a key frame, so seeking forward in AVI and backward in ASF
        // both land on it.
        ASSERT_EQ(reader.SeekTime(1, 2000), 0u);
        EXPECT_EQ(Read(), Frames(written.begin() + 40, written.end()));
    }
}

TEST_F(FileReader, PicksFramesByKind)
{
    ASSERT_EQ(Open(Media("h264.asf")), 0u);
    const Frames all = Read();
    CFrameDesc frame;
    const auto is = [&](const Frame& expected) { return std::ranges::equal(frame.info.Bytes(), expected.bytes); };

    uint32_t kind = 0;
    reader.Rewind();
    // Peeking twice must not use up the frame, which the next read still returns.
    ASSERT_EQ(reader.PeekFrameType(&kind) | reader.PeekFrameType(&kind), 0u);
    EXPECT_EQ(kind, all[0].kind);
    EXPECT_EQ(Read(1).at(0), all[0]);

    // A frame fetched by a peek has to be discarded by the rewind, or it would come out ahead of
    // the first one.
    reader.PeekFrameType(&kind);
    reader.Rewind();
    EXPECT_TRUE(reader.ReadVideoFrame(&frame) == 0 && is(OfKind(all, STREAM_KIND_VIDEO)[0]));
    // From picture 0 the next key frame is picture 25, so the pictures and sound between them are
    // passed over.
    EXPECT_TRUE(reader.ReadKeyFrame(&frame) == 0 && is(OfKind(all, STREAM_KIND_VIDEO)[25]));
    EXPECT_EQ(frame.info.u32Duration, 400'000u);
    reader.Rewind();
    EXPECT_TRUE(reader.ReadAudioFrame(&frame) == 0 && is(OfKind(all, STREAM_KIND_AUDIO)[0]));
}

TEST_F(FileReader, TellsWhyAFileCannotBeRead)
{
    CFrameDesc frame;
    reader.SetOutputs(&attr, &video, &audio);
    EXPECT_EQ(reader.Open(nullptr, {}), ERR_NULL_POINTER);
    EXPECT_EQ(reader.Open("missing", {}), ERR_FILE_ACCESS);
    EXPECT_EQ(Open(Head(Media("h264.asf"), 100)), ERR_OPEN_FAILED);
    EXPECT_STREQ(attr.s8Name, "");
    EXPECT_EQ(reader.ReadFrame(&frame), ERR_NULL_POINTER);

    ASSERT_EQ(Open(Media("plain.264")), 0u);
    EXPECT_EQ(reader.ReadFrame(&frame), ERR_END_OF_FILE) << "a bare byte stream is no input format";

    for (const char* name : {"mjpeg.avi", "mjpeg.asf"})
    {
        // Opening needs working reads too, so the failure left on by the last pass is cleared
        // first and set again once the file is open.
        files.failRead = false;
        ASSERT_EQ(Open(Media(name)), 0u);
        files.failRead = true;
        Read();
        EXPECT_EQ(ending, ERR_READ_FAILED) << name;
    }
}

TEST_F(FileReader, AllocatesNothingPerFrame)
{
    CChunkWriter raw;
    CChunkWriter recording(RecordingHeader{});
    for (int picture = 0; picture < 100; ++picture)
    {
        raw.Video(Filler(9000), true);
        recording.Video(Filler(9000), true);
    }
    for (const Bytes& file : {Media("h264.avi"), Media("h264.asf"), raw.bytes, recording.bytes})
    {
        ASSERT_EQ(Open(file), 0u);
        // The first 30 frames let the buffers reach their size before the probe starts counting.
        // The loop below calls ReadFrame directly, because Read collects frames in a list and
        // would allocate itself.
        Read(30);
        const CAllocationProbe allocations;
        size_t count = 0;
        for (CFrameDesc frame; reader.ReadFrame(&frame) == 0;)
            ++count;
        EXPECT_GE(count, 70u);
        EXPECT_LE(allocations.Count(), 1u) << "a buffer may still grow to a larger frame";
    }
}

} // namespace
} // namespace zt::test
