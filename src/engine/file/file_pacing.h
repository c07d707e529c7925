#pragma once

#include <cstdint>
#include <optional>

// How long a picture of a file stays on the screen at normal speed. Everything is in ticks of 100 ns.

namespace zt
{

/// The interval of a file whose pictures carry no times.
uint32_t NominalFrameInterval(uint32_t frameRate);

/// What to take off an interval so that the pictures follow the sound: they hurry while few packets of sound are
/// queued and linger while many are. Without a count, no sound is flowing.
int32_t AudioAdjustment(std::optional<uint32_t> queuedPackets);

/// The interval from the shown picture to the next. A next time of 0 is unknown, and keeps the previous interval.
uint32_t FrameInterval(uint64_t shownTime, uint64_t nextTime, int32_t adjustment, uint32_t previousInterval);

} // namespace zt
