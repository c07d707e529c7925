#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "base/frame_desc.h"

namespace zt
{

/// A fixed pool of pictures, and the lists that carry them between the reader and the render thread of file play.
///
/// The queue owns every frame, also one that is out of the lists. Any thread may call; m_lock guards the lists.
/// Nothing blocks or allocates: a pop or a peek of an empty list gives null, and a push of null does nothing.
class CFrameQueue
{
public:
    /// Throws std::bad_alloc when the frames cannot be had.
    CFrameQueue(uint32_t capacity, uint32_t frameSize);

    uint32_t Capacity() const { return static_cast<uint32_t>(m_frames.size()); }

    /// Frames ready to receive a picture, first in, first out. A frame is reset as it comes back.
    CDecFrameDesc* PopFree();
    void PushFree(CDecFrameDesc* frame);
    uint32_t FreeCount() const { return Count(m_free); }

    /// Pictures waiting to be shown, first in, first out.
    void PushDecoded(CDecFrameDesc* frame) { Append(m_decoded, frame); }
    CDecFrameDesc* PopDecoded();
    CDecFrameDesc* PeekDecoded() const;
    uint32_t DecodedCount() const { return Count(m_decoded); }

    /// Frames kept aside, last in, first out.
    void PushHeld(CDecFrameDesc* frame) { Append(m_held, frame); }
    CDecFrameDesc* PopHeld();
    CDecFrameDesc* PeekHeld() const;
    uint32_t HeldCount() const { return Count(m_held); }
    bool HeldEmpty() const { return HeldCount() == 0; }

    /// Frees every decoded and every held frame.
    void Flush();

private:
    using List = std::vector<CDecFrameDesc*>;

    uint32_t Count(const List& list) const;
    void Append(List& list, CDecFrameDesc* frame);
    CDecFrameDesc* PopFront(List& list);

    std::vector<std::unique_ptr<CDecFrameDesc>> m_frames;
    mutable std::mutex m_lock;
    List m_free;
    List m_decoded;
    List m_held;
};

} // namespace zt
