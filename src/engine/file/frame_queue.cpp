#include "engine/file/frame_queue.h"

#include <new>

namespace zt
{

CFrameQueue::CFrameQueue(uint32_t capacity, uint32_t frameSize)
{
    for (List* list : {&m_free, &m_decoded, &m_held})
        list->reserve(capacity);
    for (uint32_t i = 0; i < capacity; ++i)
    {
        CDecFrameDesc* const frame = m_frames.emplace_back(std::make_unique<CDecFrameDesc>(frameSize)).get();
        if (frame->Buffer().size() != frameSize)
            throw std::bad_alloc();
        m_free.push_back(frame);
    }
}

CDecFrameDesc* CFrameQueue::PopFree()
{
    return PopFront(m_free);
}

void CFrameQueue::PushFree(CDecFrameDesc* frame)
{
    if (frame)
        frame->Reset();
    Append(m_free, frame);
}

CDecFrameDesc* CFrameQueue::PopDecoded()
{
    return PopFront(m_decoded);
}

CDecFrameDesc* CFrameQueue::PeekDecoded() const
{
    const std::scoped_lock lock(m_lock);
    return m_decoded.empty() ? nullptr : m_decoded.front();
}

CDecFrameDesc* CFrameQueue::PopHeld()
{
    const std::scoped_lock lock(m_lock);
    if (m_held.empty())
        return nullptr;
    CDecFrameDesc* const frame = m_held.back();
    m_held.pop_back();
    return frame;
}

CDecFrameDesc* CFrameQueue::PeekHeld() const
{
    const std::scoped_lock lock(m_lock);
    return m_held.empty() ? nullptr : m_held.back();
}

void CFrameQueue::Flush()
{
    while (CDecFrameDesc* const frame = PopDecoded())
        PushFree(frame);
    while (CDecFrameDesc* const frame = PopHeld())
        PushFree(frame);
}

uint32_t CFrameQueue::Count(const List& list) const
{
    const std::scoped_lock lock(m_lock);
    return static_cast<uint32_t>(list.size());
}

void CFrameQueue::Append(List& list, CDecFrameDesc* frame)
{
    const std::scoped_lock lock(m_lock);
    if (frame)
        list.push_back(frame);
}

CDecFrameDesc* CFrameQueue::PopFront(List& list)
{
    const std::scoped_lock lock(m_lock);
    if (list.empty())
        return nullptr;
    CDecFrameDesc* const frame = list.front();
    list.erase(list.begin());
    return frame;
}

} // namespace zt
