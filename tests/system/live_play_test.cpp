#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "support/access_units.h"
#include "system/test_player.h"

namespace zt::test
{
namespace
{

class LivePlay : public testing::Test
{
protected:
    struct Snapshot
    {
        uint32_t result;
        Bytes image;
    };

    /// Takes a BMP snapshot while the frames are pushed, over and over.
    Snapshot SnapWhilePushing(std::span<const Bytes> pushed)
    {
        auto snapshot = std::async(std::launch::async, [&] {
            Bytes image(ZT_MIN_BMP_CAPACITY);
            int32_t size = ZT_MIN_BMP_CAPACITY;
            const uint32_t result = ZT_PLAYER_SnapBMP(player, image.data(), &size);
            image.resize(size);
            return Snapshot{result, image};
        });
        for (size_t n = 0; snapshot.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready; ++n)
            player.Push(pushed[n % pushed.size()]);
        return snapshot.get();
    }

    /// Plays and records a stream of the first 50 pictures of the clip: the first 49 are shown, and then played back.
    void PlayAndRecordFifty(std::span<const Bytes> pushed, RecordFormat format)
    {
        const CTempDir folder;
        const std::string path = folder.Path("recording");
        const std::vector<Bytes> reference = LoadPictures("clip.yuv");
        const auto shown = std::span(reference).first(49);
        player.StartLive();
        ASSERT_EQ(ZT_PLAYER_StartRecord(player, path.c_str(), format, RECORD_STREAMS_VIDEO, kClipInfo, kAlaw), 0u);
        ASSERT_NO_FATAL_FAILURE(player.PushInStep(pushed));
        ASSERT_TRUE(player.WaitForPictures(49));
        ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);
        EXPECT_TRUE(std::ranges::equal(player.Now().pictures, shown));

        player.Forget();
        player.Open(path);
        player.PlayAtTopSpeed();
        ASSERT_TRUE(player.WaitForEnd());
        EXPECT_TRUE(std::ranges::equal(player.Now().pictures, shown));
        ZT_PLAYER_CloseFile(player);
    }

    /// Plays the stream live, pushed at once since it fits in the ring, until `last` is shown; then stops.
    void PlayLiveUntil(std::span<const Bytes> stream, const Bytes& last)
    {
        player.Forget();
        player.StartLive();
        for (const Bytes& pushed : stream)
            ASSERT_EQ(player.Push(pushed), 0u);
        ASSERT_TRUE(player.WaitUntil(
            [&](const CTestPlayer::Seen& seen) { return !seen.pictures.empty() && seen.pictures.back() == last; }));
        ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);
    }

    const std::vector<Bytes> frames = LoadFrames("clip.264");
    CTestPlayer player;
};

TEST_F(LivePlay, GivesEveryPictureButTheLast)
{
    player.StartLive();
    player.PushInStep(frames);
    ASSERT_TRUE(player.WaitForPictures(100));
    ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);

    const CTestPlayer::Seen seen = player.Now();
    const std::vector<Bytes> reference = LoadPictures("clip.yuv");
    EXPECT_TRUE(std::ranges::equal(seen.pictures, std::span(reference).first(100)));
    EXPECT_EQ(seen.times.back(), 4000u) << "the time of the push that completed it";
    EXPECT_EQ(seen.states[EVENT_PLAY_STATE], (States{1, 0}));
}

TEST_F(LivePlay, PlaysPicturesLongerThanThoseOfAnOrdinaryStreamAtEveryWidth)
{
    const struct
    {
        const char* name;
        uint32_t width, height;
        size_t keyBytesAbove; ///< At 704 and 1312, what the parse buffer holds at first.
    } streams[] = {
        {"large-key", 352, 288, 75'000}, {"large-704", 704, 576, 317'440}, {"large-1312", 1312, 736, 1 << 20}};
    for (const auto& [name, width, height, keyBytesAbove] : streams)
    {
        SCOPED_TRACE(name);
        const std::vector<Bytes> large = LoadFrames(std::string(name) + ".264");
        ASSERT_GT(large[0].size(), keyBytesAbove);
        player.Forget();
        player.StartLive({VIDEO_TYPE_H264, height, width, 2'000'000, 25});
        for (size_t n = 0; n < large.size(); ++n)
        {
            ASSERT_EQ(player.Push(large[n]), 0u);
            ASSERT_TRUE(player.WaitForPictures(n));
        }
        const std::vector<Bytes> reference = LoadPictures(std::string(name) + ".yuv", width, height);
        EXPECT_TRUE(std::ranges::equal(player.Now().pictures, std::span(reference).first(large.size() - 1)));
        ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);
    }
}

