#pragma once

#include <cstdint>
#include <span>

#include "decode/jpeg/context.h"

// The parsers of the marker segments (T.81, B.2). Each is given the bytes that follow the segment's length field.

namespace zt
{

/// The frame header. It also readies the current plane set for a frame of that size.
JpegStatus JPGD_ParseSof0(JpegDecContext& context, std::span<const uint8_t> segment);

/// The scan header, which must name all components of the frame in their order.
JpegStatus JPGD_ParseSos(JpegDecContext& context, std::span<const uint8_t> segment);

JpegStatus JPGD_ParseDri(JpegDecContext& context, std::span<const uint8_t> segment);

/// When one of a segment's tables is refused, those before it stay installed.
JpegStatus JPGD_ParseDqt(JpegDecContext& context, std::span<const uint8_t> segment);
JpegStatus JPGD_ParseDht(JpegDecContext& context, std::span<const uint8_t> segment);

/// Installs the tables of Annex K, which many Motion-JPEG streams rely on: luminance as 0 and chrominance as 1.
void JPGD_SetDefaultTables(JpegDecContext& context);

} // namespace zt
