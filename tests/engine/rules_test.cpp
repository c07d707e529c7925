// The engine's pure rules, against worked figures.

#include <gtest/gtest.h>

#include "engine/file/file_pacing.h"
#include "engine/file/frame_queue.h"
#include "engine/live/live_pacing.h"
#include "engine/live/live_statistics.h"
#include "engine/media_validation.h"
#include "engine/state_table.h"
#include "ztplayer/result.h"

namespace zt::test
{

TEST(StateTable, GivesTheNextStateOrRefuses)
{
    PlayState next = PLAY_STATE_IDLE;
    // A success returns 0 and writes the state that follows, here from stopped to ready.
    EXPECT_EQ(CheckStateOp(PLAY_STATE_FILE_STOPPED, OP_SET_PLAY_POS, &next), 0u);
    EXPECT_EQ(next, PLAY_STATE_FILE_READY);
    EXPECT_EQ(CheckStateOp(PLAY_STATE_FILE_PLAYING, OP_PLAY, &next), ERR_NOT_ALLOWED);
    // 7 and 36 are the highest state and operation accepted, and one past either is an invalid
    // parameter, not a refused operation. The pointer for the next state may be left out.
    EXPECT_EQ(CheckStateOp(7, 36), 0u);
    EXPECT_EQ(CheckStateOp(8, OP_PLAY), ERR_INVALID_PARAM);
    EXPECT_EQ(CheckStateOp(PLAY_STATE_IDLE, 37), ERR_INVALID_PARAM);
}

TEST(MediaValidation, ChecksVideoRangesBeforeTheType)
{
    // The last two rows differ only in the rate: type 6 is reported as unsupported at 25, but at
    // 31 the range error comes first.
    const std::pair<VideoInfo, uint32_t> cases[] = {
        {{4, 1536, 2048, 1, 30}, 0},
        {{3, 4, 128, 1, 1}, 0},
        {{4, 1537, 2048, 1, 30}, ERR_INVALID_PARAM},
        {{4, 1536, 2049, 1, 30}, ERR_INVALID_PARAM},
        {{4, 288, 352, 0x80000000, 25}, ERR_INVALID_PARAM},
        {{6, 288, 352, 1, 31}, ERR_INVALID_PARAM},
        {{6, 288, 352, 1, 25}, ERR_UNSUPPORTED_CODEC},
    };
    // The row must be bound by reference, as its address less the start of the array gives the
    // index shown on failure.
    for (const auto& row : cases)
        EXPECT_EQ(ValidateVideoInfo(&row.first), row.second) << "case " << &row - cases;
}

TEST(MediaValidation, ChecksEachAudioTypeByItsOwnRules)
{
    // The fourth value is held against the others: 8000 * 8 makes the 64000 of the first row,
    // while 8000 * 16 is not the 16000 of the second. For type 8 the fifth counts too: 16 bits * 2
    // / 8 gives 4, so 6 is refused. The 17 of the first type 7 row is found before the type is
    // called unsupported.
    const std::pair<AudioFormat, uint32_t> cases[] = {
        {{1, 8000, 8, 64000, 1, 1}, 0},
        {{1, 8000, 16, 16000, 2, 1}, ERR_INVALID_PARAM}, // the player's own default
        {{2, 22050, 8, 176400, 1, 1}, ERR_INVALID_PARAM},
        {{3, 44100, 0, 0, 0, 16}, 0},
        {{3, 8001, 0, 0, 0, 1}, ERR_INVALID_PARAM},
        {{4, 8000, 2, 16000, 5, 1}, 0},
        {{4, 8000, 3, 24000, 5, 1}, ERR_INVALID_PARAM},
        {{4, 8000, 0xFFFFFFFF, uint32_t(-8000), 0x80000000, 1}, 0}, // would trap a 32-bit division
        {{5, 8000, 0, 12200, 32, 1}, 0},
        {{5, 8000, 0, 12200, 31, 1}, ERR_INVALID_PARAM},
        {{5, 16000, 0, 12200, 32, 1}, ERR_INVALID_PARAM},
        {{7, 8000, 16, 64000, 1, 17}, ERR_INVALID_PARAM},
        {{7, 8000, 16, 64000, 1, 1}, ERR_UNSUPPORTED_CODEC},
        {{8, 8000, 16, 256000, 4, 2}, 0},
        {{8, 8000, 16, 256000, 6, 2}, ERR_INVALID_PARAM},
        {{8, 8000, 4, 32000, 1, 1}, ERR_INVALID_PARAM},
        {{8, 8000, 0x80000000, 64000, 0x20000000, 2}, ERR_INVALID_PARAM}, // 32-bit sample size wraps to 0
    };
    for (const auto& row : cases)
        EXPECT_EQ(ValidateAudioFormat(&row.first), row.second) << "case " << &row - cases;
}

TEST(LivePacing, FollowsTheTimesAndTheFillOfTheRing)
{
    struct Case
    {
        uint64_t previous, last;
        uint32_t waiting, period;
    };
    // With the same times, 0 and 40, a fuller ring shortens the period: 49 with nothing waiting,
    // 36 with 2 and 5 with 10. In the last row the time runs back from 900 to 0, which must give
    // 60 and not a period built on a huge unsigned difference.
    for (const Case& c : {Case{0, 20, 1, 28},
                          {0, 40, 2, 36},
                          {0, 40, 0, 49},
                          {0, 25, 4, 22},
                          {0, 3, 7, 1},
                          {0, 40, 10, 5},
                          {900, 0, 0, 60}})
        EXPECT_EQ(PacingPeriod(c.previous, c.last, 40, c.waiting), c.period);
}

TEST(LiveStatistics, MeasuresAcrossAWrapOfTheClock)
{
    // The 32-bit clock passes zero 501 ms after the start, so the first window already spans the
    // wrap.
    const uint32_t start = UINT32_MAX - 500;
    CLiveStatistics statistics;
    statistics.ResetFrameStats(start);
    statistics.CountBytes(100'000, start);
    statistics.CountBytes(0, start + 1000);
    // 100,000 bytes are 800,000 bits, over 1000 ms 800 kbit/s.
    EXPECT_EQ(statistics.GetBitRate(), 800u);
    // Ten more seconds of 1000 bytes, 8 kbit each, push the large first one out of the average.
    for (uint32_t second = 2; second <= 11; ++second)
        statistics.CountBytes(1000, start + second * 1000);
    EXPECT_EQ(statistics.GetBitRate(), 8u) << "the first window has dropped out";

    // The 25th frame comes 25 * 41 = 1025 ms after the reset, and 25,000 / 1025 is 24.39, given as
    // 24.
    for (uint32_t frame = 1; frame <= 25; ++frame)
        statistics.CountFrame(1, start + frame * 41);
    EXPECT_EQ(statistics.GetFrameRate(), 24u);
}

TEST(FilePacing, FollowsTheTimesAndTheSound)
{
    // Intervals count units of 100 ns: 10,000,000 / 30 is 333,333. A rate of 31 is past the limit
    // and gets the interval of 25 pictures a second.
    EXPECT_EQ(NominalFrameInterval(30), 333'333u);
    EXPECT_EQ(NominalFrameInterval(31), 400'000u);
    // No sound at all is not the same as sound with a count of 0: the first gives 390,000 here,
    // the second 200,000.
    EXPECT_EQ(FrameInterval(400'000, 800'000, AudioAdjustment(std::nullopt), 1), 390'000u);
    EXPECT_EQ(FrameInterval(400'000, 800'000, AudioAdjustment(0), 1), 200'000u);
    EXPECT_EQ(FrameInterval(400'000, 800'000, AudioAdjustment(19), 1), 430'000u);
    EXPECT_EQ(FrameInterval(400'000, 400'000, 0, 1), 390'000u);
    // With a second argument of 0 the last argument comes back unchanged.
    EXPECT_EQ(FrameInterval(400'000, 0, 0, 123), 123u);
}

TEST(FrameQueue, FlushGivesBackCleanFramesInOrder)
{
    CFrameQueue queue(3, 16);
    CDecFrameDesc* const frames[] = {queue.PopFree(), queue.PopFree(), queue.PopFree()};
    EXPECT_EQ(queue.PopFree(), nullptr);
    // Set so that the check after the flush can tell a cleared frame from one never touched.
    frames[2]->info.u32Show = 1;
    queue.PushHeld(frames[0]);
    queue.PushHeld(frames[1]);
    // A null frame is ignored: the newest held frame is still frames[1].
    queue.PushHeld(nullptr);
    queue.PushDecoded(frames[2]);
    EXPECT_EQ(queue.PeekHeld(), frames[1]);

    queue.Flush();
    EXPECT_TRUE(queue.HeldEmpty());
    EXPECT_EQ(queue.FreeCount(), queue.Capacity());
    EXPECT_EQ(frames[2]->info.u32Show, 0u);
    // The decoded frame comes out first, then the held ones from newest to oldest.
    for (const int index : {2, 1, 0})
        EXPECT_EQ(queue.PopFree(), frames[index]);
}

} // namespace zt::test
