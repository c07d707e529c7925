// The recorders' variant of MD5 (RFC 1321): the length is appended as 4 bytes instead of 8, and the state words are
// given out last to first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "h264/decoder.h"

namespace zt
{

constexpr size_t kWmBlockBytes = 64;

using H264WmBlock = std::array<uint8_t, kWmBlockBytes>;
using H264WmBytes = std::array<uint8_t, kWatermarkBytes>;

struct H264WmDigest
{
    std::array<uint32_t, 4> au32State = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    uint32_t u32Blocks = 0;
};

void H264D_WmMd5Transform(H264WmDigest& digest, const H264WmBlock& block);

/// @param tail  the end of the message: less than a block
H264WmBytes H264D_WmDigestFinal(H264WmDigest digest, std::span<const uint8_t> tail = {});

} // namespace zt
