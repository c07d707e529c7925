#include "engine/file/file_pacing.h"

#include <cstdlib>

#include "base/frame_desc.h"

namespace zt
{
namespace
{

constexpr uint32_t kMaxFrameRate = 30;
constexpr uint32_t kDefaultInterval = 40 * kTicksPerMs;
constexpr uint32_t kFallbackInterval = 39 * kTicksPerMs;
constexpr int32_t kSilentAdjustment = 1 * kTicksPerMs;

struct AdjustmentStep
{
    uint32_t fromPackets;
    int32_t milliseconds;
};

constexpr AdjustmentStep kAdjustments[] = {{30, -20}, {20, -10}, {12, -3}, {9, -1}, {8, 0}, {7, 2},
                                           {4, 4},    {3, 5},    {2, 10},  {1, 15}, {0, 20}};

} // namespace

uint32_t NominalFrameInterval(uint32_t frameRate)
{
    return frameRate >= 1 && frameRate <= kMaxFrameRate ? uint32_t{kTicksPerSecond} / frameRate : kDefaultInterval;
}

int32_t AudioAdjustment(std::optional<uint32_t> queuedPackets)
{
    if (!queuedPackets)
        return kSilentAdjustment;
    const AdjustmentStep* step = kAdjustments;
    while (*queuedPackets < step->fromPackets)
        ++step;
    return step->milliseconds * int32_t{kTicksPerMs};
}

uint32_t FrameInterval(uint64_t shownTime, uint64_t nextTime, int32_t adjustment, uint32_t previousInterval)
{
    if (nextTime == 0)
        return previousInterval;
    if (nextTime <= shownTime)
        return kFallbackInterval;
    // Only 32 bits of the step count, so no gap in a recording holds a picture for more than 215 seconds.
    const int64_t step = static_cast<int32_t>(nextTime - shownTime - static_cast<uint64_t>(adjustment));
    return static_cast<uint32_t>(std::abs(step));
}

} // namespace zt
