#include <complex>
#include <numbers>

#include "audio/audio_fixtures.h"
#include "audio/talk_controller.h"
#include "audio/wave_out_player.h"

// These tests need the sound server of scripts/run, whose microphone hears what is played.

namespace zt::test
{
namespace
{

constexpr size_t kBlockSamples = 320;
constexpr double kAmplitude = 8000;

/// 1700 Hz: a whole number of turns in a block, and a pitch that no other test plays.
constexpr double kTurnPerSample = 2 * std::numbers::pi * 1700 / 8000;

double ToneAmplitude(const Samples& block)
{
    std::complex<double> sum;
    for (size_t i = 0; i < block.size(); ++i)
        sum += std::polar(1.0, kTurnPerSample * i) * static_cast<double>(block[i]);
    return 2 * std::abs(sum) / block.size();
}

TEST(RealSound, ATonePlaysAtItsPaceAndIsCaptured)
{
    constexpr size_t kBlocks = 25;
    Samples tone(kBlockSamples);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(kAmplitude * std::sin(kTurnPerSample * i));

    CTalkListener listener;
    CTalkController talk;
    talk.SetAudioFormat(&kPcm);
    ASSERT_EQ(talk.Start(&listener), 0u);
    ASSERT_TRUE(listener.AwaitFrames(1));

    // The second round shows that a device that has been closed plays again.
    CWaveOutPlayer player;
    player.SetBacklogSkip(false);
    for (size_t round = 1; round <= 2; ++round)
    {
        for (size_t i = 0; i < kBlocks; ++i)
            player.GetRing()->Put(ToBytes(tone), 0);
        const auto start = std::chrono::steady_clock::now();
        player.Start();
        ASSERT_TRUE(Eventually([&] { return player.IsDrained(); }));
        EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kBlocks * 40 * 3 / 4));

        // A busy machine may lose a little on the way back.
        const auto isTone = [](const Bytes& frame) { return ToneAmplitude(ToSamples(frame)) > kAmplitude / 2; };
        const auto heard = [&] { return static_cast<size_t>(std::ranges::count_if(listener.Now().frames, isTone)); };
        EXPECT_TRUE(Eventually([&] { return heard() >= round * kBlocks * 3 / 4; })) << heard();
        player.Stop();
    }
    EXPECT_EQ(talk.Stop(), 0u);
}

} // namespace
} // namespace zt::test
