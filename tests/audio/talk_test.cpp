/*
 * Drives a talk controller against a fake sound device and compares what reaches its listener with
 * what the exported encoders make of the same speech. The fixture owns the device, a listener and
 * a controller; speech goes into the device, comes back coded through the listener's callback and
 * is read from the listener's snapshot. Frames arrive asynchronously, so a test awaits them before
 * it looks at results. The later tests stop, restart or throw from inside the callback, race two
 * stops, and destroy a controller in mid-call.
 */
#include <atomic>
#include <stdexcept>

#include "audio/audio_fixtures.h"
#include "audio/talk_controller.h"
#include "support/fake_sound.h"
#include "ztplayer/amr.h"
#include "ztplayer/voice.h"

namespace zt::test
{
namespace
{

using States = std::vector<uint32_t>;

constexpr size_t kBlockSamples = 320;

/// What the exported encoders make of each block. An AMR mode is given as its negative.
std::vector<Bytes> CodeBlocks(Samples pcm, int mode)
{
    Bytes voice(VOICE_STATE_SIZE);
    void* amr = nullptr;
    VN_VOICE_EncReset(voice.data(), mode);
    AMR_Encode_Init(&amr, 0);
    std::vector<Bytes> frames;
    for (size_t at = 0; at < pcm.size(); at += kBlockSamples)
    {
        Bytes& frame = frames.emplace_back(VOICE_MAX_FRAME_SIZE);
        if (mode > 0)
        {
            VN_VOICE_EncodeFrame(voice.data(), &pcm[at], frame.data(), kBlockSamples);
            // The third head byte counts the payload in 16-bit words: 320 A-law codes make 160
            // words, so the frame is cut to 4 + 2 * 160 = 324 bytes.
            frame.resize(4 + 2 * frame[2]);
            continue;
        }
        // A block holds two AMR frames, the second written right behind the first. The encoder
        // clears the low bits of its input in place, so the samples are taken by value.
        const int size = AMR_Encode_Frame(amr, &pcm[at], frame.data(), -mode, AMR_FORMAT_MMS);
        frame.resize(size + AMR_Encode_Frame(amr, &pcm[at + AMR_FRAME_SAMPLES], &frame[size], -mode, AMR_FORMAT_MMS));
    }
    AMR_Encode_Exit(&amr);
    return frames;
}

class Talk : public testing::Test
{
protected:
    Talk()
    {
        speech.resize(3 * kBlockSamples);
        talk.SetEventSink(&listener);
        talk.SetAudioFormat(&kAlaw);
    }

    /// One call in this format, in which the three blocks of speech are said.
    std::vector<Bytes> Call(const AudioFormat& format)
    {
        CTalkListener peer;
        EXPECT_EQ(talk.SetAudioFormat(&format), 0u);
        EXPECT_EQ(talk.Start(&peer), 0u);
        Say();
        EXPECT_TRUE(peer.AwaitFrames(3));
        EXPECT_EQ(talk.Stop(), 0u);
        // The stamps step by 20 per block in each format tried, at 16 kHz with two channels too.
        EXPECT_EQ(peer.Now().times, (std::vector<int64_t>{0, 20, 40}));
        EXPECT_EQ(sound.Now().format, (PcmFormat{format.u32SampleRate, format.u32Channels}));
        return peer.Now().frames;
    }

    void Say() { sound.Speak(ToBytes(speech)); }