// For a while the camera sends 704 x 576, with a sequence parameter set of the same id as before or of another.
class ResizedStream : public LivePlay, public testing::WithParamInterface<const char*>
{
};

INSTANTIATE_TEST_SUITE_P(, ResizedStream, testing::Values("resized.264", "resized-sps1.264"));

TEST_P(ResizedStream, ShowsNoPictureLargerThanTheStreamWasDescribedFor)
{
    player.StartLive({VIDEO_TYPE_H264, 288, 352, 2'000'000, 25});
    player.PushInStep(LoadFrames(GetParam()));
    ASSERT_TRUE(player.WaitForPictures(19));
    ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);

    const std::vector<Bytes> seen = player.Now().pictures;
    const std::vector<Bytes> reference = LoadPictures("resized.yuv", 352, 288);
    EXPECT_EQ(seen.size(), 19u);
    EXPECT_TRUE(std::ranges::equal(seen, std::span(reference).first(19)));
}

TEST_F(LivePlay, PlaysMotionJpeg)
{
    const Bytes jpeg = LoadFile(MediaPath("player/picture.jpg"));
    player.StartLive({VIDEO_TYPE_MJPEG, 144, 176, 200'000, 25});
    player.Push(std::span(jpeg).first(1000));
    player.Push(std::span(jpeg).subspan(1000));
    ASSERT_TRUE(player.WaitForPictures(1));
    EXPECT_TRUE(std::ranges::equal(player.Now().pictures[0], LoadPictures("picture.yuv")[0],
                                   [](int ours, int theirs) { return std::abs(ours - theirs) <= 1; }));
}

TEST_F(LivePlay, MergesSignalledFieldsIntoFramesOfTwiceTheHeight)
{
    // The recorder's field message goes between the parameter sets and the first slice.
    const Bytes message = {0, 0, 1, 0x06, 0xE0, 0x01, 0x01, 0x80};
    const Bytes idrStart = {0, 0, 1, 0x65};
    std::vector<Bytes> fields(frames.begin() + 25, frames.begin() + 49);
    fields[0].insert(std::ranges::search(fields[0], idrStart).begin(), message.begin(), message.end());

    player.StartLive();
    const Snapshot snapshot = SnapWhilePushing(fields);
    ASSERT_EQ(snapshot.result, 0u);
    EXPECT_EQ(snapshot.image.size(), 54u + 176 * 288 * 3);
    EXPECT_EQ(player.Now().pictures[0], LoadPictures("clip.yuv")[25]) << "the callback gets the field";
}

TEST_F(LivePlay, TheStreamModeDecidesWhatIsDecodedAndDrawn)
{
    player.StartLive(kClipInfo, STREAM_MODE_DROP);
    EXPECT_EQ(SnapWhilePushing(frames).result, ERR_DISP_SNAP_TIMEOUT);
    EXPECT_TRUE(player.Now().pictures.empty());

    ASSERT_EQ(ZT_PLAYER_ChangeStream(player, STREAM_MODE_DECODE), 0u);
    EXPECT_EQ(SnapWhilePushing(frames).result, ERR_DISP_SNAP_TIMEOUT);
    EXPECT_TRUE(player.WaitForPictures(1));

    ASSERT_EQ(ZT_PLAYER_ChangeStream(player, STREAM_MODE_SHOW), 0u);
    const Snapshot snapshot = SnapWhilePushing(frames);
    EXPECT_EQ(snapshot.result, 0u);
    EXPECT_EQ(snapshot.image.size(), 54u + 176 * 144 * 3);
}

TEST_F(LivePlay, ARecordingPlaysBackInEveryContainer)
{
    const CTempDir folder;
    const std::vector<Bytes> reference = LoadPictures("clip.yuv");
    for (const RecordFormat format : {RECORD_FORMAT_AVI, RECORD_FORMAT_ASF})
    {
        const std::string path = folder.Path("recording");
        player.StartLive(kClipInfo, STREAM_MODE_DROP);
        ASSERT_EQ(ZT_PLAYER_StartRecord(player, path.c_str(), format, RECORD_STREAMS_BOTH, kClipInfo, kAlaw), 0u);
        for (size_t n = 0; n <= 30; ++n)
            ASSERT_EQ(player.Push(frames[n], uint32_t(n * 40)), 0u);
        ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);
        EXPECT_EQ(player.Now().states[EVENT_RECORD_STATE], (States{1, 0}));

        // The recording declares sound and has none, which must not hurry the pictures.
        player.Open(path);
        const auto start = std::chrono::steady_clock::now();
        ZT_PLAYER_Play(player, 0);
        ASSERT_TRUE(player.WaitForEnd());
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1050));
        EXPECT_TRUE(std::ranges::equal(player.Now().pictures, std::span(reference).first(30)));
        ZT_PLAYER_CloseFile(player);
        player.Forget();
    }
}

