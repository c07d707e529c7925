#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "base/snap_picture.h"
#include "display/planar_picture.h"

namespace zt
{

/// Hands the next drawn picture to the threads that wait for it.
///
/// m_lock guards the list and everything that its requests point to. A request leaves the list, served or withdrawn,
/// before its call returns, so no copy and no signal can come late.
class CPictureCapture
{
public:
    /// On any thread. The record has its three planes.
    uint32_t Capture(SnapPicture& record);

    /// On the drawing thread.
    void CopyToSnapshot(const PlanarPicture& picture);

private:
    struct Request;

    std::mutex m_lock;
    std::vector<Request*> m_waiting;
};

} // namespace zt
