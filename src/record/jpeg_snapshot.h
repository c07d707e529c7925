#pragma once

#include <cstdint>

#include "base/snap_picture.h"

namespace zt
{

/// Writes a picture as a JFIF file: baseline JPEG (ITU-T T.81) in 4:2:0. The picture's samples in video range become
/// the file's at full scale, so that readers show the colours that the display and the BMP show. It takes no memory and
/// keeps nothing between calls, so any thread may use it.
class CJpegSnapshot
{
public:
    /// Takes a quality of 1 to 100. *size is the buffer's capacity and becomes the file's length.
    /// A file that does not fit gives ERR_NO_BUFFER, with *size as it was and nothing written beyond the capacity.
    static uint32_t Encode(const SnapPicture& picture, uint8_t* buffer, int32_t* size, uint32_t quality);
};

} // namespace zt
