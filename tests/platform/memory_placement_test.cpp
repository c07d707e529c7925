#include "platform/memory.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace zt::test
{

// The processor's string copy runs up to 30 times slower when its destination lies 1 to 95 bytes past its source,
// counted within 4 KiB, on an AMD EPYC at least. Blocks that lie alike in their pages would meet that whenever a copy
// between them shifts the bytes a little, as into a record behind its head.
TEST(Memory, LargeBlocksMadeTogetherLieApartInTheirPages)
{
    constexpr size_t kSize = 1 << 20;
    constexpr uintptr_t kAliasBytes = 4096;
    constexpr uintptr_t kLeastApart = 128;
    std::vector<uint8_t*> blocks(8);
    for (uint8_t*& block : blocks)
        ASSERT_NE(block = static_cast<uint8_t*>(AllocateZeroed(kSize)), nullptr);

    for (size_t later = 1; later < blocks.size(); ++later)
    {
        for (size_t earlier = 0; earlier < later; ++earlier)
        {
            const uintptr_t apart =
                (reinterpret_cast<uintptr_t>(blocks[later]) - reinterpret_cast<uintptr_t>(blocks[earlier])) %
                kAliasBytes;
            EXPECT_GE(std::min(apart, kAliasBytes - apart), kLeastApart) << "blocks " << earlier << " and " << later;
        }
    }
    for (uint8_t* block : blocks)
        FreeZeroed(block);
}

} // namespace zt::test
