/*
 * Saturates an int to a sample: -5 gives 0, 300 gives 255.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace zt
{

constexpr uint8_t Clip1(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, UINT8_MAX));
}

} // namespace zt
