#include "audio/audio_fixtures.h"
#include "audio/audio_reframer.h"

namespace zt::test
{
namespace
{

class Reframer : public testing::Test
{
protected:
    uint32_t Feed(Bytes chunk, int64_t time = 0)
    {
        const CFrameDesc in = Describe(chunk, time);
        return reframer.Feed(&in, &out);
    }

    uint32_t Next() { return reframer.Feed(nullptr, &out); }

    CAudioReframer reframer;
    CFrameDesc out;
};

TEST_F(Reframer, CutsFramesThatTheDecoderTakes)
{
    const struct
    {
        AudioFormat format;
        uint32_t length;
        uint32_t duration;
        uint8_t words; // 0: no head.
    } cases[] = {
        {kAlaw, 324, 400000, 0xA0},
        {{AUDIO_TYPE_G711A, 8000, 16, 16000, 2, 1}, 84, 400000, 0x28},
        {{AUDIO_TYPE_G711U, 12000, 8, 96000, 1, 1}, 484, 400000, 0xF0},
        {{AUDIO_TYPE_G711U, 16000, 8, 128000, 1, 1}, 324, 200000, 0xA0},
        {{AUDIO_TYPE_G711U, 11025, 8, 88200, 1, 1}, 404, 362811, 0xC8},
        {kG726, 84, 400000, 0x28},
        {kAdpcm, 172, 0, 0x54},
        {kAmr, 64, 400000, 0},
        {{AUDIO_TYPE_PCM, 48000, 16, 1536000, 4, 2}, 7680, 400000, 0},
        {{AUDIO_TYPE_PCM, 96000, 16, 3072000, 4, 2}, 7680, 200000, 0},
    };
    for (const auto& [format, length, duration, words] : cases)
    {
        SCOPED_TRACE(format.u32BitRate);
        ASSERT_EQ(reframer.Setup(&format), 0u);
        ASSERT_EQ(Feed(Bytes(length, 0x3C)), 0u);
        Bytes expected = words ? Bytes{0, 1, words, 0} : Bytes{};
        expected.resize(length, 0x3C);
        EXPECT_EQ(BytesOf(out), expected);
        EXPECT_EQ(out.info.u32Duration, duration);
    }
}

TEST_F(Reframer, TimesFramesByTheirPlaceInTheChunks)
{
    constexpr int64_t kFirst = int64_t{1} << 40;
    constexpr int64_t kSecond = kFirst + 5000000;
    const auto timeOf = [&](uint32_t result) { return result == 0 ? out.info.s64Time : -1; };
    reframer.Setup(&kAlaw);

    EXPECT_EQ(timeOf(Feed(Bytes(800), kFirst)), kFirst);
    EXPECT_EQ(Feed(Bytes(1)), ERR_OPERATE_FAILED);
    EXPECT_EQ(timeOf(Next()), kFirst + 400000);
    EXPECT_EQ(Next(), ERR_NEED_MORE_DATA);
    EXPECT_EQ(timeOf(Feed(Bytes(500), kSecond)), kFirst + 800000);
    EXPECT_EQ(timeOf(Next()), kSecond + 200000);

    reframer.Drop();
    EXPECT_EQ(Feed(Bytes(319), 7), ERR_NEED_MORE_DATA);
    EXPECT_EQ(timeOf(Feed(Bytes(1), 9)), 7);
}

TEST_F(Reframer, CutsAmrWithoutABlockSizeByItsHeads)
{
    AudioFormat format = kAmr;
    format.u32BlockAlign = 0;
    reframer.Setup(&format);

    Bytes stream(13, 0x04);
    Append(stream, Bytes{0x7C, 0x4C});
    Append(stream, Bytes(32, 0x3C));
    Append(stream, Bytes(5, 0x44));
    std::vector<uint32_t> lengths;
    for (uint32_t result = Feed(stream); result == 0; result = Next())
        lengths.push_back(out.info.u32Length);
    EXPECT_EQ(lengths, (std::vector<uint32_t>{13, 1, 1, 32}));
    EXPECT_EQ(out.info.s64Time, 600000);
}

TEST_F(Reframer, RefusesWhatItCannotCutOrHold)
{
    for (const auto& [format, code] :
         {std::pair{AudioFormat{AUDIO_TYPE_NONE, 8000, 8, 64000, 1, 1}, ERR_UNSUPPORTED_CODEC},
          {AudioFormat{AUDIO_TYPE_PCM, 8000, 16, 199, 2, 1}, ERR_INVALID_PARAM}})
    {
        EXPECT_EQ(reframer.Setup(&format), code);
        EXPECT_EQ(Feed(Bytes(1)), ERR_OPERATE_FAILED);
        EXPECT_EQ(Next(), ERR_NEED_MORE_DATA);
    }

    const AudioFormat smallFrames = {AUDIO_TYPE_AMR, 8000, 0, 5200, 13, 1};
    reframer.Setup(&smallFrames);
    EXPECT_EQ(Feed(Bytes(25)), ERR_NEED_MORE_DATA);
    EXPECT_EQ(Feed(Bytes(2600)), ERR_OPERATE_FAILED);
    EXPECT_EQ(Feed(Bytes(2575)), 0u);
}

TEST_F(Reframer, AVoiceHeadIsFollowedByAllThatItAnnounces)
{
    reframer.Setup(&kG726);
    Bytes chunk(164, 0x55);
    CFrameDesc frame = Describe(chunk);
    ASSERT_EQ(reframer.AddVoiceHead(&frame), 0u);
    Bytes expected = {0, 1, 0x52, 0};
    Append(expected, chunk);
    EXPECT_EQ(BytesOf(frame), expected);

    chunk.resize(512);
    CFrameDesc tooLong = Describe(chunk);
    EXPECT_EQ(reframer.AddVoiceHead(&tooLong), ERR_INVALID_PARAM);
    EXPECT_EQ(BytesOf(tooLong), chunk);
}

} // namespace
} // namespace zt::test
