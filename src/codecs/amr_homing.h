#pragma once

#include <cstdint>
#include <span>

#include "codecs/amr_frame.h"

// The homing frames of 3GPP TS 26.073, clause 5, which reset a codec from within its stream.

namespace zt
{

/// Every sample of the encoder homing frame, which is also what a decoder in its home state answers its own with.
constexpr int16_t kAmrHomingSample = 0x0008;

bool AMR_IsEncoderHomingFrame(std::span<const int16_t> pcm);

bool AMR_IsDecoderHomingFrame(const AmrFrame& frame);

/// The shorter test that a decoder in its home state makes: of the spectrum and the first subframe only.
bool AMR_StartsAsDecoderHomingFrame(const AmrFrame& frame);

} // namespace zt
