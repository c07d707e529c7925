#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/bytes.h"

namespace zt
{

/// Zero bytes that must follow a unit, so that the readers can load whole words without testing every byte.
constexpr size_t kBitReaderPadding = 32;

/// What ue(v) gives for 32 or more leading zeros; no valid code has this value.
constexpr uint32_t kInvalidUe = 0xFFFFFFFF;

/// A position in one NAL unit whose emulation prevention bytes have been removed.
///
/// Past the unit's end every read gives zeros and stays inside the padding, so a parser may read a whole syntax
/// structure and ask H264D_BitsOverrun once.
struct H264BitReader
{
    const uint8_t* pu8Buf = nullptr;
    uint32_t u32Size = 0;    ///< bytes of the unit
    uint32_t u32StopBit = 0; ///< position of rbsp_stop_one_bit
    uint32_t u32BitPos = 0;  ///< 0 at the header byte
};

/// @param unit  ends with its last non-zero byte and is followed by kBitReaderPadding zero bytes
inline H264BitReader H264D_OpenBits(std::span<const uint8_t> unit)
{
    const auto size = static_cast<uint32_t>(unit.size());
    const uint32_t stopBit = unit.empty() ? 0 : 8 * size - 1 - static_cast<uint32_t>(std::countr_zero(unit.back()));
    return {unit.data(), size, stopBit, 0};
}

inline uint32_t H264D_CountLeadingZeros(uint32_t word)
{
    return static_cast<uint32_t>(std::countl_zero(word));
}

template <typename Word>
constexpr uint32_t kPeekBits = 8 * sizeof(Word) - 7;

/// The next kPeekBits<Word> bits or more, first bit highest, then zeros. It takes one load of that word.
template <typename Word>
Word H264D_PeekBits(const H264BitReader& reader)
{
    const uint32_t byte = std::min(reader.u32BitPos / 8, reader.u32Size);
    return LoadBe<Word>(reader.pu8Buf + byte) << (reader.u32BitPos % 8);
}

/// All of the next 32 bits, which costs a 32-bit processor twice as much.
inline uint32_t H264D_PeekBits32(const H264BitReader& reader)
{
    return HighWord(H264D_PeekBits<uint64_t>(reader));
}

inline void H264D_SkipBits(uint32_t count, H264BitReader& reader)
{
    reader.u32BitPos += count;
}

/// u(n) for n from 1 to 32.
inline uint32_t H264D_ReadBits(uint32_t count, H264BitReader& reader)
{
    const uint32_t value = H264D_PeekBits32(reader) >> (32 - count);
    H264D_SkipBits(count, reader);
    return value;
}

inline bool H264D_ReadFlag(H264BitReader& reader)
{
    return H264D_ReadBits(1, reader) != 0;
}

/// Whether a read has gone past the unit's last byte or met an Exp-Golomb code that cannot exist.
inline bool H264D_BitsOverrun(const H264BitReader& reader)
{
    return reader.u32BitPos > 8 * reader.u32Size;
}

/// ue(v), H.264 clause 9.1. A code of 32 or more leading zeros gives kInvalidUe and leaves the reader overrun.
inline uint32_t H264D_ReadUe(H264BitReader& reader)
{
    constexpr uint32_t kMostShortZeros = kPeekBits<uint32_t> / 2; // the whole code then lies in the window

    if (const auto window = H264D_PeekBits<uint32_t>(reader); window >= 1U << (31 - kMostShortZeros)) [[likely]]
    {
        const uint32_t length = 2 * H264D_CountLeadingZeros(window) + 1;
        H264D_SkipBits(length, reader);
        return (window >> (32 - length)) - 1;
    }
    const uint32_t zeros = H264D_CountLeadingZeros(H264D_PeekBits32(reader));
    if (zeros == 32)
    {
        reader.u32BitPos = 8 * reader.u32Size + 1;
        return kInvalidUe;
    }
    H264D_SkipBits(zeros, reader);
    return H264D_ReadBits(zeros + 1, reader) - 1;
}

/// se(v), H.264 clause 9.1.1.
inline int32_t H264D_ReadSe(H264BitReader& reader)
{
    const uint32_t code = H264D_ReadUe(reader) + 1;
    const auto magnitude = static_cast<int32_t>(code >> 1);
    const int32_t sign = -static_cast<int32_t>(code & 1);
    return (magnitude ^ sign) - sign;
}

/// more_rbsp_data(), H.264 clause 7.2.
inline bool H264D_MoreRbspData(const H264BitReader& reader)
{
    return reader.u32BitPos != reader.u32StopBit && reader.u32BitPos < 8 * reader.u32Size;
}

/// Whether rbsp_trailing_bits() come next: the syntax has ended right at the stop bit.
inline bool H264D_AtStopBit(const H264BitReader& reader)
{
    return reader.u32BitPos == reader.u32StopBit;
}

} // namespace zt
