#pragma once

#include <chrono>
#include <memory>

namespace zt
{

/// A manual-reset event, initially clear. Any thread may call any member.
/// Time limits are measured on a monotonic clock, so setting the date neither stretches nor cuts a wait.
class CEvent
{
public:
    /// Throws std::bad_alloc when the system has no event to give.
    CEvent();
    ~CEvent();

    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    void Wait();

    /// True when the event is set, false when the time ran out first.
    bool WaitFor(std::chrono::milliseconds limit);

private:
    struct Native;
    std::unique_ptr<Native> m_native;
};

} // namespace zt
