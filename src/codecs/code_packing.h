#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zt
{

/// Where the first code of a payload lies. The others follow without gaps, across the borders of bytes and words.
enum class CodeOrder
{
    LsbFirst,    ///< In the lowest bits of the first byte.
    MsbFirst,    ///< In the highest bits of the first byte.
    WordMsbFirst ///< In the highest bits of the first little-endian 16-bit word.
};

/// The index of the byte that comes at this place of the bit stream.
constexpr size_t StreamByte(size_t place, CodeOrder order)
{
    return order == CodeOrder::WordMsbFirst ? place ^ 1 : place;
}

/// Fills the payload with codes of up to 8 bits, one per byte of codes. Those that do not fit are left out, and if
/// they run out, zeros follow.
inline void PackCodes(std::span<const uint8_t> codes, unsigned bits, CodeOrder order, std::span<uint8_t> payload)
{
    uint32_t window = 0;
    unsigned filled = 0;
    size_t next = 0;
    for (size_t place = 0; place < payload.size(); ++place)
    {
        for (; filled < CHAR_BIT; filled += bits, ++next)
        {
            const uint32_t code = next < codes.size() ? codes[next] : 0;
            window = order == CodeOrder::LsbFirst ? window | code << filled : window << bits | code;
        }
        filled -= CHAR_BIT;
        payload[StreamByte(place, order)] =
            static_cast<uint8_t>(order == CodeOrder::LsbFirst ? window : window >> filled);
        if (order == CodeOrder::LsbFirst)
            window >>= CHAR_BIT;
    }
}

/// Fills codes from a payload that holds at least that many.
inline void UnpackCodes(std::span<const uint8_t> payload, unsigned bits, CodeOrder order, std::span<uint8_t> codes)
{
    const uint32_t mask = (1u << bits) - 1;
    uint32_t window = 0;
    unsigned filled = 0;
    size_t place = 0;
    for (uint8_t& code : codes)
    {
        if (filled < bits)
        {
            const uint32_t byte = payload[StreamByte(place++, order)];
            window = order == CodeOrder::LsbFirst ? window | byte << filled : window << CHAR_BIT | byte;
            filled += CHAR_BIT;
        }
        filled -= bits;
        code = static_cast<uint8_t>((order == CodeOrder::LsbFirst ? window : window >> filled) & mask);
        if (order == CodeOrder::LsbFirst)
            window >>= bits;
    }
}

} // namespace zt
