// The whole player over a fake screen, fake sound devices and a fake disk, for what the exports cannot show. The
// exports are built in, so that a caller's calls can reach such a player as they would reach the library.

#include "engine/player.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "engine/contained.h"
#include "support/access_units.h"
#include "support/allocation_probe.h"
#include "support/chunk_writer.h"
#include "support/fake_graphics.h"
#include "support/fake_sound.h"
#include "support/hollow_files.h"
#include "support/recordings.h"
#include "ztplayer/player.h"

namespace zt::test
{
namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The player is declared last, so it is destroyed first, while the screen, the speaker and the
// event that it uses still exist.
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
            // The wait is also the pace: one block is played for each 10 ms in which the end has
            // not come.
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
        // A block is dropped only if all its bytes are zero; one nonzero byte keeps it whole. The
        // reference sound must therefore hold no silent block of its own.
        for (const Bytes& block : sound.Now().played)
            if (std::ranges::any_of(block, std::identity()))
                heard.insert(heard.end(), block.begin(), block.end());
        return heard;
    }

    /// From the corner of the picture drawn last: picture n has the luma 20 + 2n there, give or take one, and a YUY2
    /// surface begins with that sample.
    int PictureDrawnLast() const { return (graphics.shown[0] - 19) / 2; }

    // Collapses repeats in a row, because a picture may be shown more than once: 0, 0, 1, 1, 2 is
    // noted as 0, 1, 2. A picture that comes back later is noted again, so a comparison with
    // FirstPictures finds skips and returns.
    void WatchTheCorners()
    {
        graphics.onShow = [this] {
            const int picture = PictureDrawnLast();
            if (drawn.empty() || drawn.back() != picture)
                drawn.push_back(picture);
        };
        player.SetDrawWnd(&graphics);
    }

    static std::vector<int> FirstPictures(size_t count)
    {
        std::vector<int> pictures(count);
        std::iota(pictures.begin(), pictures.end(), 0);
        return pictures;
    }

    std::vector<int> drawn;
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
        // Pausing only once blocks are queued makes the pause hit sound that was handed over but
        // not yet played. It must be heard exactly once after play goes on, or the byte comparison
        // below fails.
        ASSERT_TRUE(sound.WaitUntil([](const auto& state) { return !state.pending.empty(); }));
        ASSERT_EQ(player.Pause(), 0u);
        ASSERT_TRUE(sound.WaitUntil([](const auto& state) { return state.openStreams == 0; }));
        ASSERT_EQ(player.Play(0), 0u);
        ASSERT_TRUE(ListenToTheEnd());
        EXPECT_TRUE(Heard() == LoadFile(MediaPath("player/tone.pcm")));

        // One player serves both files: an end event still set would stop the next listening at
        // once, and old blocks would be compared with the new sound.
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
    // At 8000 samples a second and a byte each, 160 bytes are 20 ms. Every copy takes the full
    // 160, so the tone's length must be a multiple of that.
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

// The recorder is still writing when play begins, and the sound comes only after a second of pictures.
TEST_F(Player, SoundThatBeginsAfterAGrowingRecordingWasOpenedIsHeard)
{
    const std::vector<Bytes> pictures = SplitAccessUnits(LoadFile(MediaPath("player/clip.264")));
    const Bytes tone = LoadFile(MediaPath("player/tone.alaw"));
    CChunkWriter writer(RecordingHeader{.sizeCode = 3});
    size_t silentBytes = 0;
    // Pictures are 40,000 microseconds apart, 25 a second. Pictures 0 to 24 get no sound; from 25
    // on each is followed by up to two frames of 20 ms, which match its 40 ms, until the tone runs
    // out.
    for (size_t picture = 0, start = 0; picture < 100; ++picture)
    {
        writer.Video(pictures[picture], picture % 25 == 0, 5'000'000 + picture * 40'000);
        // Taken after picture 24 and before the first sound, so the cut falls between two writes
        // and the part before it is silent.
        if (picture == 24)
            silentBytes = writer.bytes.size();
        for (size_t frames = 0; picture >= 25 && frames < 2 && start < tone.size(); ++frames, start += 160)
        {
            Bytes frame{0, 1, 80, 0};
            std::copy_n(&tone[start], 160, std::back_inserter(frame));
            writer.Audio(frame);
        }
    }
    const CTempDir folder;
    const std::string path = folder.Path("growing.264");
    SaveFile(path, std::span(writer.bytes).first(silentBytes));

    CEvent shown;
    graphics.onShow = [&] {
        if (PictureDrawnLast() >= 20)
            shown.Set();
    };
    player.SetDrawWnd(&graphics);
    ASSERT_EQ(player.SetPlayBackAttr({static_cast<uint32_t>(writer.bytes.size()), 0, 1}), 0u);
    ASSERT_EQ(player.OpenFile(path.c_str()), 0u);
    ASSERT_EQ(player.Play(0), 0u);
    ASSERT_TRUE(shown.WaitFor(30s));

    // Append mode keeps what the player may have read already. The stream is a temporary, so it is
    // flushed and closed at the end of this statement, before the listening starts.
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(&writer.bytes[silentBytes]),
               static_cast<std::streamsize>(writer.bytes.size() - silentBytes));
    ASSERT_TRUE(ListenToTheEnd());
    EXPECT_TRUE(Heard() == LoadFile(MediaPath("player/tone.pcm")));
    player.CloseFile();
}

