// Callers that race each other and come back in from the callbacks. CTest's time limit is the watchdog.

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "system/test_player.h"

namespace zt::test
{
namespace
{

using namespace std::chrono_literals;

using Call = std::function<void()>;

/// Makes random calls on a thread of its own until it is destroyed.
std::jthread KeepCalling(std::vector<Call> calls, unsigned seed)
{
    return std::jthread([calls = std::move(calls), seed](const std::stop_token& stop) {
        std::mt19937 random(seed);
        while (!stop.stop_requested())
        {
            calls[random() % calls.size()]();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        }
    });
}

TEST(Concurrency, FileControlsInAnyOrderLeaveAPlayerThatPlays)
{
    const std::string clip = MediaPath("player/sound.avi");
    CTestPlayer player;
    std::atomic<bool> racing = true;
    std::atomic<uint32_t> turn = 0;
    const std::vector<Call> controls = {
        [&] { ZT_PLAYER_OpenFile(player, clip.c_str()); },
        [&] { ZT_PLAYER_Play(player, 2); },
        [&] { ZT_PLAYER_Play(player, 2); },
        [&] { ZT_PLAYER_Pause(player); },
        [&] { ZT_PLAYER_OneByOne(player); },
        [&] { ZT_PLAYER_Fast(player); },
        [&] { ZT_PLAYER_Slow(player); },
        [&] { ZT_PLAYER_SetPlayPos(player, int32_t(++turn * 25 % 125)); },
        [&] { player.Position(); },
        [&] { ZT_PLAYER_Stop(player); },
        [&] { ZT_PLAYER_CloseFile(player); },
    };
    player.onPicture = [&] {
        if (racing)
            controls[++turn % controls.size()]();
    };
    {
        const std::jthread callers[] = {KeepCalling(controls, 1), KeepCalling(controls, 2)};
        std::this_thread::sleep_for(3s);
        racing = false;
    }

    ZT_PLAYER_Stop(player);
    ZT_PLAYER_CloseFile(player);
    player.Forget();
    player.Open(clip);
    player.PlayAtTopSpeed();
    ASSERT_TRUE(player.WaitForEnd());
    EXPECT_EQ(player.Now().pictures.size(), 50u);
}

TEST(Concurrency, PushesRaceStopsRecordingsAndSnapshots)
{
    const CTempDir folder;
    const std::vector<Bytes> frames = LoadFrames("clip.264");
    const Bytes sound(324, 0xD5);
    Bytes image(ZT_MIN_JPEG_CAPACITY);
    CTestPlayer player;
    ZT_PLAYER_SetMediaAttr(player, MEDIA_ATTR_STREAM_AUDIO, &kAlaw);
    ZT_PLAYER_SetMediaAttr(player, MEDIA_ATTR_VIDEO, &kClipInfo);

    size_t pushed = 0;
    const Call record = [&] { ZT_PLAYER_StartRecord(player, folder.Path("a").c_str(), 2, 0, kClipInfo, kAlaw); };
    const Call snap = [&] {
        int32_t size = ZT_MIN_JPEG_CAPACITY;
        ZT_PLAYER_SnapJPEG(player, image.data(), &size, 50);
    };
    {
        const std::jthread callers[] = {
            KeepCalling({[&] { player.Push(frames[pushed++ % 10]); }}, 1),
            KeepCalling({[&] { ZT_PLAYER_InputAudioData(player, sound.data(), 324, 0, 0); }}, 2),
            KeepCalling({record, [&] { ZT_PLAYER_StopRecord(player); }, [&] { ZT_PLAYER_EnhanceImage(player, 1, 0); }},
                        3),
            KeepCalling({snap}, 4)};
        for (int round = 0; round < 15; ++round)
        {
            ASSERT_EQ(ZT_PLAYER_Play(player, STREAM_MODE_SHOW), 0u);
            ASSERT_TRUE(player.WaitForPictures(player.Now().pictures.size() + 5));
            ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);
        }
    }
    const States recordings = player.Now().states[EVENT_RECORD_STATE];
    EXPECT_EQ(std::ranges::count(recordings, RECORD_RUNNING), std::ranges::count(recordings, RECORD_STOPPED));
}

TEST(Concurrency, TheStateCallbackMayReplayAndClose)
{
    CTestPlayer player;
    int ends = 0;
    player.onState = [&](uint32_t, uint32_t state) {
        if (state != PLAY_STATE_FILE_STOPPED)
            return;
        EXPECT_EQ(ZT_PLAYER_Uninitialize(player), ERR_NOT_ALLOWED);
        EXPECT_EQ(++ends == 1 ? ZT_PLAYER_Play(player, 0) : ZT_PLAYER_CloseFile(player), 0u);
    };
    player.Open(MediaPath("player/mjpeg.avi"));
    ZT_PLAYER_Play(player, 0);
    ASSERT_TRUE(Eventually([&] { return player.PlayStates().back() == PLAY_STATE_IDLE; }));
    EXPECT_EQ(player.PlayStates(), (States{2, 3, 4, 3, 4, 0}));
    EXPECT_EQ(player.Now().pictures.size(), 20u);
}

TEST(Concurrency, TheStateCallbackMayStartTheNextRecordingButNotOutliveThePlayer)
{
    const CTempDir folder;
    const auto record = [&](PlayerHandle player, const char* name) {
        return ZT_PLAYER_StartRecord(player, folder.Path(name).c_str(), RECORD_FORMAT_RAW, 1, kClipInfo, kAlaw);
    };
    std::vector<uint32_t> results;
    {
        CTestPlayer player;
        player.onState = [&](uint32_t type, uint32_t state) {
            if (type == EVENT_RECORD_STATE && state == RECORD_STOPPED)
                results.push_back(record(player, "second"));
        };
        player.StartLive();
        record(player, "first");
        ZT_PLAYER_StopRecord(player);
        player.PushInStep(std::span<const Bytes>(LoadFrames("clip.264")).first(3));
    }
    EXPECT_EQ(results, (std::vector<uint32_t>{0, ERR_NOT_ALLOWED}));
    EXPECT_FALSE(LoadFile(folder.Path("second")).empty());
}

// A client that plays files one after the other from the state callback at the end of each, while its user presses
// Stop. Whichever call comes last wins, and then the state, the last state reported and the pictures agree.
TEST(Concurrency, AStopAsTheNextFileStartsWinsOrIsReportedAsOvertaken)
{
    using std::chrono::microseconds;
    const std::string clip = MediaPath("player/mjpeg.avi");
    const std::thread::id user = std::this_thread::get_id();
    CTestPlayer player;
    std::mt19937 random(23);
    std::atomic<microseconds> closeDelay{};
    std::atomic<microseconds> playDelay{};
    std::atomic<bool> armed = false;
    std::atomic<bool> nextFileStarted = false;
    player.onState = [&](uint32_t type, uint32_t state) {
        if (type != EVENT_PLAY_STATE || state != PLAY_STATE_FILE_STOPPED || std::this_thread::get_id() == user ||
            !armed.exchange(false))
            return;
        std::this_thread::sleep_for(closeDelay.load());
        ZT_PLAYER_CloseFile(player);
        ZT_PLAYER_OpenFile(player, clip.c_str());
        std::this_thread::sleep_for(playDelay.load());
        ZT_PLAYER_Play(player, STREAM_MODE_SHOW);
        nextFileStarted = true;
    };

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        ZT_PLAYER_Stop(player);
        ZT_PLAYER_CloseFile(player);
        player.Forget();
        armed = true;
        nextFileStarted = false;
        closeDelay = microseconds(random() % 1000);
        playDelay = microseconds(random() % 2000);
        const microseconds stopDelay(random() % 6000);

        player.Open(clip);
        player.PlayAtTopSpeed();
        // The next file may be playing by the time this thread looks.
        ASSERT_TRUE(player.WaitUntil([](const CTestPlayer::Seen& seen) {
            return std::ranges::count(seen.states[EVENT_PLAY_STATE], PLAY_STATE_FILE_STOPPED) != 0;
        }));
        std::this_thread::sleep_for(stopDelay);
        ZT_PLAYER_Stop(player); // refused while the next file is being opened
        ASSERT_TRUE(Eventually([&] { return nextFileStarted.load(); }));

        const size_t pictures = player.Now().pictures.size();
        const uint32_t state = player.State();
        ASSERT_EQ(state, player.PlayStates().back());
        if (state == PLAY_STATE_FILE_STOPPED)
        {
            // A file that plays decodes all its ten pictures at once.
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(player.Now().pictures.size(), pictures);
        }
    }
}

