#pragma once

#include <cstdint>

#include "base/snap_picture.h"

namespace zt
{

/// Writes a picture as a 24-bit BMP file. It keeps nothing between calls, so any thread may use it.
class CBmpSnapshot
{
public:
    /// *size is the buffer's capacity and becomes the file's length.
    /// A file that does not fit gives ERR_NO_BUFFER and leaves both as they are.
    static uint32_t Encode(const SnapPicture& picture, uint8_t* buffer, int32_t* size);
};

} // namespace zt
