#pragma once

#include <cstdint>

#include "ztplayer/result.h"

namespace zt
{

/// Runs work that gives a result code. The library throws only when memory or a thread cannot be had, so an exception
/// becomes the code of a failed allocation.
template <typename Work>
uint32_t Contained(Work work) noexcept
{
    try
    {
        return work();
    }
    catch (...)
    {
        return ERR_NULL_POINTER;
    }
}

} // namespace zt
