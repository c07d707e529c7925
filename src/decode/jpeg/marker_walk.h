#pragma once

#include <cstdint>
#include <span>

#include "decode/jpeg/context.h"

namespace zt
{

struct JpegWalkResult
{
    bool bPicture; ///< The current plane set holds the frame that the context describes.
    bool bDamaged; ///< Some entropy-coded interval stopped on bad data.
};

/// Goes through the markers of one frame: parses its segments and decodes its intervals.
JpegWalkResult JPGD_WalkMarkers(JpegDecContext& context, std::span<const uint8_t> frame);

} // namespace zt
