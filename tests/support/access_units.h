#pragma once

#include <span>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace zt::test
{

/// Cuts a stream from x264, with one slice per picture, into its access units. Each begins with a four-byte start code.
inline std::vector<std::vector<uint8_t>> SplitAccessUnits(std::span<const uint8_t> stream)
{
    constexpr uint32_t kStartOfSlice = 0x101;
    constexpr uint32_t kRefIdcAndIdrBits = 0x64;

    std::vector<std::vector<uint8_t>> units;
    bool sliceSeen = true;
    for (size_t i = 0; i < stream.size(); ++i)
    {
        const uint32_t word = i + 4 < stream.size() ? LoadBe<uint32_t>(&stream[i]) : 0;
        if (word == 1 && std::exchange(sliceSeen, false))
            units.emplace_back();
        sliceSeen = sliceSeen || (word & ~kRefIdcAndIdrBits) == kStartOfSlice;
        units.back().push_back(stream[i]);
    }
    return units;
}

} // namespace zt::test
