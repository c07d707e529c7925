// The whole player over a fake screen and fake sound devices, for what the exports cannot show.

#include "engine/player.h"

#include <numeric>

#include <gtest/gtest.h>

#include "engine/contained.h"
#include "support/allocation_probe.h"
#include "support/chunk_writer.h"
#include "support/fake_graphics.h"
#include "support/fake_sound.h"

namespace zt::test
{
namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Player : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(player.Startup(), 0u);
        player.SetStateCallBack(OnState, &ended);
    }

    void TearDown() override { player.Shutdown(); }

    static uint32_t ZT_CALL OnState(PlayerHandle, uint32_t, uint32_t state, void* ended)
    {
        if (state == PLAY_STATE_FILE_STOPPED)
            static_cast<CEvent*>(ended)->Set();
        return 0;
    }

    void Play(const std::string& name)
    {
        ASSERT_EQ(player.OpenFile(MediaPath("player/" + name).c_str()), 0u);
        ASSERT_EQ(player.Play(0), 0u);
    }

    /// Runs the speaker, a block every few milliseconds, until the file has ended.
    [[nodiscard]] bool ListenToTheEnd()
    {
        for (const auto deadline = Clock::now() + 30s; Clock::now() < deadline;)
        {
            if (ended.WaitFor(10ms))
                return true;
            sound.Change([](CFakeSound::State& state) { state.PlayBlocks(1); });
        }
        return false;
    }

    /// Without the blocks of zeros that bridge a dry ring.
    Bytes Heard()
    {
        Bytes heard;
        for (const Bytes& block : sound.Now().played)
            if (std::ranges::any_of(block, std::identity()))
                heard.insert(heard.end(), block.begin(), block.end());
        return heard;
    }

    CEvent ended;
    CFakeGraphics graphics;
    CFakeSound sound;
    CPlayer player{graphics, sound};
};

TEST_F(Player, AFilesSoundIsHeardWholeAcrossAPause)
{
    for (const char* name : {"sound.avi", "sound-only.asf"})
    {
        SCOPED_TRACE(name);
        Play(name);
        ASSERT_TRUE(sound.WaitUntil([](const auto& state) { return !state.pending.empty(); }));
        ASSERT_EQ(player.Pause(), 0u);
        ASSERT_TRUE(sound.WaitUntil([](const auto& state) { return state.openStreams == 0; }));
        ASSERT_EQ(player.Play(0), 0u);
        ASSERT_TRUE(ListenToTheEnd());
        EXPECT_TRUE(Heard() == LoadFile(MediaPath("player/tone.pcm")));

        ASSERT_EQ(player.CloseFile(), 0u);
        ended.Reset();
        sound.Change([](CFakeSound::State& state) { state.played.clear(); });
    }
}

// With its head, 20 ms of A-law is as long as an IMA ADPCM frame is without one.
TEST_F(Player, ARecordersShortVoiceFramesAreHeard)
{
    const Bytes tone = LoadFile(MediaPath("player/tone.alaw"));
    CChunkWriter writer(RecordingHeader{});
    for (size_t start = 0; start < tone.size(); start += 160)
    {
        Bytes frame{0, 1, 80, 0};
        std::copy_n(&tone[start], 160, std::back_inserter(frame));
        writer.Audio(frame);
    }
    const CTempDir folder;
    SaveFile(folder.Path("tone.264"), writer.bytes);

    ASSERT_EQ(player.OpenFile(folder.Path("tone.264").c_str()), 0u);
    ASSERT_EQ(player.Play(0), 0u);
    ASSERT_TRUE(ListenToTheEnd());
    EXPECT_TRUE(Heard() == LoadFile(MediaPath("player/tone.pcm")));
    player.CloseFile();
}

TEST_F(Player, WithoutADeviceAFileKeepsItsPace)
{
    sound.Change([](CFakeSound::State& state) { state.present = false; });
    for (const char* name : {"sound.avi", "sound-only.asf"})
    {
        const auto start = Clock::now();
        Play(name);
        ASSERT_TRUE(ended.WaitFor(30s)) << name;
        EXPECT_GE(Clock::now() - start, 1800ms) << name;
        player.CloseFile();
        ended.Reset();
    }
}

// The speaker never plays, so any sound left queued would hold the end up for good.
TEST_F(Player, FastDropsTheSoundAndSlowStartsNoneWhilePaused)
{
    Play("sound.avi");
    ASSERT_TRUE(sound.WaitUntil([](const auto& state) { return !state.pending.empty(); }));
    player.Fast();
    player.Pause();
    player.Slow();
    player.Fast();
    player.Play(0);
    ASSERT_TRUE(ended.WaitFor(30s));
    EXPECT_EQ(sound.Now().outputsOpened, 1u);
}

TEST_F(Player, EveryPictureOfAFileIsDrawnInOrder)
{
    // The corner of picture n has the luma 20 + 2n, give or take one, and a YUY2 surface begins with that sample.
    std::vector<int> drawn;
    graphics.onShow = [&] {
        const int picture = (graphics.shown[0] - 19) / 2;
        if (drawn.empty() || drawn.back() != picture)
            drawn.push_back(picture);
    };
    player.SetDrawWnd(&graphics);
    Play("clip.avi");
    player.Fast();
    player.Fast();
    ASSERT_TRUE(ended.WaitFor(30s));

    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(drawn, expected);
}

TEST_F(Player, TheWindowIsKeptPaintedAfterASeekWhilePaused)
{
    CEvent shown;
    graphics.onShow = [&] { shown.Set(); };
    player.SetDrawWnd(&graphics);
    Play("endless.avi");
    ASSERT_TRUE(shown.WaitFor(30s));
    player.Pause();
    EXPECT_EQ(player.SetPlayPos(50), 0u);
    shown.Reset();
    EXPECT_TRUE(shown.WaitFor(30s));
    player.CloseFile();
}

TEST_F(Player, ShortOfMemoryAStartFailsAndTheNextOneWorks)
{
    const std::string path = MediaPath("player/sound.avi");
    const std::function<uint32_t()> starts[] = {[&] { return player.Play(STREAM_MODE_SHOW); },
                                                [&] { return player.OpenFile(path.c_str()); }};
    for (const auto& start : starts)
    {
        uint32_t result = ERR_NULL_POINTER;
        for (size_t allowed = 0; result != 0; allowed += 1 + allowed / 10)
        {
            ASSERT_LT(allowed, 1000u);
            {
                CAllocationProbe probe;
                probe.FailAfter(allowed);
                result = Contained(start);
            }
            uint32_t state = 0;
            player.GetState(EVENT_PLAY_STATE, &state);
            ASSERT_EQ(state == PLAY_STATE_IDLE, result != 0) << allowed;
        }
        EXPECT_EQ(player.Stop(), 0u);
    }
}

} // namespace
} // namespace zt::test