// With no device there is no playing sound to time the file, so the lower limit of 1800 ms shows
// that the player does not just run through it.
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

TEST_F(Player, SoundThatCannotBeDecodedIsLeftOutAndThePicturesKeepTheirPace)
{
    // This speaker would play any sound at once, so the pace measured below cannot come from it.
    sound.Change([](CFakeSound::State& state) { state.playsAtOnce = true; });
    WatchTheCorners();
    const auto start = Clock::now();
    Play("fast-sound.avi");
    ASSERT_TRUE(ended.WaitFor(30s));
    EXPECT_GE(Clock::now() - start, 1800ms);
    EXPECT_EQ(drawn, FirstPictures(50));
    EXPECT_EQ(sound.Now().outputsOpened, 0u);
    EXPECT_TRUE(sound.Now().played.empty());
}

// The speaker never plays, so any sound left queued would hold the end up for good.
TEST_F(Player, FastDropsTheSoundAndSlowStartsNoneWhilePaused)
{
    Play("sound.avi");
    ASSERT_TRUE(sound.WaitUntil([](const auto& state) { return !state.pending.empty(); }));
    // Fast drops the sound. Slow then takes that speed back while play is paused, which must not
    // open an output; the second Fast lets play go on without sound. The one output counted at the
    // end is thus the one from the first Play.
    player.Fast();
    player.Pause();
    player.Slow();
    player.Fast();
    player.Play(0);
    // Waits on the event alone: ListenToTheEnd would play blocks and so hide sound that was left
    // queued.
    ASSERT_TRUE(ended.WaitFor(30s));
    EXPECT_EQ(sound.Now().outputsOpened, 1u);
}

class EveryKindOfFile : public Player, public testing::WithParamInterface<const char*>
{
protected:
    /// The recorder's kinds are made from the pictures that the other files hold.
    std::string PathOf(const std::string& name)
    {
        if (!name.ends_with(".264"))
            return MediaPath("player/" + name);
        const std::vector<Bytes> frames = SplitAccessUnits(LoadFile(MediaPath("player/clip.264")));
        SaveFile(folder.Path(name), ChunkedFrames(std::span(frames).first(100), name == "device.264"));
        return folder.Path(name);
    }

    CTempDir folder;
};

INSTANTIATE_TEST_SUITE_P(, EveryKindOfFile, testing::Values("clip.avi", "clip.asf", "device.264", "raw.264"));

TEST_P(EveryKindOfFile, EveryPictureOfAFileIsDrawnInOrder)
{
    WatchTheCorners();
    ASSERT_EQ(player.OpenFile(PathOf(GetParam()).c_str()), 0u);
    ASSERT_EQ(player.Play(0), 0u);
    player.Fast();
    player.Fast();
    ASSERT_TRUE(ended.WaitFor(30s));
    EXPECT_EQ(drawn, FirstPictures(100));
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
    // Reset only after the seek, so the wait needs a picture shown after this point. The one drawn
    // for the seek may already be past, so only repeated painting is sure to satisfy it.
    shown.Reset();
    EXPECT_TRUE(shown.WaitFor(30s));
    player.CloseFile();
}

