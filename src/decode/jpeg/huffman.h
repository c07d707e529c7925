#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/bytes.h"
#include "base/jpeg_tables.h"

namespace zt
{

/// Reads unstuffed entropy-coded data, most significant bit first, through a window as wide as a register.
/// It never looks for the end: its owner pads the data, and asks for Position() often enough to stay in the padding.
class JpegBitReader
{
public:
    using Window = size_t;
    static constexpr uint32_t kWindowBits = std::numeric_limits<Window>::digits;

    /// The bits that can be used after each Refill().
    static constexpr uint32_t kRefillBits = kWindowBits - 8;

    /// How far beyond Position() the reader may have looked.
    static constexpr size_t kLookAheadBytes = 2 * sizeof(Window);

    explicit JpegBitReader(const uint8_t* data) : m_start(data), m_next(data) {}

    /// No branch is needed: the byte that fits only in part is not counted, and is loaded onto itself the next time.
    void Refill()
    {
        m_window |= LoadBe<Window>(m_next) >> m_count;
        m_next += (kWindowBits - 1 - m_count) / 8;
        m_count |= kRefillBits;
    }

    uint32_t Peek(uint32_t count) const { return static_cast<uint32_t>(m_window >> (kWindowBits - count)); }

    /// Uses up count bits, which may be none. They are the lowest of the result; what lies above them means nothing.
    uint32_t Take(uint32_t count)
    {
        const Window rotated = std::rotl(m_window, static_cast<int>(count));
        m_window <<= count;
        m_count -= count;
        return static_cast<uint32_t>(rotated);
    }

    /// The bits used so far.
    size_t Position() const { return static_cast<size_t>(m_next - m_start) * 8 - m_count; }

private:
    const uint8_t* m_start;
    const uint8_t* m_next;
    Window m_window = 0;
    uint32_t m_count = 0;
};

/// A symbol, taken apart ahead of time into what the block decoder needs of it.
struct JpegHuffEntry
{
    uint8_t u8Bits;   ///< Of the code and the magnitude together. In the fast table, 0 means "search".
    uint8_t u8Step;   ///< The run of zeros plus one; 0 for the end of the block.
    uint16_t u16Mask; ///< A one for each magnitude bit.

    static constexpr JpegHuffEntry For(uint8_t symbol, uint32_t codeLength)
    {
        const uint32_t size = symbol & 0x0F;
        const uint32_t step = symbol == kJpegSymbolEob ? 0 : (symbol >> 4) + 1;
        return {uint8_t(codeLength + size), uint8_t(step), uint16_t((1u << size) - 1)};
    }
};

struct JpegHuffTable
{
    static constexpr uint32_t kFastBits = 10;
    static constexpr size_t kMaxSymbols = 255;

    /// By the next kFastBits bits of the data.
    std::array<JpegHuffEntry, 1 << kFastBits> astFast;

    /// By code length: the first 16-bit window that lies beyond all codes of that length or less.
    std::array<uint32_t, kJpegMaxCodeLength + 1> au32Limit;

    /// By code length: a code plus this, modulo 256, is the index of its symbol.
    std::array<uint8_t, kJpegMaxCodeLength + 1> au8IndexOffset;

    std::array<uint8_t, kMaxSymbols + 1> au8Values;
};

/// Assigns the codes of Annex C. False, with the table unchanged, when the lists hold more codes than can exist.
bool JPGD_BuildHuffTable(const JpegHuffLists& lists, JpegHuffTable& table);

struct JpegHuffCode
{
    uint8_t u8Length;
    uint8_t u8Symbol;
    bool bValid; ///< A code that the table lacks counts as 16 bits, with some symbol, so that decoding can go on.
};

/// Finds the code that begins a window of 16 bits, whatever its length.
JpegHuffCode JPGD_SearchCode(const JpegHuffTable& table, uint32_t window);

struct JpegHuffValue
{
    uint32_t u32Step; ///< As in JpegHuffEntry.
    int32_t s32Value;
};

/// Reads a code and the magnitude bits behind it. A code that the table lacks sets damaged.
[[gnu::always_inline]] inline JpegHuffValue JPGD_DecodeHuffValue(JpegBitReader& bits, const JpegHuffTable& table,
                                                                 bool& damaged)
{
    bits.Refill();
    JpegHuffEntry entry = table.astFast[bits.Peek(JpegHuffTable::kFastBits)];
    if (entry.u8Bits == 0) [[unlikely]]
    {
        const JpegHuffCode code = JPGD_SearchCode(table, bits.Peek(kJpegMaxCodeLength));
        damaged |= !code.bValid;
        bits.Take(code.u8Length);
        bits.Refill();
        entry = JpegHuffEntry::For(code.u8Symbol, 0);
    }

    // EXTEND of F.2.2.1: the lower half of the magnitudes are the negative values. The sign is as good as random, so it
    // must not become a branch.
    const int32_t mask = entry.u16Mask;
    const int32_t magnitude = static_cast<int32_t>(bits.Take(entry.u8Bits)) & mask;
    const int32_t negative = (2 * magnitude - mask) >> 31;
    return {entry.u8Step, magnitude - (mask & negative)};
}

} // namespace zt
