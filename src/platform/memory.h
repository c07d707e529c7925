#pragma once

#include <cstddef>

namespace zt
{

/// Zero-filled bytes, or null; FreeZeroed releases them.
/// The pages of a large block cost no memory until they are written, even where the heap has used them before, and a
/// memory checker that watches the program knows them to be zero, and, where the build found its header, reports a
/// large block never released.
void* AllocateZeroed(size_t size);

/// Releases a block from AllocateZeroed; null does nothing.
void FreeZeroed(void* block);

} // namespace zt
