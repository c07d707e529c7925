#include "decode/jpeg/scan.h"

#include <algorithm>

namespace zt
{
namespace
{

constexpr size_t kMaxBlocksPerMcu = 6;
constexpr size_t kMaxBytesPerCoefficient = 4; // A code of 16 bits and a magnitude of 15.
static_assert(kMaxBlocksPerMcu * kJpegBlockSize * kMaxBytesPerCoefficient + JpegBitReader::kLookAheadBytes <=
              kJpegIntervalPadding);

/// The place in a JpegBlock of each position of the zigzag sequence.
constexpr auto kCoefficientPlaces = [] {
    constexpr auto places = JPGD_InitIdctPermutation();
    std::array<uint8_t, kJpegBlockSize> order{};
    std::ranges::transform(kJpegZigzag, order.begin(), [&](uint8_t index) { return places[index]; });
    return order;
}();

/// What starts afresh with every interval.
struct IntervalState
{
    JpegBitReader stBits;
    std::array<int16_t, kJpegMaxComponents> as16DcPred{};
    bool bDamaged = false;
};

/// F.2.2.1 and F.2.2.2. Products and sums wrap to 16 bits, and so does a run that passes the end of the block.
void DecodeBlock(const JpegDecContext& context, IntervalState& state, size_t componentIndex, uint8_t* samples,
                 size_t stride)
{
    const JpegComponent& component = context.astComponents[componentIndex];
    const JpegQuantTable& quant = *component.pstQuant;
    const JpegHuffTable& acTable = *component.pstAc;
    JpegBitReader bits = state.stBits; // A copy can live in registers.
    JpegBlock block{};

    int16_t& dc = state.as16DcPred[componentIndex];
    dc = static_cast<int16_t>(dc + JPGD_DecodeHuffValue(bits, *component.pstDc, state.bDamaged).s32Value);
    block.as16Coeff[0] = static_cast<int16_t>(dc * quant[0]);

    for (size_t position = 0; position < kJpegBlockSize - 1;)
    {
        const auto [step, value] = JPGD_DecodeHuffValue(bits, acTable, state.bDamaged);
        if (step == 0)
            break;
        position += step;
        const size_t k = position % kJpegBlockSize;
        block.as16Coeff[kCoefficientPlaces[k]] = static_cast<int16_t>(value * quant[k]);
    }

    state.stBits = bits;
    context.pfnIdct(block, samples, stride);
}

/// An MCU is Across x Down luma blocks, row by row, and then one block of each further component (A.2.3).
template <size_t Across, size_t Down, size_t Components>
void DecodeMcu(const JpegDecContext& context, IntervalState& state, size_t mcuColumn, size_t mcuRow)
{
    const auto decode = [&](size_t component, size_t stride, size_t blockColumn, size_t blockRow) {
        uint8_t* const plane = context.astPlanes[context.u32CurSet][component].Data();
        DecodeBlock(context, state, component, plane + (blockRow * stride + blockColumn) * kJpegBlockSide, stride);
    };

    for (size_t y = 0; y < Down; ++y)
    {
        for (size_t x = 0; x < Across; ++x)
            decode(0, context.u32StrideY, mcuColumn * Across + x, mcuRow * Down + y);
    }
    for (size_t component = 1; component != Components; ++component)
        decode(component, context.u32StrideUV, mcuColumn, mcuRow);
}

constexpr auto JPGD_DecodeMcu420 = DecodeMcu<2, 2, 3>;
constexpr auto JPGD_DecodeMcu422 = DecodeMcu<2, 1, 3>;
constexpr auto JPGD_DecodeMcu444 = DecodeMcu<1, 1, 3>;
constexpr auto JPGD_DecodeMcu440 = DecodeMcu<1, 2, 3>;
constexpr auto JPGD_DecodeMcuGray = DecodeMcu<1, 1, 1>;

/// By JpegChromaFormat.
constexpr std::array kMcuDecoders = {JPGD_DecodeMcu420, JPGD_DecodeMcu422, JPGD_DecodeMcu444, JPGD_DecodeMcu440,
                                     JPGD_DecodeMcuGray};

} // namespace

JpegStatus JPGD_DecodeScan(JpegDecContext& context, std::span<const uint8_t> interval)
{
    // The counter moves by a whole interval whatever follows, so that damage does not displace the intervals behind it.
    const uint32_t first = context.u32McuCounter;
    const uint32_t length = context.u32RestartInterval != 0 ? context.u32RestartInterval : context.u32McuTotal;
    const uint32_t end = std::min(first + length, context.u32McuTotal);
    context.u32McuCounter = end;

    const auto decodeMcu = kMcuDecoders[context.u32Format];
    IntervalState state{JpegBitReader(interval.data())};
    for (uint32_t mcu = first; mcu < end; ++mcu)
    {
        decodeMcu(context, state, mcu % context.u32McuCols, mcu / context.u32McuCols);
        if (state.bDamaged || state.stBits.Position() > interval.size() * 8)
            return JPGD_BAD_DATA;
    }
    return JPGD_OK;
}

} // namespace zt
