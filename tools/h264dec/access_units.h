#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zt
{

using ByteSpan = std::span<const uint8_t>;

/// The NAL units of an Annex B stream, each with the start code before it.
std::vector<ByteSpan> SplitNalUnits(ByteSpan stream);

/// The bytes of one frame or pair of fields, with the parameter sets and messages that precede it.
struct CodedFrame
{
    ByteSpan bytes;
    bool bRestartsOrder; ///< an IDR picture or one with operation 5: it is shown after all that came before it
};

std::vector<CodedFrame> SplitFrames(ByteSpan stream);

} // namespace zt
