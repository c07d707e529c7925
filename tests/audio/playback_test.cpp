#include "audio/audio_decode_stage.h"
#include "audio/audio_fixtures.h"
#include "audio/audio_reframer.h"
#include "audio/wave_out_player.h"
#include "support/allocation_probe.h"
#include "support/fake_sound.h"
#include "ztplayer/amr.h"

namespace zt::test
{
namespace
{

using State = CFakeSound::State;

struct CodedSound
{
    Bytes stream; ///< Without voice heads.
    Bytes pcm;    ///< What the exported decoder makes of it.
};

CodedSound CodeVoice(VoiceMode mode, size_t frameSamples = 320)
{
    Samples pcm = LoadSpeech();
    pcm.resize(pcm.size() / frameSamples * frameSamples);
    Bytes encoder(VOICE_STATE_SIZE), decoder(VOICE_STATE_SIZE), frame(VOICE_MAX_FRAME_SIZE), stream;
    VN_VOICE_EncReset(encoder.data(), mode);
    VN_VOICE_DecReset(decoder.data(), mode);
    for (size_t at = 0; at < pcm.size(); at += frameSamples)
    {
        uint16_t count = 0;
        VN_VOICE_EncodeFrame(encoder.data(), &pcm[at], frame.data(), static_cast<int16_t>(frameSamples));
        Append(stream, std::span(frame).subspan(4, 2 * frame[2]));
        VN_VOICE_DecodeFrame(decoder.data(), frame.data(), &pcm[at], &count);
    }
    return {stream, ToBytes(pcm)};
}

CodedSound CodeAmr()
{
    Samples pcm = LoadSpeech();
    Bytes stream(pcm.size() / AMR_FRAME_SAMPLES * 32);
    void *encoder = nullptr, *decoder = nullptr;
    AMR_Encode_Init(&encoder, 0);
    AMR_Decode_Init(&decoder);
    for (size_t i = 0; i < stream.size() / 32; ++i)
    {
        AMR_Encode_Frame(encoder, &pcm[i * AMR_FRAME_SAMPLES], &stream[i * 32], AMR_MODE_MR122, AMR_FORMAT_MMS);
        AMR_Decode_Frame(decoder, &stream[i * 32], &pcm[i * AMR_FRAME_SAMPLES], AMR_FORMAT_MMS);
    }
    AMR_Encode_Exit(&encoder);
    AMR_Decode_Exit(&decoder);
    return {stream, ToBytes(pcm)};
}

bool IsSilent(const Bytes& block)
{
    return block == Bytes(block.size());
}

class Playback : public testing::Test
{
protected:
    Playback()
    {
        stage.SetOutputRing(player.GetRing());
        player.SetWatermarks(0, 2000);
        player.SetBacklogSkip(false);
        Use(kPcm);
    }

    void Use(const AudioFormat& format)
    {
        ASSERT_EQ(stage.CreateDecoder(&format), 0u);
        player.SetFormat(stage.GetOutputFormat());
        reframer.Setup(&format);
    }

    uint32_t Queue(const Bytes& frame, uint32_t timeLow = 0, uint32_t timeHigh = 0)
    {
        return stage.DecodeAndQueue(frame.data(), static_cast<uint32_t>(frame.size()), timeLow, timeHigh);
    }

    void PushUnevenly(Bytes stream)
    {
        CFrameDesc frame;
        for (size_t at = 0, size = 1; at < stream.size(); at += size, size = size * 7 % 997)
        {
            const CFrameDesc chunk = Describe(std::span(stream).subspan(at, std::min(size, stream.size() - at)));
            for (uint32_t result = reframer.Feed(&chunk, &frame); result == 0; result = reframer.Feed(nullptr, &frame))
                ASSERT_EQ(Queue(BytesOf(frame)), 0u);
        }
    }

    /// Plays all that is queued, and returns the blocks heard since the last time.
    std::vector<Bytes> PlayOut()
    {
        sound.Change([](State& state) { state.playsAtOnce = true; });
        player.Start();
        EXPECT_TRUE(Eventually([&] { return player.IsDrained(); }));
        player.Stop();
        EXPECT_TRUE(sound.WaitUntil([](const State& state) { return state.openStreams == 0; }));
        std::vector<Bytes> played;
        sound.Change([&](State& state) { played.swap(state.played); });
        return played;
    }

    Bytes PlayOutSound()
    {
        Bytes pcm;
        for (const Bytes& block : PlayOut())
            Append(pcm, IsSilent(block) ? Bytes{} : block);
        return pcm;
    }

    [[nodiscard]] bool AwaitPending(size_t blocks)
    {
        return sound.WaitUntil([&](const State& state) { return state.pending.size() == blocks; });
    }

