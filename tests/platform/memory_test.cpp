#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace zt::test
{

// From the third round on, the C library hands out the block that the round before has filled.
TEST(Memory, ALargeBlockIsZeroAndNotResidentEvenWhenReused)
{
    constexpr size_t kSize = (12 << 20) + 100;
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(kSize / pageSize);
    for (int round = 0; round < 4; ++round)
    {
        auto* const block = static_cast<uint8_t*>(AllocateZeroed(kSize));
        ASSERT_NE(block, nullptr);
        uint8_t* const firstPage = block - reinterpret_cast<uintptr_t>(block) % pageSize;
        EXPECT_EQ(mincore(firstPage, resident.size() * pageSize, resident.data()), 0);
        EXPECT_LT(size_t(std::ranges::count(resident, 1)), resident.size() / 2) << "round " << round;

        for (size_t offset = 1; offset <= kSize; offset += 251)
        {
            EXPECT_EQ(block[kSize - offset], 0);
            block[kSize - offset] = 1;
        }
        FreeZeroed(block);
    }
}

} // namespace zt::test
