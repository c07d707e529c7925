/*
 * Copies the picture being drawn into records that other threads supply. Capture queues a request
 * that lives on its own stack and sleeps on the request's event; CopyToSnapshot fills the record
 * of each queued request, stores the result and wakes the waiter.
 */
#include "display/picture_capture.h"

#include <chrono>
#include <cstring>

#include "platform/event.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr std::chrono::milliseconds kCaptureTimeout{1000};

/// The padding after the last row need not exist, and is left out.
void CopyPlane(uint8_t* copy, const uint8_t* plane, int32_t stride, int32_t width, int32_t height)
{
    // With a stride of 64, a width of 50 and 4 rows this copies 64 * 3 + 50 = 242 bytes, not 256.
    std::memcpy(copy, plane, stride * (height - 1) + width);
}

uint32_t CopyPicture(const PlanarPicture& picture, SnapPicture& record)
{
    const PictureGeometry& geometry = picture.geometry;
    // The record must have room for full strides, slightly more than CopyPlane writes. The check
    // precedes any write.
    const uint32_t lumaBytes = geometry.strideY * geometry.height;
    const uint32_t chromaBytes = geometry.strideUV * geometry.ChromaHeight();
    if (lumaBytes > record.u32CapacityY || chromaBytes > record.u32CapacityUV)
        return ERR_NO_BUFFER;

    CopyPlane(record.pu8Y, picture.y, geometry.strideY, geometry.width, geometry.height);
    CopyPlane(record.pu8U, picture.u, geometry.strideUV, geometry.ChromaWidth(), geometry.ChromaHeight());
    CopyPlane(record.pu8V, picture.v, geometry.strideUV, geometry.ChromaWidth(), geometry.ChromaHeight());
    record.u32Width = geometry.width;
    record.u32Height = geometry.height;
    record.u32StrideY = geometry.strideY;
    record.u32StrideUV = geometry.strideUV;
    return 0;
}

} // namespace

struct CPictureCapture::Request
{
    SnapPicture& record;
    // Stands unless CopyToSnapshot replaces it, so a wait that runs out needs no separate test.
    uint32_t result = ERR_DISP_SNAP_TIMEOUT;
    CEvent served;
};

uint32_t CPictureCapture::Capture(SnapPicture& record)
{
    // The size stays 0 by 0 if no picture comes in time or the planes are too small.
    record.u32Width = 0;
    record.u32Height = 0;

    Request request{record};
    {
        const std::scoped_lock lock(m_lock);
        m_waiting.push_back(&request);
    }
    request.served.WaitFor(kCaptureTimeout);

    // Waits for a copy in progress, which still uses the request. If that copy served it just
    // after the timeout, its result counts and the erase finds nothing.
    const std::scoped_lock lock(m_lock);
    std::erase(m_waiting, &request);
    return request.result;
}

void CPictureCapture::CopyToSnapshot(const PlanarPicture& picture)
{
    const std::scoped_lock lock(m_lock);
    for (Request* request : m_waiting)
    {
        request->result = CopyPicture(picture, request->record);
        request->served.Set();
    }
    m_waiting.clear();
}

} // namespace zt
