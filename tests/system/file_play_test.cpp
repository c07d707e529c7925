#include <algorithm>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "support/chunk_writer.h"
#include "system/test_player.h"

namespace zt::test
{
namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class FilePlay : public testing::Test
{
protected:
    /// clip.avi and clip.asf are ffmpeg's; device.264 and raw.264 are a recorder's.
    std::string PathOf(const std::string& name)
    {
        if (name.ends_with(".264"))
            return Saved(name, ChunkFile(name == "device.264"));
        return MediaPath("player/" + name);
    }

    std::string Saved(const std::string& name, std::span<const uint8_t> bytes)
    {
        SaveFile(folder.Path(name), bytes);
        return folder.Path(name);
    }

    void ExpectPictures(size_t first, size_t end)
    {
        const std::vector<Bytes> seen = player.Now().pictures;
        EXPECT_EQ(seen.size(), end - first);
        EXPECT_TRUE(std::ranges::equal(seen, std::span(reference).subspan(first, end - first)));
    }

    const std::vector<Bytes> reference = LoadPictures("clip.yuv");
    CTempDir folder;
    CTestPlayer player;
};

class EveryKindOfFile : public FilePlay, public testing::WithParamInterface<const char*>
{
};

INSTANTIATE_TEST_SUITE_P(, EveryKindOfFile, testing::Values("clip.avi", "clip.asf", "device.264", "raw.264"));

TEST_P(EveryKindOfFile, PlaysAtItsPaceAndAgainFromTheBeginning)
{
    player.Open(PathOf(GetParam()));
    const auto start = Clock::now();
    ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
    ASSERT_TRUE(player.WaitForEnd());
    EXPECT_GE(Clock::now() - start, 3700ms);
    EXPECT_EQ(player.PlayStates(), (States{2, 3, 4}));
    EXPECT_TRUE(std::ranges::is_sorted(player.Now().times));
    ExpectPictures(0, 100);

    player.Forget();
    ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
    EXPECT_LT(player.Position(), 90u);
    for (int level = 0; level < 3; ++level)
        ZT_PLAYER_Fast(player);
    ASSERT_TRUE(player.WaitForEnd());
    ExpectPictures(0, 100);
}

TEST_P(EveryKindOfFile, GoesOnFromAKeyFrameAtTheNewPosition)
{
    player.Open(PathOf(GetParam()));
    ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
    ASSERT_TRUE(player.WaitForPictures(1));
    ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);

    ASSERT_EQ(ZT_PLAYER_SetPlayPos(player, 40), 0u);
    EXPECT_EQ(player.State(), PLAY_STATE_FILE_READY);
    EXPECT_NEAR(player.Position(), 40, 1);
    player.Forget();
    player.PlayAtTopSpeed();
    ASSERT_TRUE(player.WaitForEnd());
    // Key frames are 25 apart. Only ASF goes back to the one before.
    ExpectPictures(std::string(GetParam()) == "clip.asf" ? 25 : 50, 100);
}

