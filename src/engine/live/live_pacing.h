#pragma once

#include <cstdint>

namespace zt
{

/// The milliseconds from one live picture to the next: the step between the times of the last two pictures, stretched
/// while the ring runs dry and shortened while packets pile up. When time went backwards the nominal interval stands
/// in for the step.
uint32_t PacingPeriod(uint64_t previousTime, uint64_t lastTime, uint32_t nominalInterval, uint32_t waitingPackets);

} // namespace zt
