#include "platform/memory.h"

#include <cstdlib>

namespace zt
{

// The heap takes every large block straight from the system, and gives it back when it is freed.
void* AllocateZeroed(size_t size)
{
    return std::calloc(size, 1);
}

void FreeZeroed(void* block)
{
    std::free(block);
}

} // namespace zt
