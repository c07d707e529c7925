#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zt
{
namespace
{

constexpr size_t kLargeBlockBytes = 128 * 1024;

} // namespace

// Once large blocks have been freed, the C library keeps them in its heap, and calloc then clears them by writing every
// page. Pages that are handed back to the kernel read as zeros too, and take no memory.
void* AllocateZeroed(size_t size)
{
    if (size < kLargeBlockBytes)
        return std::calloc(size, 1);

    // Not aligned to a page: the heap could then not fit a block into the hole that one of the same size has left.
    void* block = nullptr;
    if (posix_memalign(&block, alignof(std::max_align_t), size) != 0)
        return nullptr;

    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t head = -reinterpret_cast<uintptr_t>(block) % pageSize;
    const size_t wholePages = (size - head) / pageSize * pageSize;
    char* const firstPage = static_cast<char*>(block) + head;
    const size_t dropped = madvise(firstPage, wholePages, MADV_DONTNEED) == 0 ? wholePages : 0;
    std::memset(block, 0, head);
    std::memset(firstPage + dropped, 0, size - head - dropped);
    return block;
}

} // namespace zt