// Stop's own report comes after the stop, so a Play from there is the later call, and plays.
TEST(Concurrency, APlayFromTheReportOfAStopPlaysTheFileAgain)
{
    CTestPlayer player;
    std::atomic<bool> replay = false;
    player.onState = [&](uint32_t, uint32_t state) {
        if (state == PLAY_STATE_FILE_STOPPED && replay.exchange(false))
        {
            EXPECT_EQ(ZT_PLAYER_Play(player, STREAM_MODE_SHOW), 0u);
        }
    };
    player.Open(MediaPath("player/clip.avi"));
    ASSERT_EQ(ZT_PLAYER_Play(player, STREAM_MODE_SHOW), 0u);
    ASSERT_TRUE(player.WaitForPictures(1));

    replay = true;
    ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);
    EXPECT_EQ(player.State(), PLAY_STATE_FILE_PLAYING);
    EXPECT_EQ(player.PlayStates(), (States{2, 3, 4, 3}));
    EXPECT_TRUE(player.WaitForPictures(player.Now().pictures.size() + 1));
}

// As when the callback sends a message to a window whose procedure calls the player.
TEST(Concurrency, TheStateCallbackMayWaitForAnotherCaller)
{
    CTestPlayer player;
    player.onState = [&](uint32_t, uint32_t state) {
        if (state == PLAY_STATE_FILE_STOPPED)
            std::jthread([&] { EXPECT_EQ(ZT_PLAYER_CloseFile(player), 0u); });
    };
    player.Open(MediaPath("player/mpeg4.avi"));
    ZT_PLAYER_Play(player, 0);
    EXPECT_TRUE(Eventually([&] { return player.PlayStates() == States{2, 3, 4, 0}; }));
}

