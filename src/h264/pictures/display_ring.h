#pragma once

#include <array>
#include <cstdint>

#include "h264/picture_record.h"

namespace zt
{

/// The frames that wait to be handed to the caller. It cannot overflow: a slot is queued at most once at a time.
class CDisplayRing
{
public:
    static constexpr uint32_t kCapacity = 64;

    /// Does nothing for a frame that has been queued before or is never to be shown.
    void Queue(H264PictureRecord& frame)
    {
        if (frame.eOutState != H264OutState::Decoded)
            return;
        frame.eOutState = H264OutState::Queued;
        m_frames[m_queued++ % kCapacity] = &frame;
    }

    /// The oldest frame, or null. Its slot may be reused by the next picture that starts.
    const H264PictureRecord* Take()
    {
        if (m_taken == m_queued)
            return nullptr;
        H264PictureRecord* frame = m_frames[m_taken++ % kCapacity];
        frame->eOutState = H264OutState::Done;
        return frame;
    }

private:
    std::array<H264PictureRecord*, kCapacity> m_frames{};
    uint32_t m_queued = 0;
    uint32_t m_taken = 0;
};

} // namespace zt
