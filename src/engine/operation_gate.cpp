#include "engine/operation_gate.h"

namespace zt
{

void COperationGate::Close()
{
    const std::scoped_lock lock(m_lock);
    m_closed = true;
}

bool COperationGate::Enter(Joins joins)
{
    // Talk knows how to stop from its own thread; the decoder is in the middle of a picture.
    const uint32_t inside = m_callbacks.CallbacksOfThisThread();
    if (inside & joins & IN_DECODE_CALLBACK)
        return false;

    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return !m_taken || (m_holderJoins & inside); });
    if (m_taken || m_closed)
        return false;
    m_taken = true;
    m_holderJoins = joins;
    return true;
}

void COperationGate::Leave()
{
    {
        const std::scoped_lock lock(m_lock);
        m_taken = false;
    }
    // All the waiters look again, so one that lost the race sees whom the winner may join.
    m_changed.notify_all();
    m_callbacks.DeliverEvents();
}

} // namespace zt
