#include "record/jpeg_block_coder.h"

#include <bit>
#include <cstdlib>
#include <utility>

namespace zt
{
namespace
{

/// The high half of an AC symbol counts fewer zeros than this.
constexpr uint32_t kRunLimit = 16;

/// The symbol of the run and the value's category, then the value in that many bits (F.1.2.1.1, F.1.2.2.1).
void PutValue(JpegBitWriter& bits, const CJpegCodeTable& codes, uint32_t run, int32_t value)
{
    const auto category = static_cast<uint32_t>(std::bit_width(static_cast<uint32_t>(std::abs(value))));
    codes.Put(bits, run * kRunLimit + category);
    JPGE_PutBits(bits, static_cast<uint32_t>(value < 0 ? value - 1 : value), category);
}

} // namespace

void JPGE_PutBits(JpegBitWriter& bits, uint32_t value, uint32_t count)
{
    bits.waiting = bits.waiting << count | (value & ((1U << count) - 1));
    for (bits.count += count; bits.count >= 8; bits.count -= 8)
    {
        const auto byte = static_cast<uint8_t>(bits.waiting >> (bits.count - 8));
        bits.output.U8(byte);
        if (byte == JPEG_MARKER_PREFIX)
            bits.output.U8(0);
    }
}

void JPGE_FlushBits(JpegBitWriter& bits)
{
    JPGE_PutBits(bits, UINT32_MAX, (8 - bits.count) % 8);
}

void JPGE_EncodeBlock(JpegBitWriter& bits, JpegComponentCoder& component, JpegEncBlock& block)
{
    JPGE_ForwardDct(block);
    JPGE_Quantise(block, component.quantiser);
    PutValue(bits, component.dcCodes, 0, block[0] - std::exchange(component.predictor, block[0]));

    uint32_t run = 0;
    for (size_t position = 1; position < kJpegBlockSize; ++position)
    {
        const int32_t value = block[kJpegZigzag[position]];
        if (value == 0)
        {
            ++run;
            continue;
        }
        for (; run >= kRunLimit; run -= kRunLimit)
            component.acCodes.Put(bits, kJpegSymbolZrl);
        PutValue(bits, component.acCodes, std::exchange(run, 0), value);
    }
    if (run > 0)
        component.acCodes.Put(bits, kJpegSymbolEob);
}

} // namespace zt
