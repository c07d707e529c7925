#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace zt::test
{

// Each round writes into every page of its block before freeing it, so that a block made again from memory that an
// earlier round used, as a heap hands out its freed blocks, would show resident pages and bytes that are not zero.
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