TEST_F(Player, ShortOfMemoryAStartFailsAndTheNextOneWorks)
{
    const std::string path = MediaPath("player/sound.avi");
    const auto idle = [&] {
        uint32_t state = 0;
        player.GetState(EVENT_PLAY_STATE, &state);
        return state == PLAY_STATE_IDLE;
    };
    PlayerHandle made = nullptr;
    // Each row is a start, a check that must hold exactly when the start has failed, and the call
    // that undoes a start that worked. The undoing also gives the next row an idle player.
    const struct
    {
        std::function<uint32_t()> start;
        std::function<bool()> leftNothing;
        std::function<uint32_t()> end;
    } starts[] = {
        {[&] { return player.Play(STREAM_MODE_SHOW); }, idle, [&] { return player.Stop(); }},
        {[&] { return player.OpenFile(path.c_str()); }, idle, [&] { return player.Stop(); }},
        {[&] { return ZT_PLAYER_Initialize(&made); }, [&] { return made == nullptr; },
         [&] { return ZT_PLAYER_Uninitialize(made); }},
    };
    for (const auto& [start, leftNothing, end] : starts)
    {
        // The distance is counted in functions, and a row has three, so the rows are traced as 0,
        // 3 and 6.
        SCOPED_TRACE(&start - &starts[0].start);
        uint32_t result = ERR_NULL_POINTER;
        size_t failures = 0;
        // The allowance rises one by one from 0 to 10 and then in growing steps: 12, 14, 16, 18,
        // 20, 23. The first start that works ends the loop.
        for (size_t allowed = 0; result != 0; allowed += 1 + allowed / 10)
        {
            ASSERT_LT(allowed, 1000u);
            {
                // The probe ends with this block, so the check after it and GoogleTest's own
                // messages can allocate again.
                CAllocationProbe probe;
                probe.FailAfter(allowed);
                result = Contained(start);
            }
            ASSERT_EQ(leftNothing(), result != 0) << allowed;
            failures += result != 0;
        }
        EXPECT_GT(failures, 0u);
        EXPECT_EQ(end(), 0u);
    }
}

/// Talk whose callback, on its first frame, calls the player through the exports.
struct CTalkCaller
{
    std::function<uint32_t(PlayerHandle)> call;
    std::atomic<int> frames = 0;
    std::atomic<uint32_t> result = ~0u;
    CEvent entered;
    CEvent returned;

    static uint32_t ZT_CALL OnFrame(PlayerHandle handle, const uint8_t*, uint32_t, uint32_t, uint32_t, void* user)
    {
        auto& self = *static_cast<CTalkCaller*>(user);
        if (self.frames++ == 0)
        {
            // Set before the call, so that a test can act while the callback is still inside it.
            // The other event is set after the result is stored, so a test that waited for it
            // reads the final value.
            self.entered.Set();
            self.result = self.call(handle);
            self.returned.Set();
        }
        return 0;
    }
};

uint32_t TalkState(PlayerHandle handle)
{
    uint32_t state = ~0u;
    EXPECT_EQ(ZT_PLAYER_GetState(handle, EVENT_TALK_STATE, &state), 0u);
    return state;
}

TEST_F(Player, TalkStopsFromInsideItsCallback)
{
    const PlayerHandle handle = &player;
    ASSERT_EQ(player.Play(STREAM_MODE_SHOW), 0u);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        CTalkCaller caller{.call = ZT_PLAYER_StopTalk};
        ASSERT_EQ(ZT_PLAYER_StartTalk(handle, CTalkCaller::OnFrame, &caller), 0u);
        EXPECT_EQ(TalkState(handle), TALK_RUNNING);
        sound.Speak(Bytes(3200, 0x11));
        ASSERT_TRUE(caller.returned.WaitFor(30s));
        EXPECT_EQ(caller.result, 0u);
        EXPECT_EQ(TalkState(handle), TALK_STOPPED);
        EXPECT_EQ(ZT_PLAYER_StopTalk(handle), ERR_NOT_ALLOWED);
        EXPECT_EQ(caller.frames, 1);
        // Else a frame of what is left could come while the next start holds the turn, which refuses a stop from the
        // callback because the start may join the talk thread.
        sound.Change([](CFakeSound::State& state) { state.spoken.clear(); });
    }
    EXPECT_EQ(player.Stop(), 0u);
}