// The pictures before the next key picture refer to parameter sets and pictures that the file would not hold.
TEST_F(LivePlay, ARecordingStartedWithinAPictureGroupBeginsAtItsNextKeyPicture)
{
    constexpr size_t kStart = 10;
    constexpr size_t kNextKey = 25;
    constexpr size_t kEnd = 50;
    const CTempDir folder;
    const std::vector<Bytes> reference = LoadPictures("clip.yuv");
    for (const RecordFormat format : {RECORD_FORMAT_AVI, RECORD_FORMAT_ASF})
    {
        SCOPED_TRACE(format);
        const std::string path = folder.Path("recording");
        player.StartLive(kClipInfo, STREAM_MODE_DROP);
        for (size_t n = 0; n <= kEnd; ++n)
        {
            // The push of the next picture completes the one where the recording starts.
            if (n == kStart + 1)
            {
                ASSERT_EQ(ZT_PLAYER_StartRecord(player, path.c_str(), format, RECORD_STREAMS_VIDEO, kClipInfo, kAlaw),
                          0u);
            }
            ASSERT_EQ(player.Push(frames[n], uint32_t(n * 40)), 0u);
        }
        ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);

        player.Forget();
        player.Open(path);
        player.PlayAtTopSpeed();
        ASSERT_TRUE(player.WaitForEnd());
        const CTestPlayer::Seen seen = player.Now();
        EXPECT_TRUE(std::ranges::equal(seen.pictures, std::span(reference).subspan(kNextKey, kEnd - kNextKey)));
        ASSERT_FALSE(seen.times.empty());
        EXPECT_EQ(seen.times[0], 400'000u) << "the file begins with the key picture";
        ZT_PLAYER_CloseFile(player);
        player.Forget();
    }
}

