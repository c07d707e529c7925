#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"
#include "record/jpeg_transform.h"

// The Huffman coding of blocks (T.81 F.1.2), with the example tables of Annex K.

namespace zt
{

/// The bits of a scan on their way into the output, which refuses what does not fit.
struct JpegBitWriter
{
    CByteWriter& output;
    uint32_t waiting = 0; ///< Its low bits are those that do not fill a byte yet.
    uint32_t count = 0;
};

/// Appends the low 0 to 16 bits of the value. A byte 0xFF is followed by 0x00, so that it is not taken for a marker.
void JPGE_PutBits(JpegBitWriter& bits, uint32_t value, uint32_t count);

/// Completes the last byte with ones.
void JPGE_FlushBits(JpegBitWriter& bits);

/// The code of each symbol (Annex C); the length is 0 where a symbol has none.
class CJpegCodeTable
{
public:
    constexpr explicit CJpegCodeTable(const JpegHuffLists& lists)
    {
        auto symbol = lists.symbols.begin();
        uint32_t code = 0;
        for (uint16_t length = 1; length <= kJpegMaxCodeLength; ++length, code *= 2)
        {
            for (uint8_t i = 0; i < lists.counts[length - 1]; ++i)
                m_codes[*symbol++] = {length, static_cast<uint16_t>(code++)};
        }
    }

    void Put(JpegBitWriter& bits, uint32_t symbol) const
    {
        JPGE_PutBits(bits, m_codes[symbol].bits, m_codes[symbol].length);
    }

private:
    struct Code
    {
        uint16_t length;
        uint16_t bits;
    };

    std::array<Code, 256> m_codes{};
};

/// What the blocks of one component are coded with.
struct JpegComponentCoder
{
    const JpegQuantiser& quantiser;
    const CJpegCodeTable& dcCodes;
    const CJpegCodeTable& acCodes;
    int32_t predictor = 0;
};

/// Transforms, quantises and codes a block of samples from -128 to 127, which it uses up.
void JPGE_EncodeBlock(JpegBitWriter& bits, JpegComponentCoder& component, JpegEncBlock& block);

} // namespace zt
