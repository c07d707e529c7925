/*
 * Drives a live stream input with pushed video and audio and checks what comes out at its three
 * ends. Complete pictures go to a packet ring, which Drain empties, and to a recorder, which keeps
 * its own copies; audio goes through a decode stage into a counter of PCM bytes. Start connects
 * these parts and sets the stream format, and has to run before pushes are accepted. Several tests
 * push into a ring filled on purpose, to see pictures dropped while the recorder still gets them.
 */
#include "input/live_stream_input.h"

#include <random>
#include <thread>

#include "audio/audio_decode_stage.h"
#include "base/bytes.h"
#include "base/stream_formats.h"
#include "input/coded_units.h"
#include "support/allocation_probe.h"

namespace zt::test
{
namespace
{

constexpr AudioFormat kALaw = {AUDIO_TYPE_G711A, 8000, 8, 64000, 1, 1};
constexpr uint32_t kRingBytes = 256 * 1024;

// Keeps a copy of what it is given and then reports failure, so the tests that expect a push to
// return 0 also show that a failing recorder does not disturb the input.
class CRecorder final : public IRecordHook
{
public:
    uint32_t GetState(uint32_t* result) override
    {
        *result = state;
        return 0;
    }

    uint32_t WriteVideo(const uint8_t* data, uint32_t length, uint32_t low, uint32_t high, uint32_t key) override
    {
        video.push_back({STREAM_KIND_VIDEO, int64_t(JoinWords(low, high)), Bytes(data, data + length), key});
        return ERR_OPERATE_FAILED;
    }

    uint32_t WriteAudio(const uint8_t* data, uint32_t length, uint32_t, uint32_t, uint32_t) override
    {
        audio.emplace_back(data, data + length);
        return ERR_OPERATE_FAILED;
    }

    uint32_t state = RECORD_RUNNING;
    Frames video;
    std::vector<Bytes> audio;
};

// Counts the decoded bytes instead of storing them. Setting full makes it refuse room, as a ring
// whose reader has stalled would.
class CPcmCounter final : public IPcmRing
{
public:
    uint32_t CheckRoom(size_t) const override { return full ? ERR_NO_BUFFER : 0; }

    uint32_t Put(std::span<const uint8_t> pcm, uint64_t) override
    {
        bytes += pcm.size();
        return 0;
    }

    bool full = false;
    size_t bytes = 0;
};

class LiveInput : public ::testing::Test
{
protected:
    // Connects ring, recorder and decode stage before the format is set. A test may call it again
    // to begin another stream, but what the recorder holds stays until the test clears it.
    void Start(uint32_t type, const AudioFormat& audio = kALaw, uint32_t ringBytes = kRingBytes, uint32_t width = 352)
    {
        const VideoInfo video = {type, 288, width, 2'000'000, 25};
        ring.Allocate(ringBytes);
        stage.SetOutputRing(&pcm);
        stage.CreateDecoder(&audio);
        input.SetVideoRing(&ring);
        input.SetRecordHook(&recorder);
        input.SetAudioDecodeStage(&stage);
        ASSERT_EQ(input.SetStreamFormat(&video, &audio), 0u);
    }

    uint32_t Push(std::span<const uint8_t> bytes, uint64_t time = 0)
    {
        return input.PushVideo(bytes.data(), int32_t(bytes.size()), LowWord(time), HighWord(time));
    }

    uint32_t PushAudio(const Bytes& bytes) { return input.PushAudio(bytes.data(), int32_t(bytes.size()), 0, 0); }

    // Takes records until the ring has no more to give. Each begins with 8 bytes, the low half of
    // the time and then the key flag, and length includes them. The high half of the time is not
    // in the record, so a time past 32 bits comes back cut.
    Frames Drain()
    {
        Frames frames;
        for (uint32_t length = 0; ring.Get(packet.data(), uint32_t(packet.size()), &length) == 0;)
        {
            frames.push_back({STREAM_KIND_VIDEO, LoadLe<uint32_t>(&packet[0]),
                              Bytes(packet.data() + 8, packet.data() + length), LoadLe<uint32_t>(&packet[4])});
        }
        return frames;
    }

