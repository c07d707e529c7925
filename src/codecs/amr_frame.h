#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ztplayer/amr.h"

namespace zt
{

// The frame types of 3GPP TS 26.101. Below kAmrTypeSid, a type is the AmrMode of a speech frame.
constexpr unsigned kAmrTypeSid = 8;
constexpr unsigned kAmrTypeNoData = 15;

/// The bytes after the head of the longest storage-format frame.
constexpr size_t kAmrMaxBodyBytes = 31;
using AmrBits = std::array<uint8_t, kAmrMaxBodyBytes>;

/// A frame apart from its octet format.
struct AmrFrame
{
    unsigned type = kAmrTypeNoData;
    bool good = true;

    /// From the highest bit of each byte, in the order of TS 26.101, and padded with zeros. A SID frame ends in the
    /// STI and the mode indication, lowest bit first.
    AmrBits bits{};
};

/// The whole length of the frame that begins with this byte; 0 for a type that is not in use.
size_t AMR_FrameSize(AmrFrameFormat format, uint8_t firstByte);

/// Reads AMR_FrameSize bytes. A type that is not in use gives a frame without data.
AmrFrame AMR_Unpack(AmrFrameFormat format, const uint8_t* bytes);

/// Returns the length written.
size_t AMR_Pack(AmrFrameFormat format, const AmrFrame& frame, unsigned requestedMode, uint8_t* bytes);

/// Turns the three bits of a SID frame's mode indication round; leaves other frames alone. This interface sends them
/// highest first in the two formats that are filled from the highest bit, unlike TS 26.101 and the codec.
void AMR_ReverseModeIndication(AmrFrame& frame);

} // namespace zt