    CFakeSound sound;
    CWaveOutPlayer player{sound};
    CAudioDecodeStage stage;
    CAudioReframer reframer;
};

TEST_F(Playback, EveryTypeReachesTheDeviceWholeOrAsZerosWhenMuted)
{
    const Bytes speech = ToBytes(LoadSpeech());
    Bytes stereo = speech;
    stereo.resize(4 * 7680);
    const std::pair<AudioFormat, CodedSound> cases[] = {
        {kAlaw, CodeVoice(VOICE_MODE_G711A)},
        {{AUDIO_TYPE_G711U, 16000, 8, 128000, 1, 1}, CodeVoice(VOICE_MODE_G711U)},
        {kAdpcm, CodeVoice(VOICE_MODE_DVI4, 328)},
        {kG726, CodeVoice(VOICE_MODE_G726_16_MSB)},
        {{AUDIO_TYPE_G726, 8000, 3, 24000, 3, 1}, CodeVoice(VOICE_MODE_G726_24_MSB)},
        {{AUDIO_TYPE_G726, 8000, 4, 32000, 1, 1}, CodeVoice(VOICE_MODE_G726_32_MSB)},
        {{AUDIO_TYPE_G726, 8000, 5, 40000, 5, 1}, CodeVoice(VOICE_MODE_G726_40_MSB)},
        {kAmr, CodeAmr()},
        {kPcm, {speech, speech}},
        {{AUDIO_TYPE_PCM, 48000, 16, 1536000, 4, 2}, {stereo, stereo}},
    };
    for (const auto& [format, coded] : cases)
    {
        SCOPED_TRACE(std::to_string(format.u32AudioType) + " " + std::to_string(format.u32BitRate));
        EXPECT_TRUE(CAudioDecodeStage::CanDecode(format));
        Use(format);
        player.SetMute(0);
        player.Start();
        PushUnevenly(coded.stream);
        EXPECT_EQ(PlayOutSound(), coded.pcm);
        EXPECT_EQ(sound.Now().format, (PcmFormat{format.u32SampleRate, format.u32Channels}));

        player.SetMute(1);
        PushUnevenly(coded.stream);
        Bytes muted;
        for (const Bytes& block : PlayOut())
            Append(muted, block);
        EXPECT_TRUE(IsSilent(muted));
        EXPECT_GE(muted.size(), coded.pcm.size());
    }
}

TEST_F(Playback, AFrameRefusedByAFullRingIsUntouchedAndPlaysLater)
{
    // G.726 shows a frame that was rewritten or decoded twice.
    const CodedSound coded = CodeVoice(VOICE_MODE_G726_16_MSB);
    const Bytes filler(7680, 1);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(Queue(filler), 0u);
    Use(kG726);

    Bytes heard;
    int refusals = 0;
    for (size_t at = 0; at < coded.stream.size(); at += 80)
    {
        Bytes frame = {0, 1, 40, 0};
        Append(frame, std::span(coded.stream).subspan(at, 80));
        const Bytes original = frame;
        for (uint32_t result = Queue(frame); result != 0; result = Queue(frame), ++refusals)
        {
            ASSERT_EQ(result, ERR_NO_BUFFER);
            Append(heard, PlayOutSound());
        }
        ASSERT_EQ(frame, original);
    }
    Append(heard, PlayOutSound());
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(Bytes(heard.begin() + 16 * filler.size(), heard.end()), coded.pcm);
}

TEST_F(Playback, ALongAmrChunkPlaysWhole)
{
    CodedSound coded = CodeAmr();
    Append(coded.stream, Bytes(31, 0x3C));
    Use(kAmr);
    ASSERT_EQ(Queue(coded.stream), 0u);
    EXPECT_EQ(PlayOutSound(), coded.pcm);
}

TEST_F(Playback, RefusedFramesQueueNothing)
{
    const AudioFormat mpeg4 = {AUDIO_TYPE_MPEG4, 8000, 16, 64000, 1, 1};
    const AudioFormat oddG726 = {AUDIO_TYPE_G726, 8000, 2, 20000, 1, 1};
    Bytes voiceFrame = {0, 1, 40, 0};
    voiceFrame.resize(84);
    const std::tuple<AudioFormat, Bytes, uint32_t> cases[] = {
        {kPcm, Bytes(7681), ERR_INVALID_PARAM},
        {kAlaw, {0, 1}, ERR_OPERATE_FAILED},
        {kAlaw, Bytes(voiceFrame.begin(), voiceFrame.end() - 1), ERR_OPERATE_FAILED},
        {mpeg4, voiceFrame, ERR_OPERATE_FAILED},
        {oddG726, voiceFrame, ERR_OPERATE_FAILED},
        {kAmr, Bytes(32, 0x4C), ERR_UNSPECIFIED},
        {kAmr, Bytes(31, 0x3C), ERR_UNSPECIFIED},
        {kAmr, Bytes(1000, 0x7C), ERR_INVALID_PARAM},
    };
    for (const auto& [format, frame, code] : cases)
    {
        Use(format);
        EXPECT_EQ(Queue(frame), code) << format.u32AudioType << " " << frame.size();
    }
    stage.DestroyDecoder();
    EXPECT_EQ(Queue(voiceFrame), ERR_NULL_POINTER);
    EXPECT_TRUE(player.IsDrained());
    EXPECT_FALSE(CAudioDecodeStage::CanDecode(mpeg4) || CAudioDecodeStage::CanDecode(oddG726));
}

TEST_F(Playback, StopPausesAndTheClockFollowsWhatIsHeard)
{
    const auto clock = [&] {
        uint64_t time = 1;
        player.GetCurrentTime(&time);
        return time;
    };
    Bytes rest;
    for (uint8_t n = 1; n <= 9; ++n)
    {
        Queue(Bytes(320, n), n, /*timeHigh*/ 1);
        Append(rest, Bytes(n > 2 ? 320 : 0, n));
    }
    player.Start();
    ASSERT_TRUE(AwaitPending(5));
    sound.Change([](State& state) { state.PlayBlocks(2); });
    ASSERT_TRUE(AwaitPending(5));
    uint32_t queued = 0;
    player.GetQueuedCount(&queued);
    EXPECT_EQ(queued, 2u);
    EXPECT_EQ(clock(), 0x100000003u);
    EXPECT_EQ(player.GetFlow(), AudioFlow::Playing);
    EXPECT_EQ(player.Flush(), ERR_NOT_ALLOWED);

    player.Stop();
    EXPECT_EQ(clock(), 0u);
    EXPECT_EQ(player.GetFlow(), AudioFlow::Stopped);
    ASSERT_TRUE(AwaitPending(0));
    sound.Change([](State& state) { state.played.clear(); });
    EXPECT_EQ(PlayOutSound(), rest);

    Queue(rest);
    EXPECT_EQ(player.Flush(), 0u);
    EXPECT_TRUE(player.IsDrained());
}

TEST_F(Playback, ADeviceThatIsUnpluggedOrStallsIsReported)
{
    for (int i = 0; i < 9; ++i)
        Queue(Bytes(320, 1));
    player.Start();
    ASSERT_TRUE(AwaitPending(5));
    sound.Change([](State& state) { state.present = false; });
    EXPECT_TRUE(Eventually([&] { return player.GetFlow() == AudioFlow::NoDevice; }));

    // This one stalls after a block, is opened once more, and then plays nothing.
    player.Stop();
    sound.Change([](State& state) { state.present = true; });
    player.Start();
    ASSERT_TRUE(AwaitPending(5));
    sound.Change([](State& state) { state.PlayBlocks(1); });
    EXPECT_TRUE(Eventually([&] { return player.GetFlow() == AudioFlow::NoDevice; }));
    EXPECT_EQ(sound.Now().outputsOpened, 3u);
}

TEST_F(Playback, APlayerWithoutSoundTakesNoDeviceThreadOrMemory)
{
    const CAllocationProbe probe;
    player.Start();
    EXPECT_EQ(player.GetFlow(), AudioFlow::Waiting);
    player.Stop();
    player.Flush();
    EXPECT_EQ(probe.Count(), 0u);
    EXPECT_EQ(sound.Now().outputsOpened, 0u);
}

TEST_F(Playback, TheDeviceIsClosedWhileNoSoundArrives)
{
    sound.Change([](State& state) { state.playsAtOnce = true; });
    player.Start();
    for (size_t burst = 1; burst <= 2; ++burst)
    {
        Queue(Bytes(320, 1));
        ASSERT_TRUE(
            sound.WaitUntil([&](const State& now) { return now.outputsOpened == burst && now.openStreams == 0; }));
        EXPECT_EQ(player.GetFlow(), AudioFlow::Waiting);
    }
    EXPECT_EQ(std::ranges::count(sound.Now().played, Bytes(320, 1)), 2);
}

TEST_F(Playback, RacingControlsNeverSilenceIt)
{
    sound.Change([](State& state) { state.playsAtOnce = true; });
    const auto control = [&] {
        for (int i = 0; i < 200; ++i)
        {
            player.Start();
            std::this_thread::yield();
            player.SetMute(i % 2 == 0);
            player.Stop();
            player.Flush();
        }
    };
    {
        const std::jthread first(control), second(control);
        for (int i = 0; i < 2000; ++i, std::this_thread::yield())
            Queue(Bytes(32, 1));
    }
    PlayOut();

    for (uint8_t n = 1; n <= 50; ++n)
    {
        player.Start();
        Queue(Bytes(32, n));
        ASSERT_EQ(PlayOutSound(), Bytes(32, n));
    }
}

} // namespace
} // namespace zt::test
