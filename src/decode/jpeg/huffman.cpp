#include "decode/jpeg/huffman.h"

#include <algorithm>

namespace zt
{
namespace
{

/// The share of all 16-bit windows that begin with one code of this length.
constexpr uint32_t WindowsPerCode(uint32_t length)
{
    return 1u << (kJpegMaxCodeLength - length);
}

bool CodesFit(const JpegHuffLists& lists)
{
    uint32_t windows = 0;
    for (uint32_t length = 1; length <= kJpegMaxCodeLength; ++length)
        windows += lists.counts[length - 1] * WindowsPerCode(length);
    return windows <= WindowsPerCode(0) && lists.symbols.size() <= JpegHuffTable::kMaxSymbols;
}

void FillSearchTable(const JpegHuffLists& lists, JpegHuffTable& table)
{
    uint32_t limit = 0;
    uint32_t firstIndex = 0;
    for (uint32_t length = 1; length <= kJpegMaxCodeLength; ++length)
    {
        const uint32_t firstCode = limit / WindowsPerCode(length);
        const uint32_t count = lists.counts[length - 1];
        limit += count * WindowsPerCode(length);
        table.au32Limit[length] = limit;
        table.au8IndexOffset[length] = static_cast<uint8_t>(firstIndex - firstCode);
        firstIndex += count;
    }
    table.au8Values = {};
    std::ranges::copy(lists.symbols, table.au8Values.begin());
}

/// Canonical codes ascend with their length, so the short ones cover the start of the table without a gap.
void FillFastTable(const JpegHuffLists& lists, JpegHuffTable& table)
{
    auto next = table.astFast.begin();
    auto symbol = lists.symbols.begin();
    for (uint32_t length = 1; length <= JpegHuffTable::kFastBits; ++length)
    {
        for (uint32_t left = lists.counts[length - 1]; left > 0; --left)
        {
            const JpegHuffEntry entry = JpegHuffEntry::For(*symbol++, length);
            const bool fitsOneRefill = entry.u8Bits <= JpegBitReader::kRefillBits;
            next =
                std::fill_n(next, 1u << (JpegHuffTable::kFastBits - length), fitsOneRefill ? entry : JpegHuffEntry{});
        }
    }
    std::fill(next, table.astFast.end(), JpegHuffEntry{});
}

} // namespace

bool JPGD_BuildHuffTable(const JpegHuffLists& lists, JpegHuffTable& table)
{
    if (!CodesFit(lists))
        return false;
    FillSearchTable(lists, table);
    FillFastTable(lists, table);
    return true;
}

JpegHuffCode JPGD_SearchCode(const JpegHuffTable& table, uint32_t window)
{
    // The limits ascend, so counting those that the window has reached finds the length without a branch.
    uint32_t length = 1;
    for (uint32_t shorter = 1; shorter < kJpegMaxCodeLength; ++shorter)
        length += window >= table.au32Limit[shorter];

    const auto index = static_cast<uint8_t>((window >> (kJpegMaxCodeLength - length)) + table.au8IndexOffset[length]);
    return {static_cast<uint8_t>(length), table.au8Values[index], window < table.au32Limit[length]};
}

} // namespace zt
