#include "engine/live/live_pacing.h"

#include <algorithm>
#include <iterator>

namespace zt
{
namespace
{

constexpr uint32_t kShortestPeriod = 5;

// Every step from kLongStep up is paced as kLongPeriod: the fill of the ring then finds the true rate.
constexpr uint32_t kLongStep = 28;
constexpr uint32_t kLongPeriod = 33;
constexpr uint32_t kLongestShortPeriod = 30;

// Tenths of the base period, by the number of packets waiting.
constexpr uint32_t kLongTenths[] = {15, 13, 11, 10, 8, 6, 4, 2};
constexpr uint32_t kShortTenths[] = {15, 14, 12, 11, 9, 6, 4, 2};

uint32_t BasePeriod(uint64_t step)
{
    return step >= kLongStep ? kLongPeriod : std::max(static_cast<uint32_t>(step), kShortestPeriod);
}

} // namespace

uint32_t PacingPeriod(uint64_t previousTime, uint64_t lastTime, uint32_t nominalInterval, uint32_t waitingPackets)
{
    if (waitingPackets >= std::size(kLongTenths))
        return kShortestPeriod;
    const uint32_t base = lastTime < previousTime ? nominalInterval : BasePeriod(lastTime - previousTime);
    return base * (base > kLongestShortPeriod ? kLongTenths : kShortTenths)[waitingPackets] / 10;
}

} // namespace zt
