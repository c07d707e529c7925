/*
 * Supplies the Windows tick count, the processor time used by the process, and the timer
 * resolution that CTimer holds while it lives.
 */
#include "platform/clock.h"

#include <windows.h>

#include <mmsystem.h>

#include "platform/timer.h"

namespace zt
{

uint32_t TickCountMs()
{
    // Wraps to 0 after about 49.7 days, so intervals need unsigned subtraction.
    return timeGetTime();
}

std::chrono::microseconds ProcessCpuTime()
{
    // File times count 100-nanosecond units: 25,000,000 of them make 2,500,000 microseconds.
    constexpr uint64_t kFileTimePerMicrosecond = 10;
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto widen = [](FILETIME time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; };
    return std::chrono::microseconds((widen(kernel) + widen(user)) / kFileTimePerMicrosecond);
}

void CTimer::RequestMillisecondResolution()
{
    timeBeginPeriod(1);
}

void CTimer::ReleaseMillisecondResolution()
{
    // Must name the same period as the matching timeBeginPeriod.
    timeEndPeriod(1);
}

} // namespace zt
