#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zt
{
namespace
{

#ifdef ZT_ADDRESS_SANITIZER
// The address sanitizer guards the blocks of its own heap, not mappings, and maps each of its large blocks afresh.
constexpr size_t kLargeBlockBytes = SIZE_MAX;
#else
constexpr size_t kLargeBlockBytes = 128 * 1024;
#endif

// Every block starts with its size, which tells FreeZeroed where it came from. The head is as long as the heap's
// alignment, so that the bytes behind it are aligned as well as the heap's would be.
constexpr size_t kHeadBytes = alignof(std::max_align_t);
static_assert(kHeadBytes >= sizeof(size_t));

} // namespace

// Once large blocks have been freed, the C library keeps them in its heap, and calloc then clears them by writing every
// page. A large block is therefore a mapping of its own: its pages read as the kernel's zeros, take no memory until
// they are written, and go back to the system when it is freed. A memory checker sees the mapping made, and so knows
// the bytes to be zero.
void* AllocateZeroed(size_t size)
{
    if (size > SIZE_MAX - kHeadBytes)
        return nullptr;
    const size_t blockBytes = size + kHeadBytes;
    void* block = nullptr;
    if (blockBytes < kLargeBlockBytes)
    {
        block = std::calloc(blockBytes, 1);
    }
    else
    {
        block = mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        block = block == MAP_FAILED ? nullptr : block;
    }
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &blockBytes, sizeof blockBytes);
    return static_cast<uint8_t*>(block) + kHeadBytes;
}

void FreeZeroed(void* block)
{
    if (block == nullptr)
        return;
    uint8_t* const start = static_cast<uint8_t*>(block) - kHeadBytes;
    size_t blockBytes = 0;
    std::memcpy(&blockBytes, start, sizeof blockBytes);
    if (blockBytes < kLargeBlockBytes)
        std::free(start);
    else
        munmap(start, blockBytes);
}

} // namespace zt
