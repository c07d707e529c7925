#pragma once

#include <cstdint>

#include "asf/payload_reader.h"

namespace zt::asf
{

struct SeekTarget
{
    uint32_t stream = 0;
    bool anyObjectIsKey = false; ///< Audio needs no key frames, and few writers mark them.
    uint64_t timeMs = 0;
};

/// A reader whose next payload begins the stream's last key frame at or before the time; one at the first packet when
/// there is no such frame.
///
/// Packets have one size and come in the order of their times, so bisection finds the place in a few dozen reads. That
/// is exact to the frame, and the same whether the file's index is there, missing, coarse or wrong.
CPayloadReader FindKeyFrame(CReadOnlyFileStream& file, const PacketLayout& layout, const SeekTarget& target);

} // namespace zt::asf