// 32-bit MinGW unwinds by DWARF tables that each module registers with its own static runtime, so an exception thrown
// in this program cannot pass through the library's frames at all: it ends the process before any handler is found.
// Hosts built with the platform's structured exceptions, as 64-bit MinGW and Visual C++ use, unwind through it.
#if defined(_WIN32) && !defined(_WIN64) && defined(__GNUC__)
constexpr bool kHostExceptionsReachTheLibrary = false;
#else
constexpr bool kHostExceptionsReachTheLibrary = true;
#endif

TEST(Concurrency, CallbacksThatThrowOrStopTheirOwnThreadDoNoHarm)
{
    CTestPlayer player;
    player.onState = [](uint32_t, uint32_t) {
        if (kHostExceptionsReachTheLibrary)
            throw std::runtime_error("state");
    };
    player.onPicture = [&] {
        EXPECT_EQ(ZT_PLAYER_Stop(player), ERR_NOT_ALLOWED);
        if (kHostExceptionsReachTheLibrary)
            throw std::runtime_error("picture");
    };
    player.Open(MediaPath("player/mjpeg.avi"));
    player.PlayAtTopSpeed();
    ASSERT_TRUE(player.WaitForEnd());
    EXPECT_EQ(player.Now().pictures.size(), 10u);
}

} // namespace
} // namespace zt::test
