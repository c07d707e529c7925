#include "engine/snapshot_controller.h"

#include <memory>
#include <new>

#include "base/snap_picture.h"
#include "display/video_renderer.h"
#include "record/bmp_snapshot.h"
#include "record/jpeg_snapshot.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr int32_t kMaxQuality = 100;

// The copy keeps the picture's strides, and the display admits chroma rows as far apart as luma rows.
constexpr uint32_t kLumaCapacity = kMaxPictureWidth * kMaxPictureHeight;
constexpr uint32_t kChromaCapacity = kLumaCapacity / 2;

/// Null when memory has run out, which the display reports. The plane is not cleared, so only the pages that the
/// picture fills come to cost memory.
std::unique_ptr<uint8_t[]> NewPlane(uint32_t capacity)
{
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[capacity]);
}

} // namespace

uint32_t CSnapshotController::SetRenderer(CVideoRenderer* renderer)
{
    if (!renderer)
        return ERR_NULL_POINTER;
    const std::scoped_lock lock(m_mutex);
    m_renderer = renderer;
    return 0;
}

uint32_t CSnapshotController::Snap(uint32_t format, uint8_t* buffer, int32_t* size, int32_t quality)
{
    if ((format != SNAP_FORMAT_BMP && format != SNAP_FORMAT_JPEG) || quality < 1 || quality > kMaxQuality)
        return ERR_INVALID_PARAM;
    const std::scoped_lock lock(m_mutex);
    if (!buffer || !size || !m_renderer)
        return ERR_NULL_POINTER;

    const auto luma = NewPlane(kLumaCapacity);
    const auto cb = NewPlane(kChromaCapacity);
    const auto cr = NewPlane(kChromaCapacity);
    SnapPicture picture{.pu8Y = luma.get(),
                        .pu8U = cb.get(),
                        .pu8V = cr.get(),
                        .u32CapacityY = kLumaCapacity,
                        .u32CapacityUV = kChromaCapacity};
    if (const uint32_t result = m_renderer->CapturePicture(&picture))
        return result;
    return format == SNAP_FORMAT_BMP ? CBmpSnapshot::Encode(picture, buffer, size)
                                     : CJpegSnapshot::Encode(picture, buffer, size, static_cast<uint32_t>(quality));
}

} // namespace zt