    /// Completes one picture for each letter, I or P, with the ring at the given fill. Gives the same letters, with a
    /// dot for each that did not enter the ring.
    std::string PushAtFill(uint32_t percent, std::string_view pictures)
    {
        std::string entered;
        for (const char picture : pictures)
        {
            // The next start code completes the picture within the same push.
            const Bytes head = picture == 'I' ? Idr(1) : PSlice(1);
            ring.Reset();
            // Dividing first rounds down: 60 percent gives 2621 * 60 = 157'260, just short of the
            // true 157'286. The extra 100 bytes lift the fill over the mark.
            ring.Put(packet.data(), kRingBytes / 100 * percent + 100, 0, 0);
            EXPECT_EQ(Push(Join({head, Pps()})), 0u);
            const Frames frames = Drain();
            // The filling record has at least 100 bytes, so a shorter last record is the picture
            // just pushed. An empty ring means that it was flushed, which also counts as not
            // entered.
            entered += !frames.empty() && frames.back().bytes.size() < 100 ? picture : '.';
        }
        return entered;
    }

    // The input is given pointers to the ring, the recorder and the stage, and the stage one to
    // pcm. They are declared before their users, so they are destroyed after them.
    CPacketRing ring;
    CRecorder recorder;
    CPcmCounter pcm;
    CAudioDecodeStage stage;
    CLiveStreamInput input;
    Bytes packet = Bytes(RingRecord::kAttributeBytes + kMaxFrameBytes);
};

/// The NAL units of the given types, without start codes and trailing zeros.
std::vector<Bytes> NalUnits(std::span<const uint8_t> bytes, std::initializer_list<int> types)
{
    std::vector<Bytes> units;
    const Bytes startCode = {0, 0, 1};
    for (auto code = std::ranges::search(bytes, startCode); !code.empty();)
    {
        const auto next = std::ranges::search(code.end(), bytes.end(), startCode.begin(), startCode.end());
        Bytes unit(code.end(), next.begin());
        // Also strips the extra zero of a four-byte start code that follows. Each unit must hold a
        // nonzero byte, or this would run past its front.
        while (unit.back() == 0)
            unit.pop_back();
        if (std::ranges::count(types, unit[0] & 0x1F) > 0)
            units.push_back(unit);
        code = next;
    }
    return units;
}

TEST_F(LiveInput, EncodedStreamInRandomPiecesGivesAllButTheLastPicture)
{
    const std::pair<std::string, uint32_t> streams[] = {
        {"plain.264", 352}, {"sliced.264", 352}, {"large-704.264", 704}, {"large-1312.264", 1312}};
    for (const auto& [name, width] : streams)
    {
        Start(VIDEO_TYPE_H264, kALaw, kRingBytes, width);
        recorder.video.clear();
        const Bytes stream = Media(name);
        // A fixed seed, so a failure comes back with the same pieces.
        std::mt19937 random(1);
        Frames frames;
        for (std::span<const uint8_t> rest = stream; !rest.empty();)
        {
            const size_t count = std::min<size_t>(1 + random() % 4000, rest.size());
            ASSERT_EQ(Push(rest.first(count)), 0u);
            rest = rest.subspan(count);
            std::ranges::move(Drain(), std::back_inserter(frames));
        }

        const std::vector<ProbedPacket> packets = Probed(name);
        // One fewer than ffprobe lists, since nothing follows the last picture to complete it.
        ASSERT_EQ(frames.size(), packets.size() - 1) << name;
        EXPECT_EQ(recorder.video, frames) << name;
        // The packets lie back to back in the file, so offset is the sum of the sizes before i;
        // the step adds the size of packet i and then moves i on.
        for (size_t i = 0, offset = 0; i < frames.size(); offset += packets[i++].size)
        {
            const auto source = std::span(stream).subspan(offset, packets[i].size);
            EXPECT_EQ(frames[i].key, packets[i].key) << name << " " << i;
            // Slices and sequence parameter sets must match the source. Picture parameter sets may
            // come out repeated, so the next check asks just that key frames have them and other
            // frames do not.
            EXPECT_EQ(NalUnits(frames[i].bytes, {1, 5, 7}), NalUnits(source, {1, 5, 7})) << name << " " << i;
            EXPECT_EQ(NalUnits(frames[i].bytes, {8}).empty(), !packets[i].key) << name << " " << i;
        }
    }
}

// Leading zero bytes (ITU-T H.264 B.1.1), a sender's own head, or the end of a picture where a stream was joined.
TEST_F(LiveInput, BytesBeforeTheFirstStartCodeCostNoPicture)
{
    const Bytes stream = Media("plain.264");
    Start(VIDEO_TYPE_H264);
    ASSERT_EQ(Push(stream), 0u);
    const Frames clean = Drain(); // as ffprobe has it, above
    ASSERT_EQ(clean.at(0).key, 1u);

    const size_t secondPicture = Probed("plain.264").at(0).size;
    const Bytes endOfPicture(stream.begin() + secondPicture - 300, stream.begin() + secondPicture);
    // The 300 bytes must hold no start code of their own, or the parser would rightly find a unit
    // in them.
    ASSERT_TRUE(std::ranges::search(endOfPicture, Bytes{0, 0, 1}).empty());
    const struct
    {
        const char* name;
        Bytes lead;
    } cases[] = {
        {"zero bytes", Bytes(4)},
        {"a head", Join({Text("ZTHD"), Le(stream.size(), 4), Bytes(8)})},
        {"the end of a picture", endOfPicture},
    };
    for (const auto& [name, lead] : cases)
    {
        const Bytes joined = Join({lead, stream});
        for (const bool whole : {true, false})
        {
            SCOPED_TRACE(std::string(name) + (whole ? ", in one push" : ", in pieces of up to 7 bytes"));
            Start(VIDEO_TYPE_H264);
            recorder.video.clear();
            std::mt19937 random(1);
            Frames frames;
            for (std::span<const uint8_t> rest = joined; !rest.empty();)
            {
                const size_t count = whole ? rest.size() : std::min<size_t>(1 + random() % 7, rest.size());
                ASSERT_EQ(Push(rest.first(count)), 0u);
                rest = rest.subspan(count);
                std::ranges::move(Drain(), std::back_inserter(frames));
            }
            EXPECT_EQ(frames, clean);
            EXPECT_EQ(recorder.video, clean);
        }
    }
}

TEST_F(LiveInput, FramesCarryTheTimeOfThePushThatCompletesThem)
{
    Start(VIDEO_TYPE_H264);
    Push(PSlice(10), 1);
    // Completes two pictures: the slice from the push before, which thus gets the time of this
    // one, and PSlice(11). PSlice(12) still waits. The ring shows time 2, the low half, while the
    // recorder gets all 64 bits.
    Push(Join({PSlice(11), PSlice(12)}), 0x7'0000'0002);
    EXPECT_EQ(Drain(), (Frames{{STREAM_KIND_VIDEO, 2, PSlice(10)}, {STREAM_KIND_VIDEO, 2, PSlice(11)}}));
    EXPECT_EQ(recorder.video.at(1).time, 0x7'0000'0002);
}

// A recording begins at a key frame, and needs the parameter sets put before an I picture no more than the stream did.
TEST_F(LiveInput, ParameterSetsBeforeAnIPictureGoToTheDecoderAlone)
{
    Start(VIDEO_TYPE_H264);
    Push(Join({Sps(), Pps(), ISlice(), PSlice()}));
    EXPECT_EQ(Drain(), (Frames{{STREAM_KIND_VIDEO, 0, Join({Sps(), Pps(), ISlice()})}}));
    EXPECT_EQ(recorder.video, (Frames{{STREAM_KIND_VIDEO, 0, ISlice()}}));
}

TEST_F(LiveInput, PushLongerThanTheParseBufferLosesNoFrame)
{
    // The frames come to about 710'000 bytes, so the usual ring of 262'144 could not hold them
    // until Drain.
    Start(VIDEO_TYPE_H264, kALaw, 4 * kRingBytes);
    const Bytes key = Join({Sps(), Pps(), Idr(150'000)});
    ASSERT_EQ(Push(Join({key, PSlice(80'000, 1), PSlice(80'000, 2), PSlice(400'000), PSlice(9), PSlice()})), 0u);
    const Frames expected = {{STREAM_KIND_VIDEO, 0, key, 1},
                             {STREAM_KIND_VIDEO, 0, PSlice(80'000, 1)},
                             {STREAM_KIND_VIDEO, 0, PSlice(80'000, 2)},
                             {STREAM_KIND_VIDEO, 0, PSlice(400'000)},
                             {STREAM_KIND_VIDEO, 0, PSlice(9)}};
    EXPECT_EQ(Drain(), expected);

    Start(VIDEO_TYPE_MJPEG);
    ASSERT_EQ(Push(Jpeg(200'000)), 0u);
    EXPECT_EQ(Drain(), (Frames{{STREAM_KIND_VIDEO, 0, Jpeg(200'000), 1}}));

    Start(VIDEO_TYPE_MPEG4);
    ASSERT_EQ(Push(Join({key, key})), ERR_INPUT_BUFFER_FULL);
    ASSERT_EQ(Push(Join({key, PSlice(80'000), PSlice()})), 0u);
    EXPECT_EQ(ring.RecordCount(), 0u);
}

TEST_F(LiveInput, APictureThatCannotBeHeldIsLostAndTheStreamGoesOn)
{
    const Frames expected = {{STREAM_KIND_VIDEO, 0, PSlice(10, 1)}, {STREAM_KIND_VIDEO, 0, PSlice(10, 2)}};

    const Bytes tooLong = Join({PSlice(10, 1), PSlice(kMaxFrameBytes + 1), PSlice(10, 2), PSlice(10, 3)});
    Start(VIDEO_TYPE_H264);
    // Pieces of half the ring, 131'072 bytes, spread the oversized picture over many pushes, and
    // each of them must still succeed.
    for (size_t start = 0; start < tooLong.size(); start += kRingBytes / 2)
        ASSERT_EQ(Push(std::span(tooLong).subspan(start, std::min<size_t>(kRingBytes / 2, tooLong.size() - start))),
                  0u);
    EXPECT_EQ(Drain(), expected);

    Start(VIDEO_TYPE_H264);
    // The recorder copies frames and so needs memory itself; stopped, it leaves the input as the
    // one that has to cope.
    recorder.state = RECORD_STOPPED;
    const Bytes stream = Join({PSlice(10, 1), PSlice(200'000), PSlice(10, 2), PSlice(10, 3)});
    uint32_t result = 0;
    {
        CAllocationProbe memory;
        memory.FailAfter(0);
        result = Push(stream);
    }
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(Drain(), expected) << "without memory";
}

TEST_F(LiveInput, GateDropsAndFlushesWhileTheRecordingGetsEveryFrame)
{
    Start(VIDEO_TYPE_H264);
    Push(Join({Sps(), Pps()}));
    EXPECT_EQ(PushAtFill(59, "IPPP"), "IPPP");
    // At 60 percent the first P still enters and the next two are dropped. The key frame enters
    // and so does the P behind it, then dropping begins again.
    EXPECT_EQ(PushAtFill(60, "PPPIPPP"), "P..IP..");
    // The low fill alone does not end the dropping: both P pictures ahead of the key frame are
    // still lost.
    EXPECT_EQ(PushAtFill(10, "PPIPPP"), "..IPPP") << "dropping ends behind a key frame";
    EXPECT_EQ(PushAtFill(90, "P"), ".");
    EXPECT_EQ(PushAtFill(10, "PPIPP"), "..IPP") << "after a flush nothing passes before a key frame";

    // The threshold counts hundredths of a percent, so 100 is 1 percent. PushAtFill(1) puts 2721
    // bytes in the ring, 1.04 percent, which is enough to start dropping.
    input.SetDropThreshold(100);
    EXPECT_EQ(PushAtFill(1, "IPPP"), "IP..");
    input.SetFlowControlOff(1);
    EXPECT_EQ(PushAtFill(95, "PPP"), "PPP");
    // All pictures pushed so far, dropped or not: 4 + 7 + 6 + 1 + 5 + 4 + 3 = 30.
    EXPECT_EQ(recorder.video.size(), 30u);

    recorder.state = RECORD_STOPPED;
    PushAtFill(0, "IP");
    EXPECT_EQ(recorder.video.size(), 30u);
}

TEST_F(LiveInput, DroppingEndsInAStreamWithDelimiters)
{
    const Bytes delimiter = Nal(0x09, 1);
    Start(VIDEO_TYPE_H264);
    // With 0 any fill reaches the threshold, so dropping is on before the key picture is complete.
    // That picture is completed by the next push, after the threshold has gone back up.
    input.SetDropThreshold(0);
    Push(Join({delimiter, Sps(), Pps(), Idr()}));
    input.SetDropThreshold(6000);
    for (uint32_t picture = 0; picture < 4; ++picture)
        Push(Join({delimiter, PSlice(10, picture)}));

    const Frames frames = Drain();
    // From the key picture on, eight units are complete: itself, four delimiters and slices 0 to
    // 2. One of them does not enter. Slice 3 still waits for its end.
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[0].key, 1u);
    EXPECT_EQ(frames[5].bytes, PSlice(10, 2));
}

TEST_F(LiveInput, StalledConsumerFindsTheRingFlushedToAKeyFrame)
{
    Start(VIDEO_TYPE_H264);
    Push(Join({Sps(), Pps()}));
    bool flushed = false;
    for (uint32_t picture = 0; !flushed; ++picture)
    {
        const uint32_t before = ring.RecordCount();
        ASSERT_EQ(Push(picture % 5 == 0 ? Idr(10'000) : PSlice(3000), picture), 0u);
        // Each push completes the picture before it, so push number n, counted from 0, leaves n
        // pictures recorded, whatever the ring did with them.
        ASSERT_EQ(recorder.video.size(), picture);
        flushed = ring.RecordCount() < before;
    }
    // Nothing has read the ring so far. The slice behind Idr() completes it, so a key frame is
    // there to lead whatever Drain finds.
    for (const Bytes& picture : {PSlice(), Idr(), PSlice(), PSlice()})
        Push(picture);
    EXPECT_EQ(Drain().at(0).key, 1u);
}

TEST_F(LiveInput, RefusedPushesChangeNothing)
{
    const Bytes p = PSlice();
    const VideoInfo none = {VIDEO_TYPE_NONE, 288, 352};
    EXPECT_EQ(Push(p), ERR_NULL_POINTER);
    EXPECT_EQ(PushAudio(p), ERR_NULL_POINTER);

    Start(VIDEO_TYPE_H264, kALaw, 1024);
    Push(p);
    EXPECT_EQ(input.SetStreamFormat(&none, &kALaw), ERR_INVALID_PARAM);
    EXPECT_EQ(input.PushVideo(nullptr, 1, 0, 0), ERR_NULL_POINTER);
    EXPECT_EQ(input.PushVideo(p.data(), 0, 0, 0), ERR_INVALID_PARAM);
    EXPECT_EQ(input.PushVideo(p.data(), 4'713'973, 0, 0), ERR_INVALID_PARAM);
    EXPECT_EQ(Push(Filler(1013)), ERR_INPUT_BUFFER_FULL);
    // Completes the p pushed before the refusals. The ring then holds just that p, so the refused
    // bytes left nothing in the parser.
    EXPECT_EQ(Push(PSlice(1008)), 0u);
    EXPECT_EQ(Drain(), (Frames{{STREAM_KIND_VIDEO, 0, p}}));

    EXPECT_EQ(PushAudio(Filler(7681)), ERR_INVALID_PARAM);
    // Shorter than the 4-byte head, so it is accepted but has no samples to decode.
    EXPECT_EQ(PushAudio(Filler(3)), 0u);
    EXPECT_EQ(pcm.bytes, 0u);

    input.Reset();
    EXPECT_EQ(Push(p), ERR_NULL_POINTER);
}

TEST_F(LiveInput, AudioGoesOnAfterPacketsOfSeveralFrames)
{
    constexpr AudioFormat kPlayerDefault = {AUDIO_TYPE_G711A, 8000, 16, 16000, 2, 1, 0, 20, 0};
    for (const AudioFormat& format : {kALaw, kPlayerDefault})
    {
        Start(VIDEO_TYPE_H264, format);
        // Assigning resets the counters in the same object, so the stage's pointer to it stays
        // good.
        pcm = {};
        for (int packets = 0; packets < 4; ++packets)
            EXPECT_EQ(PushAudio(Filler(4 + 800)), 0u);
        EXPECT_EQ(pcm.bytes, 4 * 800 * sizeof(int16_t));

        pcm.full = true;
        // The refused packet must leave nothing behind: the next one gives exactly its own 320
        // samples of 2 bytes each.
        EXPECT_EQ(PushAudio(Filler(4 + 960)), ERR_NO_BUFFER);
        pcm = {};
        EXPECT_EQ(PushAudio(Filler(4 + 320)), 0u);
        EXPECT_EQ(pcm.bytes, 320 * sizeof(int16_t));
    }
}

TEST_F(LiveInput, RawAudioKeepsItsHeadAndFramedAudioGetsANewOne)
{
    Start(VIDEO_TYPE_H264);
    Push(PSlice());
    PushAudio(Join({{9, 9, 9, 9}, Filler(320)}));
    input.SetAudioRawMode(1);
    input.SetAudioDecodeStage(nullptr);
    EXPECT_EQ(PushAudio(Filler(168)), ERR_NULL_POINTER);
    // The sender's head of four 9s is replaced. The new one ends in A0 00, little-endian 160, half
    // of the 320 bytes behind it. In raw mode the packet is recorded as it came, even though the
    // missing stage makes the push fail.
    EXPECT_EQ(recorder.audio, (std::vector{Join({{0, 1, 0xA0, 0}, Filler(320)}), Filler(168)}));
}

TEST_F(LiveInput, PushesAllocateNothing)
{
    Start(VIDEO_TYPE_H264);
    recorder.state = RECORD_STOPPED;
    const Bytes video = Join({Sps(), Pps(), Idr(9000), PSlice(500)});
    const Bytes audio = Filler(324);
    // Goes ahead of the probe, so that anything set up by the first packet is not counted.
    PushAudio(audio);

    const CAllocationProbe allocations;
    // Nobody drains the ring, and 50 rounds of about 9'500 bytes exceed its 262'144, so the count
    // also covers pushes into a ring that has no room for everything.
    for (int round = 0; round < 50; ++round)
    {
        Push(video);
        PushAudio(audio);
    }
    EXPECT_EQ(allocations.Count(), 0u);
}

TEST_F(LiveInput, VideoAudioAndControlComeFromThreeThreads)
{
    constexpr size_t kPushes = 500;
    Start(VIDEO_TYPE_MJPEG);
    std::thread video([&] {
        for (size_t i = 0; i < kPushes; ++i)
            Push(Jpeg(10));
    });
    std::thread audio([&] {
        for (size_t i = 0; i < kPushes; ++i)
            PushAudio(Filler(324));
    });
    // Changes the threshold and flips flow control while both pushing threads run. No picture may
    // be lost to this, even at a threshold of 0, because every JPEG picture is a key frame.
    for (uint32_t i = 0, off = 0; i < kPushes; ++i)
    {
        input.SetDropThreshold(int32_t(i));
        input.GetFlowControlOff(&off);
        input.SetFlowControlOff(!off);
    }
    // Both threads must end before the counts are read, as neither pcm.bytes nor the fixture's
    // packet buffer has a lock.
    video.join();
    audio.join();
    EXPECT_EQ(Drain().size(), kPushes);
    EXPECT_EQ(pcm.bytes, kPushes * 640);
}

} // namespace
} // namespace zt::test
