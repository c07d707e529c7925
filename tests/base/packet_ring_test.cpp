/*
 * Tests a ring that stores packets as whole records, each handed out as 8 bytes of caller values
 * followed by the payload. Fixed cases cover the limits and refusals, and a long random run
 * compares the ring with a deque.
 */
#include "base/packet_ring.h"

#include <deque>
#include <random>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "support/test_files.h"
#include "ztplayer/result.h"

namespace zt::test
{

TEST(PacketRing, NeverFillsCompletely)
{
    const uint8_t payload[52] = {};
    CPacketRing ring;
    EXPECT_EQ(ring.FreeBytes(), 0u);
    EXPECT_EQ(ring.Put(payload, 1, 0, 0), ERR_OPERATE_FAILED);
    EXPECT_EQ(ring.Allocate(0), ERR_INVALID_PARAM);
    ASSERT_EQ(ring.Allocate(64), 0u);

    uint32_t size = 0;
    // Adding the 8 bytes wraps this length to 0. The next one reaches 0xFFFFFFFF without wrapping
    // and is refused simply as too large. Neither may read the payload, which has 52 bytes.
    EXPECT_EQ(ring.Put(payload, 0xFFFFFFF8, 0, 0), ERR_NO_BUFFER);
    EXPECT_EQ(ring.Put(payload, 0xFFFFFFF7, 0, 0), ERR_OPERATE_FAILED);
    EXPECT_EQ(ring.Put(payload, 52, 0, 0), ERR_OPERATE_FAILED);
    // 45 + 8 = 53 bytes of record occupy 60 of the ring. A payload of 52 would need all 64, which
    // is refused.
    EXPECT_EQ(ring.Put(payload, 45, 0, 0, &size), 0u);
    EXPECT_EQ(size, 60u);
    // 60 of 64 is 93.75 percent, cut to 93 and given in hundredths.
    EXPECT_EQ(ring.UsedPercent(), 9300u);

    ring.Reset();
    EXPECT_EQ(ring.FreeBytes(), 64u);
    EXPECT_EQ(ring.DropHead(), ERR_OPERATE_FAILED);
}

TEST(PacketRing, KeepsARecordThatTheCallerCannotTakeYet)
{
    const uint8_t payload[20] = {};
    CPacketRing ring;
    ring.Allocate(128);
    ring.Put(payload, 20, 1, 0);
    ring.Put(nullptr, 0, 2, 0);

    uint8_t buffer[28];
    uint32_t length = 0;
    EXPECT_EQ(ring.Get(buffer, 27, &length), ERR_OPERATE_FAILED);
    // The refused Get still tells the size needed, 8 + 20, and leaves the record in place.
    EXPECT_EQ(length, 28u);
    EXPECT_EQ(ring.RecordCount(), 2u);
    EXPECT_EQ(ring.Get(buffer, sizeof buffer, &length), 0u);
    EXPECT_EQ(LoadLe<uint32_t>(buffer), 1u);
    EXPECT_EQ(ring.Get(buffer, 27, &length), 0u);
    EXPECT_EQ(LoadLe<uint32_t>(buffer), 2u);
    EXPECT_EQ(ring.Get(buffer, sizeof buffer, &length), ERR_NO_BUFFER);
}

TEST(PacketRing, DeliversRecordsWholeWhereverTheyWrapAndWhenItGrows)
{
    std::mt19937 random(1);
    CPacketRing ring;
    ring.Allocate(128);
    std::deque<Bytes> expected;
    for (int i = 0; i < 5000; ++i)
    {
        if (i % 1000 == 999)
        {
            const uint32_t used = ring.UsedBytes();
            ASSERT_EQ(ring.Grow(ring.Size() + 64), 0u);
            ASSERT_EQ(ring.UsedBytes(), used);
        }
        // The first 8 bytes serve as the two values passed to Put, so that Get must return exactly
        // these bytes.
        Bytes record(8 + random() % 40);
        std::ranges::generate(record, [&] { return uint8_t(random()); });
        if (ring.Put(record.data() + 8, uint32_t(record.size() - 8), LoadLe<uint32_t>(&record[0]),
                     LoadLe<uint32_t>(&record[4])) == 0)
        {
            expected.push_back(record);
            continue;
        }
        // The ring is full: the new record is dropped and the oldest one is taken out and
        // compared.
        ASSERT_EQ(ring.RecordCount(), expected.size());
        Bytes taken(expected.front().size());
        uint32_t length = 0;
        ASSERT_EQ(ring.Get(taken.data(), uint32_t(taken.size()), &length), 0u);
        ASSERT_EQ(taken, expected.front());
        expected.pop_front();
    }
}

} // namespace zt::test
