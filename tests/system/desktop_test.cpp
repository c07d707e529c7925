// The player with a real window and a real sound server, as scripts/run provides them.

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

#include "support/test_window.h"
#include "system/test_player.h"

namespace zt::test
{
namespace
{

/// Which picture of the clip the window shows, by the grey of its corner.
int PictureIn(const CTestWindow& window)
{
    const int green = window.Read()[8 * 176 + 8] >> 8 & 0xFF;
    const int luma = 16 + (green * 219 + 127) / 255;
    return luma < 19 ? -1 : (luma - 19) / 2;
}

TEST(Desktop, AFileAndThenTheLiveStreamAppearInTheWindow)
{
    const CTestWindow window(176, 144, 300, 300);
    CTestPlayer player;
    ASSERT_EQ(ZT_PLAYER_SetDrawWnd(player, window.Handle()), 0u);

    player.Open(MediaPath("player/clip.avi"));
    for (int picture = 0; picture < 30; ++picture)
    {
        ASSERT_EQ(ZT_PLAYER_OneByOne(player), 0u);
        ASSERT_TRUE(Eventually([&] { return PictureIn(window) == picture; })) << picture << ": " << PictureIn(window);
    }
    ZT_PLAYER_Stop(player);
    ZT_PLAYER_CloseFile(player);

    player.StartLive();
    player.PushInStep(std::span<const Bytes>(LoadFrames("clip.264")).first(12));
    EXPECT_TRUE(Eventually([&] { return PictureIn(window) == 10; }));
}

struct Heard
{
    std::atomic<int> frames = 0;
    std::atomic<int> loudFrames = 0;
};

uint32_t ZT_CALL Listen(PlayerHandle, const uint8_t* frame, uint32_t length, uint32_t, uint32_t, void* user)
{
    EXPECT_EQ(length, 324u);
    EXPECT_EQ(Bytes(frame, frame + 4), (Bytes{0, 1, 160, 0}));
    // The segment bits of an A-law code, from a quarter of the tone's amplitude up.
    const auto loud = [](uint8_t code) { return ((code ^ 0x55) & 0x70) >= 0x30; };
    auto& heard = *static_cast<Heard*>(user);
    ++heard.frames;
    heard.loudFrames += std::any_of(frame + 4, frame + length, loud);
    return 0;
}

// The sound server's microphone hears its speaker.
TEST(Desktop, PushedSoundComesBackThroughTalk)
{
    const Bytes tone = LoadFile(MediaPath("player/tone.alaw"));
    Heard heard;
    CTestPlayer player;
    ZT_PLAYER_SetMediaAttr(player, MEDIA_ATTR_STREAM_AUDIO, &kAlaw);
    player.StartLive();
    ASSERT_EQ(ZT_PLAYER_StartTalk(player, Listen, &heard), 0u);
    EXPECT_EQ(ZT_PLAYER_StartTalk(player, Listen, &heard), ERR_NOT_ALLOWED);

    int pushed = 0;
    EXPECT_TRUE(Eventually([&] {
        for (; pushed < heard.frames + 3; ++pushed)
            EXPECT_EQ(ZT_PLAYER_InputAudioData(player, tone.data(), 324, pushed * 40, 0), 0u);
        return heard.loudFrames >= 10;
    }));
    EXPECT_EQ(ZT_PLAYER_Stop(player), 0u);
    EXPECT_EQ(player.Now().states[EVENT_TALK_STATE], (States{1, 0}));
}

} // namespace
} // namespace zt::test