TEST_F(FilePlay, ASeekThatFailsPausesAndSpoilsNoPicture)
{
    // The search for a key frame has to read far from the frames that are being decoded.
    CChunkWriter writer(RecordingHeader{.sizeCode = 3});
    const std::vector<Bytes> frames = LoadFrames("clip.264");
    for (size_t n = 0; n < 100; ++n)
        writer.Video(frames[n], n == 0, n * 40'000);
    writer.bytes.resize(2'000'000, 0xFF);

    player.Open(Saved("one-key.264", writer.bytes));
    ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
    ASSERT_TRUE(player.WaitForPictures(12));
    EXPECT_EQ(ZT_PLAYER_SetPlayPos(player, 50), ERR_UNSPECIFIED);
    EXPECT_EQ(player.State(), PLAY_STATE_FILE_READY);
    player.PlayAtTopSpeed();
    ASSERT_TRUE(player.WaitForEnd());
    ExpectPictures(0, 100);
}

TEST_F(FilePlay, EachStepShowsOneMorePictureToTheLast)
{
    player.Open(PathOf("clip.avi"));
    for (int step = 0; step < 50; ++step)
        ASSERT_EQ(ZT_PLAYER_OneByOne(player), 0u);
    ASSERT_TRUE(Eventually([&] { return player.Position() == 50; }));

    for (uint32_t shown = 51; shown < 100; ++shown)
    {
        ASSERT_EQ(ZT_PLAYER_OneByOne(player), 0u);
        ASSERT_TRUE(Eventually([&] { return player.Position() == shown; }));
    }
    EXPECT_EQ(player.State(), PLAY_STATE_FILE_STEP);
    ASSERT_EQ(ZT_PLAYER_OneByOne(player), 0u);
    EXPECT_TRUE(player.WaitForEnd());
    ExpectPictures(0, 100);
}

// The reader has met the end long before the last steps, and only two pictures are left to play.
TEST_F(FilePlay, PlayAfterStepsNearTheEndPlaysTheRest)
{
    for (const bool pause : {false, true})
    {
        SCOPED_TRACE(pause ? "play, pause and play" : "play");
        player.Forget();
        player.Open(PathOf("clip.avi"));
        for (int step = 0; step < 98; ++step)
            ASSERT_EQ(ZT_PLAYER_OneByOne(player), 0u);
        ASSERT_TRUE(Eventually([&] { return player.Position() == 98; }));

        ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
        // The end may come first, and then a pause has nothing to stop.
        if (pause && ZT_PLAYER_Pause(player) == 0)
        {
            EXPECT_EQ(player.State(), PLAY_STATE_FILE_READY);
            ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
        }
        ASSERT_TRUE(player.WaitForEnd());
        EXPECT_EQ(player.State(), PLAY_STATE_FILE_STOPPED);
        ExpectPictures(0, 100);
        EXPECT_EQ(ZT_PLAYER_CloseFile(player), 0u);
    }
}

TEST_F(FilePlay, LongGapsYieldToSpeedAndToStop)
{
    const std::vector<Bytes> frames = LoadFrames("clip.264");
    const auto withGap = [&](uint64_t seconds) {
        CChunkWriter writer(RecordingHeader{.sizeCode = 3});
        for (size_t n = 0; n < 20; ++n)
            writer.Video(frames[n], n == 0, n * 40'000 + (n > 5 ? seconds * 1'000'000 : 0));
        return writer.bytes;
    };
    const auto playIntoTheGap = [&](uint64_t seconds) {
        player.Forget();
        player.Open(Saved("gap.264", withGap(seconds)));
        const auto start = Clock::now();
        ZT_PLAYER_Play(player, 0);
        EXPECT_TRUE(player.WaitForPictures(14));
        return start;
    };

    auto start = playIntoTheGap(100);
    EXPECT_EQ(ZT_PLAYER_Stop(player), 0u);
    EXPECT_LT(Clock::now() - start, 20s);
    ZT_PLAYER_CloseFile(player);

    start = playIntoTheGap(16);
    for (const auto change : {ZT_PLAYER_Slow, ZT_PLAYER_Fast, ZT_PLAYER_Fast, ZT_PLAYER_Fast, ZT_PLAYER_Fast})
        EXPECT_EQ(change(player), 0u);
    ASSERT_TRUE(player.WaitForEnd());
    EXPECT_GT(Clock::now() - start, 1200ms) << "there is no speed above eight times";
    EXPECT_LT(Clock::now() - start, 12s);
}

TEST_F(FilePlay, ATruncatedFileGivesEveryWholeFrame)
{
    const Bytes lost = LoadFrames("clip.264")[60];
    for (const std::string name : {"clip.avi", "device.264", "raw.264"})
    {
        SCOPED_TRACE(name);
        const Bytes whole = LoadFile(PathOf(name));
        const auto cut = std::ranges::search(whole, lost).end() - 10;
        player.Forget();
        player.Open(Saved("cut-" + name, {whole.begin(), cut}));
        player.PlayAtTopSpeed();
        ASSERT_TRUE(player.WaitForEnd());
        ExpectPictures(0, 60);
        EXPECT_EQ(ZT_PLAYER_CloseFile(player), 0u);
    }
}

TEST_F(FilePlay, APositionBeyondTheStatedDurationIsTheEnd)
{
    // The main header of the AVI file claims half of its 100 frames.
    Bytes bytes = LoadFile(PathOf("clip.avi"));
    const auto mainHeader = std::ranges::search(bytes, std::string_view("avih")).begin();
    ASSERT_NE(mainHeader, bytes.end());
    StoreLe<uint32_t>(&*mainHeader + 8 + 16, 50);
    player.Open(Saved("short.avi", bytes));
    FileAttr file;
    ASSERT_EQ(ZT_PLAYER_GetFileAttr(player, &file), 0u);
    ASSERT_EQ(file.u64Seconds, 2u);

    ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
    uint32_t highest = 0;
    ASSERT_TRUE(Eventually([&] {
        uint32_t percent = 0;
        if (ZT_PLAYER_GetPlayPos(player, &percent) == 0)
            highest = std::max(highest, percent);
        return player.State() == PLAY_STATE_FILE_STOPPED;
    }));
    EXPECT_EQ(highest, 100u) << "from the stated duration on";
    ExpectPictures(0, 100);
}

TEST_F(FilePlay, OtherCodecsReachTheEnd)
{
    const std::pair<const char*, size_t> files[] = {{"mjpeg.avi", 10}, {"mpeg4.avi", 0}, {"tone.pcm", 0}};
    for (const auto& [name, pictures] : files)
    {
        player.Forget();
        player.Open(PathOf(name));
        player.PlayAtTopSpeed();
        ASSERT_TRUE(player.WaitForEnd()) << name;
        EXPECT_EQ(player.Now().pictures.size(), pictures) << name;
        EXPECT_EQ(ZT_PLAYER_CloseFile(player), 0u);
    }
}

TEST_F(FilePlay, AGrowingFileHoldsResumesAndPlaysItsTail)
{
    const Bytes whole = ChunkFile(true);
    const std::vector<Bytes> frames = LoadFrames("clip.264");
    const auto middleOf = [&](size_t frame) { return std::ranges::search(whole, frames[frame]).begin() + 10; };
    const std::string path = Saved("growing.264", {whole.begin(), middleOf(30)});
    const auto append = [&](std::span<const uint8_t> bytes) {
        std::ofstream(path, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    ASSERT_EQ(ZT_PLAYER_SetPlayBackAttr(player, uint32_t(whole.size()), 0, 1, 0), 0u);
    player.Open(path);
    player.PlayAtTopSpeed();

    // Only a held file refuses a pause; it pauses all the same.
    ASSERT_TRUE(player.WaitForPictures(28));
    ASSERT_TRUE(Eventually([&] { return ZT_PLAYER_Pause(player) == ERR_NOT_ALLOWED || ZT_PLAYER_Play(player, 0); }));
    ASSERT_EQ(player.State(), PLAY_STATE_FILE_READY);
    const size_t reported = player.PlayStates().size();

    // Too little for play to resume by itself, but the caller's Play takes whatever has come.
    append({middleOf(30), middleOf(60)});
    ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
    ASSERT_TRUE(player.WaitForPictures(58));

    // Nothing tells of the second hold, which is a few milliseconds away.
    std::this_thread::sleep_for(1s);
    append({middleOf(60), whole.end()});
    ASSERT_TRUE(player.WaitForEnd());
    const States states = player.PlayStates();
    EXPECT_EQ(States(states.begin() + reported, states.end()), (States{3, 3, 4}));
    ExpectPictures(0, 100);
}

TEST_F(FilePlay, DescribesTheFileAndLeavesItsFormatBehind)
{
    EXPECT_EQ(ZT_PLAYER_OpenFile(player, folder.Path("absent.avi").c_str()), ERR_FILE_ACCESS);
    EXPECT_EQ(player.State(), PLAY_STATE_IDLE);

    player.Open(PathOf("clip.avi"));
    FileAttr file;
    ASSERT_EQ(ZT_PLAYER_GetFileAttr(player, &file), 0u);
    EXPECT_STREQ(file.s8Name, "avi");
    EXPECT_EQ(file.u64Seconds, 4u);

    ZT_PLAYER_CloseFile(player);
    VideoInfo video{};
    ZT_PLAYER_GetMediaAttr(player, MEDIA_ATTR_VIDEO, &video);
    EXPECT_EQ(std::tuple(video.u32Width, video.u32Height, video.u32FrameRate), std::tuple(176u, 144u, 25u));
}

// The type stays the file's, before any live stream and whatever the live stream before it carried.
TEST_F(FilePlay, AFileWithoutPicturesHasNoVideoTypeAfterALiveStream)
{
    constexpr uint32_t kCallersType = 0xC0FFEE;
    const std::string soundOnly = PathOf("sound-only.asf");
    player.Open(soundOnly);
    VideoInfo video{.u32VideoType = kCallersType};
    ASSERT_EQ(ZT_PLAYER_GetMediaAttr(player, MEDIA_ATTR_VIDEO, &video), 0u);
    EXPECT_EQ(std::tuple(video.u32VideoType, video.u32Height), std::tuple(uint32_t{VIDEO_TYPE_NONE}, 0u));
    ASSERT_EQ(ZT_PLAYER_CloseFile(player), 0u);

    player.StartLive({VIDEO_TYPE_MJPEG, 144, 176, 200'000, 25});
    player.Push(LoadFile(MediaPath("player/picture.jpg")));
    ASSERT_TRUE(player.WaitForPictures(1));
    ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);

    player.Open(soundOnly);
    video.u32VideoType = kCallersType;
    ASSERT_EQ(ZT_PLAYER_GetMediaAttr(player, MEDIA_ATTR_VIDEO, &video), 0u);
    EXPECT_EQ(video.u32VideoType, uint32_t{VIDEO_TYPE_NONE});
}

// Recordings that hold no picture: one of H.264 stopped before its first key picture, one of the sound only, and a
// recorder's file of sound. Each says that it has no video, also after a file whose pictures were drawn, cannot be
// sought, and plays to its end.
TEST_F(FilePlay, AFileWithoutVideoSaysSoAndPlaysToItsEnd)
{
    constexpr uint32_t kNoStreamNumber = 0xFFFFFFFF;
    const std::vector<Bytes> frames = LoadFrames("clip.264");
    const auto record = [&](const std::string& name, RecordFormat format, RecordStreams streams, size_t first) {
        CTestPlayer recorder;
        recorder.StartLive(kClipInfo, STREAM_MODE_DROP);
        EXPECT_EQ(ZT_PLAYER_StartRecord(recorder, folder.Path(name).c_str(), format, streams, kClipInfo, kAlaw), 0u);
        for (size_t n = first; n < 25; ++n)
            EXPECT_EQ(recorder.Push(frames[n], uint32_t(n * 40)), 0u);
        EXPECT_EQ(ZT_PLAYER_Stop(recorder), 0u);
        return folder.Path(name);
    };
    CChunkWriter sound(RecordingHeader{});
    const Bytes tone = LoadFile(MediaPath("player/tone.alaw"));
    for (size_t start = 0; start < 1600; start += 160)
    {
        Bytes frame{0, 1, 80, 0};
        frame.insert(frame.end(), &tone[start], &tone[start + 160]);
        sound.Audio(frame);
    }

    const std::pair<std::string, uint32_t> files[] = {
        {record("no-key.avi", RECORD_FORMAT_AVI, RECORD_STREAMS_VIDEO, 1), kNoStreamNumber},
        {record("sound.asf", RECORD_FORMAT_ASF, RECORD_STREAMS_AUDIO, 0), 0},
        {Saved("sound.264", sound.bytes), kNoStreamNumber}};
    const auto expectNoVideo = [&] {
        for (const auto& [path, videoStream] : files)
        {
            SCOPED_TRACE(path);
            player.Open(path);
            VideoInfo video{};
            ASSERT_EQ(ZT_PLAYER_GetMediaAttr(player, MEDIA_ATTR_VIDEO, &video), 0u);
            EXPECT_EQ(
                std::tuple(video.u32VideoType, video.u32Height, video.u32Width, video.u32BitRate, video.u32FrameRate),
                std::tuple(uint32_t{VIDEO_TYPE_NONE}, 0u, 0u, 0u, 0u));
            FileAttr file;
            ASSERT_EQ(ZT_PLAYER_GetFileAttr(player, &file), 0u);
            EXPECT_EQ(std::tuple(file.u32VideoStream, file.u32Seekable), std::tuple(videoStream, 0u));
            EXPECT_EQ(ZT_PLAYER_SetPlayPos(player, 50), ERR_NOT_SEEKABLE);

            player.Forget();
            ASSERT_EQ(ZT_PLAYER_Play(player, 0), 0u);
            ASSERT_TRUE(player.WaitForEnd());
            EXPECT_TRUE(player.Now().pictures.empty());
            EXPECT_EQ(ZT_PLAYER_CloseFile(player), 0u);
        }
    };
    expectNoVideo();

    player.Open(PathOf("clip.avi"));
    player.PlayAtTopSpeed();
    ASSERT_TRUE(player.WaitForEnd());
    ASSERT_EQ(ZT_PLAYER_CloseFile(player), 0u);
    expectNoVideo();
}

// The file says 352 x 288; for a while the recorder sent 704 x 576 with parameter sets of the same ids.
// In resized-sps1 only the picture set has the same id; it names a sequence set of another.
class ResizedFile : public FilePlay, public testing::WithParamInterface<const char*>
{
};

INSTANTIATE_TEST_SUITE_P(, ResizedFile, testing::Values("resized.avi", "resized-sps1.avi"));

TEST_P(ResizedFile, ShowsNoPictureLargerThanTheFileDescribes)
{
    player.Open(PathOf(GetParam()));
    player.PlayAtTopSpeed();
    ASSERT_TRUE(player.WaitForEnd());
    const std::vector<Bytes> seen = player.Now().pictures;
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_TRUE(std::ranges::equal(seen, LoadPictures("resized.yuv", 352, 288)));
}

TEST_F(FilePlay, ShowsTheLargestPictures)
{
    player.Open(PathOf("huge.avi"));
    player.PlayAtTopSpeed();
    ASSERT_TRUE(player.WaitForEnd());

    // A picture that reached the queue takes a step to get past; one that was dropped does not.
    ASSERT_EQ(ZT_PLAYER_SetPlayPos(player, 0), 0u);
    player.Forget();
    ZT_PLAYER_OneByOne(player);
    ASSERT_TRUE(player.WaitForPictures(3));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(player.State(), PLAY_STATE_FILE_STEP);
}

} // namespace
} // namespace zt::test
