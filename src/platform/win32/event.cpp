/*
 * Implements the event on a Win32 manual-reset event: once set, it lets every wait through until
 * somebody resets it.
 */
#include "platform/event.h"

#include <windows.h>

#include <algorithm>
#include <new>

namespace zt
{

struct CEvent::Native
{
    HANDLE handle = CreateEventA(nullptr, /*manual reset*/ TRUE, /*set*/ FALSE, nullptr);
};

CEvent::CEvent() : m_native(std::make_unique<Native>())
{
    // Throwing from the constructor keeps the destructor from running, so it never closes a null
    // handle.
    if (!m_native->handle)
        throw std::bad_alloc();
}

CEvent::~CEvent()
{
    CloseHandle(m_native->handle);
}

void CEvent::Set()
{
    SetEvent(m_native->handle);
}

void CEvent::Reset()
{
    ResetEvent(m_native->handle);
}

void CEvent::Wait()
{
    WaitForSingleObject(m_native->handle, INFINITE);
}

bool CEvent::WaitFor(std::chrono::milliseconds limit)
{
    // A negative limit becomes 0 and just polls. INFINITE itself would wait forever, so the
    // longest limit is one below it.
    const auto milliseconds = static_cast<DWORD>(std::clamp<int64_t>(limit.count(), 0, INFINITE - 1));
    return WaitForSingleObject(m_native->handle, milliseconds) == WAIT_OBJECT_0;
}

} // namespace zt