    Samples speech = LoadSpeech();
    CFakeSound sound;
    CTalkListener listener;
    // Declared last and therefore destroyed first, while the device it refers to and the listener
    // still exist.
    CTalkController talk{sound};
};

TEST_F(Talk, CodesEveryBlockWholeInTheTalkFormat)
{
    EXPECT_EQ(Call(kAlaw), CodeBlocks(speech, VOICE_MODE_G711A));
    EXPECT_EQ(Call(kAdpcm), CodeBlocks(speech, VOICE_MODE_DVI4));
    EXPECT_EQ(Call(kG726), CodeBlocks(speech, VOICE_MODE_G726_16_MSB));
    // 6400 bit/s lies between the 5.9 and 6.7 kbit/s modes; the lower one is expected although the
    // higher is nearer.
    EXPECT_EQ(Call({AUDIO_TYPE_AMR, 8000, 0, 6400, 16, 1}), CodeBlocks(speech, -AMR_MODE_MR59));
    EXPECT_EQ(Call({AUDIO_TYPE_AMR, 8000, 0, 12200, 32, 1}), CodeBlocks(speech, -AMR_MODE_MR122));
    EXPECT_EQ(Call({AUDIO_TYPE_PCM, 16000, 16, 512000, 4, 2})[0], ToBytes(std::span(speech).first(kBlockSamples)));
}

TEST_F(Talk, MutedFramesKeepTheirHeads)
{
    ASSERT_EQ(talk.SetMute(1), 0u);
    EXPECT_EQ(talk.SetMute(2), ERR_INVALID_PARAM);
    // Muted A-law keeps its head and its size, but the payload is zero bytes rather than the codes
    // of silent samples. Muted AMR is different: there the encoder runs on zero samples.
    Bytes headOnly = {0, 1, 160, 0};
    headOnly.resize(324);
    EXPECT_EQ(Call(kAlaw), std::vector(3, headOnly));
    EXPECT_EQ(Call(kAmr), CodeBlocks(Samples(speech.size()), -AMR_MODE_MR122));
}

TEST_F(Talk, OnlyRealChangesSucceedAndAreReported)
{
    // 20000 bit/s is none of the G.726 rates of 16, 24, 32 and 40 kbit/s. Start is the call that
    // must report it.
    const AudioFormat oddG726 = {AUDIO_TYPE_G726, 8000, 2, 20000, 1, 1};
    EXPECT_EQ(talk.Stop(), ERR_NOT_ALLOWED);
    EXPECT_EQ(talk.Start(nullptr), ERR_NULL_POINTER);
    talk.SetAudioFormat(&oddG726);
    EXPECT_EQ(talk.Start(&listener), ERR_INVALID_PARAM);
    talk.SetAudioFormat(&kAlaw);
    sound.Change([](auto& state) { state.present = false; });
    EXPECT_EQ(talk.Start(&listener), ERR_NULL_POINTER);
    sound.Change([](auto& state) { state.present = true; });

    uint32_t state = 0;
    EXPECT_EQ(talk.Start(&listener), 0u);
    EXPECT_EQ(talk.Start(&listener), ERR_NOT_ALLOWED);
    EXPECT_EQ(talk.SetAudioFormat(&kAmr), ERR_NOT_ALLOWED);
    talk.GetState(&state);
    EXPECT_EQ(state, TALK_RUNNING);
    EXPECT_EQ(talk.Stop(), 0u);
    EXPECT_EQ(sound.Now().openStreams, 0u);
    // The refused calls leave no trace: one start and one stop are all that the sink hears.
    EXPECT_EQ(listener.Now().states, (States{1, 0}));
}

TEST_F(Talk, TheListenerMayStopStartAndThrow)
{
    int calls = 0;
    // The first frame throws and is not recorded, yet the call goes on. The second, stamped 20,
    // stops and restarts the call, so the third is stamped 0 again; it stops for good, and the
    // remaining three blocks go unheard. Stop has to work from inside the callback without waiting
    // for that callback to end.
    listener.onFrame = [&] {
        if (++calls == 1)
            throw std::runtime_error("from the host");
        EXPECT_EQ(talk.Stop(), 0u);
        if (calls == 2)
        {
            EXPECT_EQ(talk.Start(&listener), 0u);
        }
    };
    talk.Start(&listener);
    Say();
    Say();
    ASSERT_TRUE(listener.AwaitFrames(2));
    EXPECT_EQ(talk.Stop(), ERR_NOT_ALLOWED);

    const auto heard = listener.Now();
    const auto blocks = CodeBlocks(speech, VOICE_MODE_G711A);
    EXPECT_EQ(heard.frames, (std::vector{blocks[1], blocks[2]}));
    EXPECT_EQ(heard.times, (std::vector<int64_t>{20, 0}));
    EXPECT_EQ(heard.states, (States{1, 0, 1, 0}));
}

TEST_F(Talk, RacingStopsSucceedOnceAndAllOutlastTheListener)
{
    std::atomic<bool> inListener = false;
    listener.onFrame = [&] {
        inListener = true;
        // The sleep widens the window in which a Stop could return while the listener is still
        // running.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        inListener = false;
    };
    for (size_t round = 0; round < 40; ++round)
    {
        // The listener is shared by all rounds and its frames add up, so each round waits for one
        // more than before.
        const size_t before = listener.Now().frames.size();
        ASSERT_EQ(talk.Start(&listener), 0u);
        Say();
        ASSERT_TRUE(listener.AwaitFrames(before + 1));

        std::atomic<int> successes = 0;
        const auto stop = [&] {
            successes += talk.Stop() == 0;
            EXPECT_FALSE(inListener);
        };
        {
            // Both threads are joined at the end of this scope, before the successes are read.
            const std::jthread first(stop), second(stop);
        }
        ASSERT_EQ(successes, 1);
    }
}

TEST_F(Talk, DestructionEndsACallThatKeepsRestartingItself)
{
    auto restarting = std::make_unique<CTalkController>(sound);
    // The raw pointer is captured because unique_ptr::reset clears the smart pointer before it
    // deletes the controller, while callbacks may still be running.
    listener.onFrame = [&, controller = restarting.get()] {
        controller->Stop();
        Say();
        controller->Start(&listener);
    };
    restarting->SetAudioFormat(&kAlaw);
    restarting->Start(&listener);
    Say();
    ASSERT_TRUE(listener.AwaitFrames(5));
    restarting.reset();
    EXPECT_EQ(sound.Now().openStreams, 0u);
}

TEST_F(Talk, EachMixerLineHasOneVolume)
{
    talk.SetSpeakerVolume(30000, 5);
    talk.SetMicVolume(20000, 5);
    // The failure marker is no volume: the 20000 set before must survive it.
    talk.SetMicVolume(IMixer::kReadFailed, 5);
    uint32_t left = 0, right = 0;
    EXPECT_EQ(talk.GetSpeakerVolume(&left, &right), 0u);
    EXPECT_EQ(std::pair(left, right), std::pair(30000u, 30000u));
    EXPECT_EQ(talk.GetMicVolume(nullptr, &right), 0u);
    EXPECT_EQ(right, 20000u);
    EXPECT_EQ(talk.GetMicVolume(nullptr, nullptr), ERR_NULL_POINTER);
}

} // namespace
} // namespace zt::test
