#pragma once

#include <chrono>
#include <cstdint>

namespace zt
{

/// A monotonic millisecond counter. It wraps after 49 days, so only unsigned differences mean anything.
uint32_t TickCountMs();

/// The processor time that all threads of this process have used.
std::chrono::microseconds ProcessCpuTime();

} // namespace zt
