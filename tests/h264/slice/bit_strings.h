// Hand-written syntax for the tests of the bit reader and the slice layer.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "h264/bit_reader.h"

namespace zt::test
{

inline std::string Bits(uint64_t value, int count)
{
    std::string bits;
    while (count-- > 0)
        bits += (value >> count & 1) != 0 ? '1' : '0';
    return bits;
}

inline std::string Ue(uint32_t value)
{
    const uint64_t code = uint64_t{value} + 1;
    return Bits(code, 2 * int(std::bit_width(code)) - 1);
}

inline std::string Se(int32_t value)
{
    return Ue(value > 0 ? 2 * uint32_t(value) - 1 : 2 * (0 - uint32_t(value)));
}

/// A unit with no more behind it than the padding that the reader is promised, so that a sanitizer sees any excess.
class CBitUnit
{
public:
    /// @param bits  ones and zeros, the stop bit included; spaces are ignored
    explicit CBitUnit(std::string bits)
    {
        std::erase(bits, ' ');
        m_bytes = std::vector<uint8_t>((bits.size() + 7) / 8 + kBitReaderPadding);
        for (size_t i = 0; i < bits.size(); ++i)
            m_bytes[i / 8] |= uint8_t((bits[i] == '1' ? 0x80 : 0) >> i % 8);
    }

    H264BitReader Open() const { return H264D_OpenBits({m_bytes.data(), m_bytes.size() - kBitReaderPadding}); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace zt::test
