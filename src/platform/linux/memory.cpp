#include "platform/memory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define ZT_TELL_MEMCHECK 1
#endif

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

// Every block starts with the bytes that it takes, which tell FreeZeroed where it came from. The head is as long as the
// heap's alignment, so that the bytes behind it are aligned as well as the heap's would be.
constexpr size_t kHeadBytes = alignof(std::max_align_t);
static_assert(kHeadBytes >= sizeof(size_t));

// The processor's string copy, which the C library uses for copies of a few KiB, runs up to 30 times slower when the
// destination lies 1 to 95 bytes past the source, counted within 4 KiB. Mappings start at a page, so every large block
// would begin at one offset in its page, and a frame copied from one of them to a little behind the same place of
// another, as behind the head of a packet ring's record, would meet that. Each mapping therefore puts its block at an
// offset of its own, in whole cache lines, stepped around the 4 KiB by close to its golden section, so that blocks made
// one after another lie far apart.
constexpr size_t kAliasBytes = 4096;
constexpr size_t kOffsetStep = 39 * 64; // an odd count of lines, so that all 64 offsets come round

std::atomic<size_t> g_mappings = 0;

// The count may wrap: 4 KiB divides every power of two that size_t holds.
size_t NextMappingOffset()
{
    return g_mappings.fetch_add(1, std::memory_order_relaxed) * kOffsetStep % kAliasBytes;
}

// Memcheck's leak check sees only the blocks of the heap, unless it is told of the others.
void NoteMapped([[maybe_unused]] const void* block, [[maybe_unused]] size_t size)
{
#ifdef ZT_TELL_MEMCHECK
    VALGRIND_MALLOCLIKE_BLOCK(block, size, 0, 1);
#endif
}

void NoteUnmapped([[maybe_unused]] const void* block)
{
#ifdef ZT_TELL_MEMCHECK
    VALGRIND_FREELIKE_BLOCK(block, 0);
#endif
}

} // namespace

// Once large blocks have been freed, the C library keeps them in its heap, and calloc then clears them by writing every
// page. A large block is therefore a mapping of its own: its pages read as the kernel's zeros, take no memory until
// they are written, and go back to the system when it is freed. A memory checker sees the mapping made, and so knows
// the bytes to be zero.
void* AllocateZeroed(size_t size)
{
    if (size > SIZE_MAX - kHeadBytes - kAliasBytes)
        return nullptr;
    size_t blockBytes = size + kHeadBytes;
    uint8_t* block = nullptr;
    if (blockBytes < kLargeBlockBytes)
    {
        block = static_cast<uint8_t*>(std::calloc(blockBytes, 1));
    }
    else
    {
        const size_t offset = NextMappingOffset();
        blockBytes += offset;
        void* const mapping = mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        block = mapping == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapping) + offset;
        if (block != nullptr)
            NoteMapped(block + kHeadBytes, size);
    }
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &blockBytes, sizeof blockBytes);
    return block + kHeadBytes;
}

void FreeZeroed(void* block)
{
    if (block == nullptr)
        return;
    uint8_t* const start = static_cast<uint8_t*>(block) - kHeadBytes;
    size_t blockBytes = 0;
    std::memcpy(&blockBytes, start, sizeof blockBytes);
    if (blockBytes < kLargeBlockBytes)
    {
        std::free(start);
        return;
    }
    NoteUnmapped(block);
    // The mapping starts at a page, and so at a multiple of 4 KiB, less than 4 KiB before the block.
    munmap(start - reinterpret_cast<uintptr_t>(start) % kAliasBytes, blockBytes);
}

} // namespace zt
