#include "input/key_frame_gate.h"

#include <utility>

namespace zt
{

bool CKeyFrameGate::BeginPush(int32_t fill, int32_t dropThreshold)
{
    m_pushHasFrame = false;

    // Dropping ends only behind a key frame: any later picture may refer to one that was dropped.
    if (fill >= dropThreshold)
        m_dropping = true;
    else if (m_dropping)
        m_dropping = !std::exchange(m_endedOnKey, false);

    const bool flush = fill >= kFlushThreshold;
    m_waitingForKey = m_waitingForKey || flush;
    return flush;
}

void CKeyFrameGate::Open()
{
    m_pushHasFrame = false;
    m_dropping = false;
    m_waitingForKey = false;
}

bool CKeyFrameGate::Admit(bool keyFrame)
{
    m_pushHasFrame = true;
    m_endedOnKey = keyFrame;
    if (keyFrame)
    {
        m_followerPassed = false;
        m_waitingForKey = false;
        return true;
    }
    const bool dropped = m_dropping && std::exchange(m_followerPassed, true);
    return !dropped && !m_waitingForKey;
}

void CKeyFrameGate::NoteEmptyUnit()
{
    m_endedOnKey = m_endedOnKey && m_pushHasFrame;
}

} // namespace zt
