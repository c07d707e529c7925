#include "audio/playout_queue.h"

#include "audio/audio_fixtures.h"

namespace zt::test
{
namespace
{

using Numbers = std::vector<int>;

/// Record n is filled with the byte n; silence reads as 0.
class PlayoutQueue : public testing::Test
{
protected:
    static constexpr uint64_t kEpoch = uint64_t{1} << 40;

    void Put(int count)
    {
        for (; count > 0; --count, ++next)
            ASSERT_EQ(queue.Put(Bytes(320, next), kEpoch + next), 0u);
    }

    /// The device finishes this many blocks and is given all that it needs.
    Numbers Serve(size_t played = 0)
    {
        queue.SetPending(queue.PendingBlocks() - played);
        Numbers blocks;
        for (auto block = queue.NextBlock(2); !block.empty(); block = queue.NextBlock(2))
        {
            EXPECT_EQ(Bytes(block.begin(), block.end()), Bytes(320, block[0]));
            blocks.push_back(block[0]);
        }
        return blocks;
    }

    CPlayoutQueue queue;
    int next = 1;
};

TEST_F(PlayoutQueue, SilenceBridgesOnlyWhatIsTooLateAndThenEnds)
{
    EXPECT_EQ(Serve(), Numbers{});
    Put(1);
    EXPECT_EQ(Serve(), (Numbers{0, 0, 1}));
    EXPECT_EQ(queue.CurrentTime(), 0u);
    EXPECT_EQ(Serve(1), Numbers{});
    Put(1);
    EXPECT_EQ(Serve(1), Numbers{2});
    EXPECT_EQ(queue.CurrentTime(), kEpoch + 1);
    EXPECT_EQ(Serve(1), Numbers{0});

    int silentBlocks = 0;
    for (; queue.PendingBlocks() != 0; Serve(1))
        ASSERT_LT(++silentBlocks, 50);
}

TEST_F(PlayoutQueue, KeepsToItsWatermarks)
{
    Put(31);
    EXPECT_EQ(Serve(), (Numbers{28, 29, 30, 31}));

    EXPECT_EQ(queue.SetWatermarks(5, 5), ERR_INVALID_PARAM);
    EXPECT_EQ(queue.SetWatermarks(-1, 10), ERR_INVALID_PARAM);
    ASSERT_EQ(queue.SetWatermarks(2, 30), 0u);
    Put(3);
    EXPECT_EQ(Serve(3), Numbers{32});
    EXPECT_EQ(Serve(1), Numbers{0});
}

TEST_F(PlayoutQueue, SkipsABacklogOnceAndOnlyWhenArmed)
{
    queue.SetWatermarks(0, 2000);
    Put(100);
    queue.ArmBacklogSkip(true);
    EXPECT_EQ(Serve(), (Numbers{1, 98, 99, 100}));
    Put(20);
    EXPECT_EQ(Serve(4), (Numbers{101, 102, 103, 104, 105}));

    // What piles up while the device opens is no backlog, as long as it fits the device.
    queue.Clear();
    queue.ArmBacklogSkip(true);
    Put(10);
    EXPECT_EQ(Serve(), (Numbers{121, 122, 123, 124, 125}));
    EXPECT_EQ(Serve(5), (Numbers{126, 127, 128, 129, 130}));
}

TEST_F(PlayoutQueue, RewindKeepsUnplayedSoundButNotSilence)
{
    Put(1);
    Serve();
    Put(3);
    EXPECT_EQ(Serve(1), (Numbers{2, 3, 4}));
    queue.SetMute(true);
    queue.Rewind();
    EXPECT_EQ(queue.CurrentTime(), 0u);
    EXPECT_EQ(Serve(), (Numbers{0, 0, 0, 0}));
    EXPECT_EQ(queue.CurrentTime(), kEpoch + 1);

    queue.SetMute(false);
    Serve(1);
    queue.Rewind();
    EXPECT_EQ(Serve(), (Numbers{2, 3, 4}));
}

} // namespace
} // namespace zt::test
