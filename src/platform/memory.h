#pragma once

#include <cstddef>

namespace zt
{

/// Zero-filled bytes from the heap, or null; std::free releases them.
/// The pages of a large block cost no memory until they are written, even where the heap has used them before.
void* AllocateZeroed(size_t size);

} // namespace zt