TEST_F(LivePlay, AHeadBeforeTheStreamCostsNeitherPlayNorRecordingAPicture)
{
    std::vector<Bytes> pushed(frames.begin(), frames.begin() + 50);
    // A sender's head of 16 bytes before the first start code.
    const Bytes head = {'Z', 'T', 'H', 'D', 0x5D, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    pushed[0].insert(pushed[0].begin(), head.begin(), head.end());
    PlayAndRecordFifty(pushed, RECORD_FORMAT_AVI);
}

// Some cameras open their stream with an SEI of their own, and send the parameter sets behind it once, or before every
// IDR picture. Shown or recorded in either container, it loses no picture.
TEST_F(LivePlay, AnSeiBeforeTheParameterSetsCostsNoPicture)
{
    Bytes stream = UserDataSei();
    for (const Bytes& frame : std::span(frames).first(50))
        stream.insert(stream.end(), frame.begin(), frame.end());
    for (const bool once : {false, true})
    {
        for (const RecordFormat format : {RECORD_FORMAT_AVI, RECORD_FORMAT_ASF})
        {
            SCOPED_TRACE(std::string(once ? "parameter sets once" : "parameter sets before every IDR picture") +
                         (format == RECORD_FORMAT_AVI ? ", in AVI" : ", in ASF"));
            player.Forget();
            ASSERT_NO_FATAL_FAILURE(
                PlayAndRecordFifty(SplitAccessUnits(once ? WithParameterSetsOnce(stream) : stream), format));
        }
    }
}

/// The access units of a camera stream from tests/media/player.sh, joined after its first picture: its key pictures
/// are I pictures at 10, 20, 40 and 50, each behind the parameter sets, and an IDR picture at 30.
std::vector<Bytes> JoinedCamera(const char* name)
{
    std::vector<Bytes> frames = LoadFrames(name);
    frames.erase(frames.begin());
    return frames;
}

// Play begins at the first I picture, with or without a recovery point SEI before it. Only the IDR picture is a key
// frame, so a recording begins there, as before.
TEST_F(LivePlay, BeginsAtAnIPictureBehindTheParameterSets)
{
    constexpr size_t kFirstI = 10;
    constexpr size_t kIdr = 30;
    constexpr size_t kEnd = 60; // the last picture, which is not shown
    const CTempDir folder;
    const std::vector<Bytes> reference = LoadPictures("camera.yuv");
    const std::pair<const char*, RecordFormat> cases[] = {{"camera-sets.264", RECORD_FORMAT_AVI},
                                                          {"camera-recovery.264", RECORD_FORMAT_ASF}};
    for (const auto& [name, format] : cases)
    {
        SCOPED_TRACE(name);
        const std::string path = folder.Path(name);
        player.Forget();
        player.StartLive();
        ASSERT_EQ(ZT_PLAYER_StartRecord(player, path.c_str(), format, RECORD_STREAMS_VIDEO, kClipInfo, kAlaw), 0u);
        ASSERT_NO_FATAL_FAILURE(player.PushInStep(JoinedCamera(name)));
        ASSERT_TRUE(player.WaitForPictures(kEnd - kFirstI));
        ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);
        EXPECT_TRUE(std::ranges::equal(player.Now().pictures, std::span(reference).subspan(kFirstI, kEnd - kFirstI)));

        player.Forget();
        player.Open(path);
        player.PlayAtTopSpeed();
        ASSERT_TRUE(player.WaitForEnd());
        EXPECT_TRUE(std::ranges::equal(player.Now().pictures, std::span(reference).subspan(kIdr, kEnd - kIdr)));
        ZT_PLAYER_CloseFile(player);
    }
}

// A camera repeats its parameter sets before every I picture, and one may arrive damaged. Before the first key frame,
// when nothing could be shown without them, such a repeat may cost the pictures up to the next I picture; after it,
// it costs none.
TEST_F(LivePlay, ADamagedRepeatOfTheParameterSetsCostsNoPictureOnceAKeyFrameHasCome)
{
    constexpr size_t kFirstI = 10;
    constexpr size_t kEnd = 60;
    const std::vector<Bytes> reference = LoadPictures("camera.yuv");
    const struct
    {
        const char* name;
        uint8_t header;
        std::function<void(Bytes& unit)> damage;
    } damages[] = {
        {"a profile that is not decoded", 0x67, [](Bytes& unit) { unit[1] ^= 0x01; }},
        {"a picture too wide", 0x67, [](Bytes& unit) { unit[6] |= 0x08; }},
        {"a sequence set cut short", 0x67, [](Bytes& unit) { unit.resize(unit.size() / 2); }},
        {"a picture set that asks for CAVLC", 0x68, [](Bytes& unit) { unit[1] ^= 0x20; }},
    };
    const struct
    {
        size_t picture;
        size_t exactFrom; ///< From here on, the pictures shown are those of the stream.
    } places[] = {{10, 20}, {20, 30}, {40, 40}};
    const Bytes startCode = {0, 0, 1};
    for (const auto& [name, header, damage] : damages)
    {
        for (const auto& [picture, exactFrom] : places)
        {
            SCOPED_TRACE(std::string(name) + " before picture " + std::to_string(picture));
            std::vector<Bytes> stream = JoinedCamera("camera-sets.264");
            Bytes& frame = stream[picture - 1];
            const auto unit = std::ranges::search(frame, Bytes{0, 0, 1, header}).begin() + 3;
            const auto end = std::ranges::search(unit, frame.end(), startCode.begin(), startCode.end()).begin();
            Bytes rest(unit, end);
            damage(rest);
            rest.insert(rest.end(), end, frame.end());
            frame.erase(unit, frame.end());
            frame.insert(frame.end(), rest.begin(), rest.end());

            ASSERT_NO_FATAL_FAILURE(PlayLiveUntil(stream, reference[kEnd - 1]));
            const std::vector<Bytes> shown = player.Now().pictures;
            const auto before = std::span(reference).subspan(kFirstI, picture - kFirstI);
            const auto after = std::span(reference).subspan(exactFrom, kEnd - exactFrom);
            ASSERT_GE(shown.size(), before.size() + after.size());
            EXPECT_TRUE(std::ranges::equal(std::span(shown).first(before.size()), before));
            EXPECT_TRUE(std::ranges::equal(std::span(shown).last(after.size()), after));
        }
    }
}

