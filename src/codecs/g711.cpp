#include "codecs/g711.h"

#include <algorithm>
#include <array>
#include <bit>

namespace zt
{
namespace
{

// A code is a sign, a segment of three bits and a step of four, sent with some of its bits inverted.
constexpr int kSignBit = 0x80;
constexpr int kSegmentShift = 4;
constexpr int kSegmentMask = 7;
constexpr int kStepMask = 0x0F;
constexpr int kAlawInversion = 0x55;
constexpr int kUlawInversion = 0xFF;

// A-law codes 13 bits of a sample, u-law 14.
constexpr int kAlawDroppedBits = 3;
constexpr int kUlawDroppedBits = 2;

// With the bias added, the segments of u-law begin at powers of two.
constexpr int kUlawBias = 33;
constexpr int kUlawMaxBiased = 0x1FFF;

/// How far the magnitude reaches beyond the bits of segment 0.
constexpr int VOICE_G711_Segment(int magnitude, int firstSegmentBits)
{
    return std::bit_width(static_cast<unsigned>(magnitude >> firstSegmentBits));
}

constexpr uint8_t CompressAlaw(int16_t sample)
{
    const int value = sample >> kAlawDroppedBits;
    const int magnitude = value < 0 ? ~value : value;
    const int segment = VOICE_G711_Segment(magnitude, 5);
    const int step = magnitude >> std::max(segment, 1) & kStepMask;
    return static_cast<uint8_t>(((value < 0 ? 0 : kSignBit) | segment << kSegmentShift | step) ^ kAlawInversion);
}

constexpr uint8_t CompressUlaw(int16_t sample)
{
    const int value = sample >> kUlawDroppedBits;
    const int magnitude = std::min((value < 0 ? -value : value) + kUlawBias, kUlawMaxBiased);
    const int segment = VOICE_G711_Segment(magnitude, 6);
    const int step = magnitude >> (segment + 1) & kStepMask;
    return static_cast<uint8_t>(((value < 0 ? kSignBit : 0) | segment << kSegmentShift | step) ^ kUlawInversion);
}

/// The middle of a code's step, in half steps and with the leading one that the code leaves out.
constexpr int StepMiddle(int bits)
{
    return (2 * (bits & kStepMask) + 1) | 0x20;
}

constexpr int ExpandAlaw(int code)
{
    const int bits = code ^ kAlawInversion;
    const int segment = bits >> kSegmentShift & kSegmentMask;
    const int magnitude = segment == 0 ? 2 * (bits & kStepMask) + 1 : StepMiddle(bits) << (segment - 1);
    return (bits & kSignBit ? magnitude : -magnitude) << kAlawDroppedBits;
}

constexpr int ExpandUlaw(int code)
{
    const int bits = code ^ kUlawInversion;
    const int magnitude = (StepMiddle(bits) << (bits >> kSegmentShift & kSegmentMask)) - kUlawBias;
    return (bits & kSignBit ? -magnitude : magnitude) << kUlawDroppedBits;
}

template <int (*Expand)(int)>
constexpr auto kExpansion = [] {
    std::array<int16_t, 256> table{};
    for (size_t code = 0; code < table.size(); ++code)
        table[code] = static_cast<int16_t>(Expand(static_cast<int>(code)));
    return table;
}();

} // namespace

void VOICE_G711_AlawCompress(std::span<const int16_t> pcm, std::span<uint8_t> codes)
{
    std::ranges::transform(pcm, codes.begin(), CompressAlaw);
}

void VOICE_G711_UlawCompress(std::span<const int16_t> pcm, std::span<uint8_t> codes)
{
    std::ranges::transform(pcm, codes.begin(), CompressUlaw);
}

void VOICE_G711_AlawExpand(std::span<const uint8_t> codes, std::span<int16_t> pcm)
{
    std::ranges::transform(codes, pcm.begin(), [](uint8_t code) { return kExpansion<ExpandAlaw>[code]; });
}

void VOICE_G711_UlawExpand(std::span<const uint8_t> codes, std::span<int16_t> pcm)
{
    std::ranges::transform(codes, pcm.begin(), [](uint8_t code) { return kExpansion<ExpandUlaw>[code]; });
}

} // namespace zt
