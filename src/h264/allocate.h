#pragma once

#include <new>

#include "base/mem_util.h"

namespace zt
{

/// Zeroed and aligned memory for a new instance. Throws std::bad_alloc, which H264D_Create turns into its result.
template <typename T = uint8_t>
CAlignedBuffer<T> H264D_AlignedCalloc(size_t count)
{
    CAlignedBuffer<T> buffer(count);
    if (!buffer)
        throw std::bad_alloc();
    return buffer;
}

} // namespace zt
