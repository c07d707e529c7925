#include "platform/clock.h"

#include <ctime>

#include "platform/timer.h"

namespace zt
{

using namespace std::chrono;

uint32_t TickCountMs()
{
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

microseconds ProcessCpuTime()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return duration_cast<microseconds>(seconds(used.tv_sec) + nanoseconds(used.tv_nsec));
}

// The kernel's timers are finer than a millisecond without being asked.
void CTimer::RequestMillisecondResolution() {}
void CTimer::ReleaseMillisecondResolution() {}

} // namespace zt
