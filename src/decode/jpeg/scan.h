#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/jpeg/context.h"

namespace zt
{

/// The readable bytes that must follow an interval. Its end is looked for only after each MCU.
constexpr size_t kJpegIntervalPadding = 4096;

/// Decodes the unstuffed interval that begins at the MCU counter into the current plane set, and moves the counter to
/// the next interval. JPGD_BAD_DATA when an MCU held an unknown code or ran out of bits: it is the last one written.
JpegStatus JPGD_DecodeScan(JpegDecContext& context, std::span<const uint8_t> interval);

} // namespace zt
