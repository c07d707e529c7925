/*
 * Builds a manual-reset event from a flag, a mutex and a condition variable. Setting raises the
 * flag and wakes all waiters; it stays up until it is reset, so later waits return at once.
 */
#include "platform/event.h"

#include <condition_variable>
#include <mutex>

namespace zt
{

struct CEvent::Native
{
    std::mutex lock;
    std::condition_variable changed;
    bool set = false;
};

CEvent::CEvent() : m_native(std::make_unique<Native>()) {}

CEvent::~CEvent() = default;

void CEvent::Set()
{
    // Notified under the lock, because a woken thread may destroy the event at once.
    const std::scoped_lock lock(m_native->lock);
    m_native->set = true;
    m_native->changed.notify_all();
}

void CEvent::Reset()
{
    const std::scoped_lock lock(m_native->lock);
    m_native->set = false;
}

void CEvent::Wait()
{
    std::unique_lock lock(m_native->lock);
    // The flag is tested before sleeping and after each wake, so a spurious wake ends nothing.
    m_native->changed.wait(lock, [this] { return m_native->set; });
}

bool CEvent::WaitFor(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_native->lock);
    return m_native->changed.wait_for(lock, limit, [this] { return m_native->set; });
}

} // namespace zt