// The stop of play holds the turn and waits for the callback, which is refused its own stop instead of waiting too.
TEST_F(Player, TalkCannotStopFromItsCallbackWhilePlayStops)
{
    const PlayerHandle handle = &player;
    CTalkCaller caller{.call = [](PlayerHandle inside) {
        // Spins until the other thread's stop has marked talk as stopped, and only then asks for
        // its own stop, so that the two overlap. The limit of 30 s turns a player that never gets
        // there into a failure, not a hang.
        for (const auto deadline = Clock::now() + 30s; Clock::now() < deadline && TalkState(inside) != TALK_STOPPED;)
            std::this_thread::sleep_for(1ms);
        return ZT_PLAYER_StopTalk(inside);
    }};
    ASSERT_EQ(player.Play(STREAM_MODE_SHOW), 0u);
    ASSERT_EQ(ZT_PLAYER_StartTalk(handle, CTalkCaller::OnFrame, &caller), 0u);
    sound.Speak(Bytes(3200, 0x11));
    ASSERT_TRUE(caller.entered.WaitFor(30s));
    EXPECT_EQ(ZT_PLAYER_Stop(handle), 0u);
    ASSERT_TRUE(caller.returned.WaitFor(30s));
    EXPECT_EQ(caller.result, ERR_NOT_ALLOWED);
    EXPECT_EQ(caller.frames, 1);
    EXPECT_EQ(TalkState(handle), TALK_STOPPED);
}

using States = std::vector<uint32_t>;

/// Records live video into the file "first" and, from inside the first callback of one state, goes on in "second".
class CRotatingRecorder
{
public:
    CRotatingRecorder(IFileSystem& disk, uint32_t videoType, RecordState trigger)
        : m_video{videoType, 576, 720, 2'000'000, 25}, m_trigger(trigger), m_player(m_graphics, m_sound, disk)
    {
        EXPECT_EQ(m_player.Startup(), 0u);
        m_player.SetStateCallBack(OnState, this);
        EXPECT_EQ(m_player.SetMediaAttr(MEDIA_ATTR_VIDEO, &m_video), 0u);
        EXPECT_EQ(m_player.Play(STREAM_MODE_DROP), 0u);
        Record("first");
    }

    ~CRotatingRecorder() { m_player.Shutdown(); }

    void Push(const Bytes& packet)
    {
        EXPECT_EQ(m_player.InputVideoData(packet.data(), static_cast<int32_t>(packet.size()), 0, 0), 0u);
    }

    /// Stops the recording that runs, and gives all the record states that were reported.
    States Finish()
    {
        EXPECT_EQ(m_player.StopRecord(), 0u);
        return m_states;
    }

private:
    void Record(const char* path)
    {
        EXPECT_EQ(m_player.StartRecord(path, RECORD_FORMAT_AVI, RECORD_STREAMS_VIDEO, &m_video, &kALawAudio), 0u);
    }

    static uint32_t ZT_CALL OnState(PlayerHandle, uint32_t type, uint32_t state, void* user)
    {
        auto& self = *static_cast<CRotatingRecorder*>(user);
        if (type != EVENT_RECORD_STATE)
            return 0;
        self.m_states.push_back(state);
        // The state is added first, so a count of one means its first report. Without the count,
        // the stop of the second file would set off yet another start when the trigger is
        // RECORD_STOPPED.
        if (state == self.m_trigger && std::ranges::count(self.m_states, state) == 1)
        {
            // After RECORD_STOPPED the recording is over and a stop is refused. After a warning it
            // still runs, and the stop calls back here before it returns: the states go 3, then 0,
            // then 1 from the start of "second".
            EXPECT_EQ(self.m_player.StopRecord(), state == RECORD_STOPPED ? ERR_NOT_ALLOWED : 0);
            self.Record("second");
        }
        return 0;
    }

    const VideoInfo m_video;
    const RecordState m_trigger;
    States m_states;
    CFakeGraphics m_graphics;
    CFakeSound m_sound;
    CPlayer m_player;
};

/// Random bytes between the markers of a JPEG picture, so that each push is one frame.
CodedFrames JpegFrames(size_t count, uint32_t size)
{
    CodedFrames frames = RandomFrames(std::vector(count, size));
    for (CodedFrame& frame : frames)
    {
        StoreBe<uint16_t>(frame.bytes.data(), 0xFFD8);
        StoreBe<uint16_t>(&frame.bytes[size - 2], 0xFFD9);
    }
    return frames;
}