// The camera's frame_num wraps between its I pictures. After pictures 40 to 49 are lost on the way, that of the I
// picture at 50 is behind that of 39; play goes on there.
TEST_F(LivePlay, GoesOnAtTheNextIPictureAfterALossAcrossAWrapOfFrameNum)
{
    constexpr size_t kFirstI = 10;
    constexpr size_t kLost = 40;
    constexpr size_t kNextI = 50;
    constexpr size_t kEnd = 60;
    const std::vector<Bytes> reference = LoadPictures("camera.yuv");
    std::vector<Bytes> stream = JoinedCamera("camera-sets.264"); // from picture 1 on
    stream.erase(stream.begin() + kLost - 1, stream.begin() + kNextI - 1);
    ASSERT_NO_FATAL_FAILURE(PlayLiveUntil(stream, reference[kEnd - 1]));
    std::vector<Bytes> expected(reference.begin() + kFirstI, reference.begin() + kLost);
    expected.insert(expected.end(), reference.begin() + kNextI, reference.begin() + kEnd);
    EXPECT_TRUE(player.Now().pictures == expected);
}

// As sixteen cameras on one screen do, from a program started where it may not write: nothing is kept beside it.
TEST(LiveRecording, EightPlayersRecordAtOnceFromAReadOnlyDirectory)
{
    namespace fs = std::filesystem;
    const std::vector<Bytes> frames = LoadFrames("clip.264");
    const std::vector<Bytes> reference = LoadPictures("clip.yuv");
    const CTempDir current, folder;
    const fs::path previous = fs::current_path();
    fs::permissions(current.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    fs::current_path(current.Path());

    constexpr size_t kCameras = 8;
    const auto pathOf = [&](size_t camera) { return folder.Path(std::to_string(camera)); };
    const auto formatOf = [](size_t camera) { return camera % 2 ? RECORD_FORMAT_ASF : RECORD_FORMAT_AVI; };
    {
        std::vector<std::jthread> cameras;
        for (size_t camera = 0; camera < kCameras; ++camera)
            cameras.emplace_back([&, camera] {
                CTestPlayer player;
                player.StartLive(kClipInfo, STREAM_MODE_DROP);
                ASSERT_EQ(ZT_PLAYER_StartRecord(player, pathOf(camera).c_str(), formatOf(camera), RECORD_STREAMS_VIDEO,
                                                kClipInfo, kAlaw),
                          0u);
                for (size_t n = 0; n <= 30; ++n)
                    ASSERT_EQ(player.Push(frames[n], uint32_t(n * 40)), 0u);
                ASSERT_EQ(ZT_PLAYER_Stop(player), 0u);
            });
    }
    fs::current_path(previous);
    fs::permissions(current.Path(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(current.Path())) << "permissions alone would not stop an administrator";

    for (size_t camera = 0; camera < kCameras; ++camera)
    {
        SCOPED_TRACE(camera);
        CTestPlayer player;
        player.Open(pathOf(camera));
        player.PlayAtTopSpeed();
        ASSERT_TRUE(player.WaitForEnd());
        EXPECT_TRUE(std::ranges::equal(player.Now().pictures, std::span(reference).first(30)));
    }
}

} // namespace
} // namespace zt::test
