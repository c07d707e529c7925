#include "support/allocation_probe.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{

constinit std::atomic<size_t> g_count = 0;
constinit std::atomic<size_t> g_firstRefused = SIZE_MAX;

// Relaxed, so that the probe orders no threads and hides no race from the thread sanitizer.
bool Admit()
{
    return g_count.fetch_add(1, std::memory_order_relaxed) < g_firstRefused.load(std::memory_order_relaxed);
}

void* TryAllocate(size_t size)
{
    return Admit() ? std::malloc(size ? size : 1) : nullptr;
}

void* Allocate(size_t size)
{
    void* const block = TryAllocate(size);
    return block ? block : throw std::bad_alloc();
}

} // namespace

extern "C" void* __real_calloc(size_t count, size_t size);

// The linker sends calloc here. AlignedAlloc asks for single bytes; the runtime does not, and must be served for a
// throw to work.
extern "C" __attribute__((visibility("default"))) void* __wrap_calloc(size_t count, size_t size)
{
    const bool ours = size == 1;
    return !ours || Admit() ? __real_calloc(count, size) : nullptr;
}

#ifdef __linux__
extern "C" void* __real_mmap(void* address, size_t length, int protection, int flags, int file, off_t offset);

// Large blocks come this way, as anonymous mappings. A mapping of a file is no allocation. Only the program's own calls
// are sent here: those of the C library, which maps threads' stacks and its own large blocks, are not.
extern "C" __attribute__((visibility("default"))) void* __wrap_mmap(void* address, size_t length, int protection,
                                                                    int flags, int file, off_t offset)
{
    const bool ours = (flags & MAP_ANONYMOUS) != 0;
    return !ours || Admit() ? __real_mmap(address, length, protection, flags, file, offset) : MAP_FAILED;
}
#endif

// clang-format off
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
// clang-format on

namespace zt::test
{

CAllocationProbe::CAllocationProbe() : m_start(g_count) {}

CAllocationProbe::~CAllocationProbe()
{
    g_firstRefused = SIZE_MAX;
}

void CAllocationProbe::FailAfter(size_t count)
{
    g_firstRefused = g_count + count;
}

size_t CAllocationProbe::Count() const
{
    return g_count - m_start;
}

} // namespace zt::test