TEST(RecordCallback, MayGoOnInAnotherFileWhenTheDiskFills)
{
    constexpr uint64_t kRoomy = uint64_t{1} << 40;
    // The free space is looked at on the 100th frame: 900 MiB brings a warning, 400 MiB ends the
    // recording. In the third row 99 frames with their AVI chunk heads of 8 bytes take 99,792
    // bytes; a 100th would make that 100,800, over the 100,500 allowed.
    const struct
    {
        uint64_t freeSpace;
        uint64_t sizeLimit;
        RecordState trigger;
        size_t framesInFirst;
        States states;
    } cases[] = {{900 << 20, kRoomy, RECORD_DISK_LOW, 100, {1, 3, 0, 1, 0}},
                 {400 << 20, kRoomy, RECORD_STOPPED, 100, {1, 0, 1, 0}},
                 {kRoomy, 100'500, RECORD_STOPPED, 99, {1, 0, 1, 0}}}; // The disk refuses the 100th frame.

    const CodedFrames frames = JpegFrames(105, 1000);
    for (const auto& row : cases)
    {
        SCOPED_TRACE(&row - cases);
        CMemoryFiles disk;
        disk.freeSpace = row.freeSpace;
        disk.sizeLimit = row.sizeLimit;
        CRotatingRecorder recorder(disk, VIDEO_TYPE_MJPEG, row.trigger);
        for (const CodedFrame& frame : frames)
            recorder.Push(frame.bytes);
        EXPECT_EQ(recorder.Finish(), row.states);
        EXPECT_TRUE(CPlayback("first", disk).Holds(std::span(frames).first(row.framesInFirst)));
        // Index 100 is the first frame pushed after the switch. In the third row the refused
        // frame, index 99, is in neither file.
        EXPECT_TRUE(CPlayback("second", disk).Holds(std::span(frames).subspan(100)));
    }
}

TEST(RecordCallback, MayGoOnInAnotherFileAtTheSizeLimit)
{
    constexpr uint32_t kFrameBytes = 100'000;
    // Counted by the frames' own bytes, 19,327 make 1,932,700,000, just below nine tenths of 2
    // GiB, which is about 1,932,735,283; one more makes 1,932,800,000. So the warning comes with
    // the last push of the loop, and the frame after it goes into the second file.
    constexpr uint64_t kFramesToLimit = 19'328;
    const CodedFrames frames = JpegFrames(2, kFrameBytes);
    CHollowFiles disk;
    CRotatingRecorder recorder(disk, VIDEO_TYPE_MJPEG, RECORD_SIZE_LIMIT);
    for (uint64_t frame = 0; frame < kFramesToLimit; ++frame)
        recorder.Push(frames[0].bytes);
    recorder.Push(frames[1].bytes);

    EXPECT_EQ(recorder.Finish(), (States{1, 2, 0, 1, 0}));
    // AVI gives each chunk a head of 8 bytes and an index entry of 16, together the 24. The whole
    // comes to 1,933,264,392 bytes.
    EXPECT_EQ(disk.SizeOf("first"), 520 + kFramesToLimit * (kFrameBytes + 24)) << "every frame, and its index entry";
    EXPECT_TRUE(CPlayback("second", disk).Holds(std::span(frames).last(1)));
}

// A second warning would reach the caller in the middle of its answer to the first.
TEST(RecordCallback, HearsNoMoreWarningsOfARecordingThatItHasStopped)
{
    const Bytes clip = LoadFile(MediaPath("player/clip.264"));
    Bytes twoHundredFrames = clip;
    twoHundredFrames.insert(twoHundredFrames.end(), clip.begin(), clip.end());
    CMemoryFiles disk;
    disk.freeSpace = 900 << 20;
    CRotatingRecorder recorder(disk, VIDEO_TYPE_H264, RECORD_DISK_LOW);
    recorder.Push(twoHundredFrames);
    EXPECT_EQ(recorder.Finish(), (States{1, 3, 0, 1, 0}));
    EXPECT_EQ(CPlayback("first", disk).ReadToEnd().payloads.size(), 201u);
}

} // namespace
} // namespace zt::test
