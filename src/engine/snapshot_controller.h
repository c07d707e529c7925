#pragma once

#include <cstdint>
#include <mutex>

namespace zt
{

class CVideoRenderer;

enum SnapFormat : uint32_t
{
    SNAP_FORMAT_BMP = 0,
    SNAP_FORMAT_JPEG = 1
};

/// Turns the next picture that is drawn into an image file in the caller's buffer. It holds no memory between calls.
///
/// Any thread but the one that draws may call Snap(); m_mutex makes the calls take turns.
class CSnapshotController
{
public:
    uint32_t SetRenderer(CVideoRenderer* renderer);

    /// Takes a SnapFormat, and a quality of 1 to 100 even for a BMP. Waits up to a second for a picture.
    /// *size is the buffer's capacity and becomes the image's length; a larger image gives ERR_NO_BUFFER.
    uint32_t Snap(uint32_t format, uint8_t* buffer, int32_t* size, int32_t quality);

private:
    std::mutex m_mutex;
    CVideoRenderer* m_renderer = nullptr;
};

} // namespace zt
