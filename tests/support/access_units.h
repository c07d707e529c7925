#pragma once

#include <algorithm>
#include <span>
#include <string_view>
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

/// A user data SEI message (D.1.6), such as some cameras send before their first parameter sets.
inline std::vector<uint8_t> UserDataSei()
{
    constexpr uint8_t kUserDataUnregistered = 5;
    constexpr uint8_t kUuid[16] = {0x5A, 0x54, 0x8C, 0x41, 0xE3, 0x2F, 0x4B, 0x90,
                                   0xA6, 0x17, 0xD2, 0x3C, 0x71, 0xB8, 0x95, 0x6E};
    constexpr std::string_view kText = "camera 7";
    constexpr uint8_t kTrailingBits = 0x80;

    std::vector<uint8_t> sei = {0, 0, 0, 1, 0x06, kUserDataUnregistered, uint8_t(sizeof kUuid + kText.size())};
    sei.insert(sei.end(), std::begin(kUuid), std::end(kUuid));
    sei.insert(sei.end(), kText.begin(), kText.end());
    sei.push_back(kTrailingBits);
    return sei;
}

/// The stream with its sequence and picture parameter sets only before its first picture.
inline std::vector<uint8_t> WithParameterSetsOnce(std::span<const uint8_t> stream)
{
    constexpr uint8_t kStartCode[] = {0, 0, 1};
    auto nal = std::ranges::search(stream, kStartCode).begin();
    std::vector<uint8_t> kept(stream.begin(), nal);
    bool pictureSeen = false;
    while (nal != stream.end())
    {
        const auto next = std::ranges::search(nal + 1, stream.end(), std::begin(kStartCode), std::end(kStartCode));
        const uint32_t type = nal[3] & 0x1F;
        pictureSeen = pictureSeen || type == 1 || type == 5;
        if (!pictureSeen || (type != 7 && type != 8))
            kept.insert(kept.end(), nal, next.begin());
        nal = next.begin();
    }
    return kept;
}

} // namespace zt::test
