#pragma once

#include "platform/event.h"

namespace zt
{

/// The sleep of a pacing thread: accurate to a millisecond, and cut short by any other thread.
///
/// An interruption is never lost: one that arrives while nobody waits ends the next wait. The sleeper looks at its
/// commands after every wait, so whoever changes a command first and interrupts second is always heard.
class CTimer
{
public:
    CTimer() { RequestMillisecondResolution(); }
    ~CTimer() { ReleaseMillisecondResolution(); }

    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    /// True when the whole time has passed, false when the wait was interrupted.
    bool Wait(std::chrono::milliseconds time)
    {
        if (!m_interrupted.WaitFor(time))
            return true;
        m_interrupted.Reset();
        return false;
    }

    void WaitForInterrupt()
    {
        m_interrupted.Wait();
        m_interrupted.Reset();
    }

    void Interrupt() { m_interrupted.Set(); }

private:
    static void RequestMillisecondResolution();
    static void ReleaseMillisecondResolution();

    CEvent m_interrupted;
};

} // namespace zt
