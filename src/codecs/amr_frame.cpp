#include "codecs/amr_frame.h"

#include <algorithm>
#include <climits>

namespace zt
{
namespace
{

constexpr unsigned kTypeMask = 15;

/// By frame type. A SID frame has 35 bits of comfort noise, the STI and three bits of mode indication.
constexpr std::array<uint8_t, 9> kBodyBits = {95, 103, 118, 134, 148, 159, 204, 244, 39};
constexpr size_t kModeIndicationFirstBit = 36;
constexpr size_t kModeIndicationLastBit = 38;

constexpr unsigned kModeMask = 7;
constexpr unsigned kIf1RequestShift = 5;

struct FormatLayout
{
    unsigned typeShift;
    uint8_t qualityBit; ///< 0 where the format has none.
    size_t headBits;
    bool lsbFirst;
    uint8_t noDataFrame;
};

/// By AmrFrameFormat.
constexpr std::array<FormatLayout, 3> kFormats = {{
    {3, 0x04, 8, false, 0x7C},
    {4, 0x08, 24, false, 0xF0},
    {0, 0x00, 4, true, 0x0F},
}};

unsigned TypeOf(const FormatLayout& layout, uint8_t firstByte)
{
    return firstByte >> layout.typeShift & kTypeMask;
}

uint8_t BitMask(size_t position, bool lsbFirst)
{
    return static_cast<uint8_t>(lsbFirst ? 0x01 << position % CHAR_BIT : 0x80 >> position % CHAR_BIT);
}

bool GetBit(const uint8_t* bytes, size_t position, bool lsbFirst = false)
{
    return (bytes[position / CHAR_BIT] & BitMask(position, lsbFirst)) != 0;
}

void FlipBit(uint8_t* bytes, size_t position, bool lsbFirst = false)
{
    bytes[position / CHAR_BIT] ^= BitMask(position, lsbFirst);
}

} // namespace

size_t AMR_FrameSize(AmrFrameFormat format, uint8_t firstByte)
{
    const FormatLayout& layout = kFormats[format];
    const unsigned type = TypeOf(layout, firstByte);
    if (type > kAmrTypeSid)
        return type == kAmrTypeNoData ? 1 : 0;
    return (layout.headBits + kBodyBits[type] + CHAR_BIT - 1) / CHAR_BIT;
}

AmrFrame AMR_Unpack(AmrFrameFormat format, const uint8_t* bytes)
{
    const FormatLayout& layout = kFormats[format];
    const unsigned type = TypeOf(layout, bytes[0]);
    if (type > kAmrTypeSid)
        return {};

    AmrFrame frame{type, (bytes[0] & layout.qualityBit) == layout.qualityBit};
    for (size_t bit = 0; bit < kBodyBits[type]; ++bit)
    {
        if (GetBit(bytes, layout.headBits + bit, layout.lsbFirst))
            FlipBit(frame.bits.data(), bit);
    }
    return frame;
}

size_t AMR_Pack(AmrFrameFormat format, const AmrFrame& frame, unsigned requestedMode, uint8_t* bytes)
{
    const FormatLayout& layout = kFormats[format];
    if (frame.type > kAmrTypeSid)
    {
        bytes[0] = layout.noDataFrame;
        return 1;
    }

    const auto firstByte = static_cast<uint8_t>(frame.type << layout.typeShift | (frame.good ? layout.qualityBit : 0));
    const size_t size = AMR_FrameSize(format, firstByte);
    std::fill_n(bytes, size, 0);
    bytes[0] = firstByte;
    if (format == AMR_FORMAT_IF1)
    {
        bytes[0] |= frame.type & kModeMask;
        bytes[1] = static_cast<uint8_t>((requestedMode & kModeMask) << kIf1RequestShift);
    }
    for (size_t bit = 0; bit < kBodyBits[frame.type]; ++bit)
    {
        if (GetBit(frame.bits.data(), bit))
            FlipBit(bytes, layout.headBits + bit, layout.lsbFirst);
    }
    return size;
}

void AMR_ReverseModeIndication(AmrFrame& frame)
{
    uint8_t* bits = frame.bits.data();
    if (frame.type == kAmrTypeSid && GetBit(bits, kModeIndicationFirstBit) != GetBit(bits, kModeIndicationLastBit))
    {
        FlipBit(bits, kModeIndicationFirstBit);
        FlipBit(bits, kModeIndicationLastBit);
    }
}

} // namespace zt
