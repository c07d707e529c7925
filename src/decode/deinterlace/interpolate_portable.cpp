/*
 * Fills one odd frame line, two samples at a time, from the last four fields. PairIsStill judges a
 * pair; samples that have been still for long enough average the two second fields, others are
 * interpolated within the first field. The counters outlive the call, so each line must be handled
 * once per frame, in order.
 */
#include <algorithm>
#include <cstdlib>

#include "decode/deinterlace/interpolate.h"

namespace zt
{
namespace
{

/// Decides for the two samples from x on, by their 2 x 2 squares in fields of equal parity.
bool PairIsStill(const DeintLine& line, size_t x)
{
    int sums[kDeintHistoryFields];
    int texture = 0;
    for (size_t field = 0; field < kDeintHistoryFields; ++field)
    {
        const uint8_t* const above = line.apu8History[field] + x;
        const uint8_t* const below = above + line.stride;
        sums[field] = above[0] + above[1] + below[0] + below[1];
        texture = std::max(texture, std::abs(above[0] - below[0]) + std::abs(above[0] - above[1]));
    }
    const int change = std::max(std::abs(sums[0] - sums[2]), std::abs(sums[1] - sums[3]));
    // The sums cover four samples, so in a flat area a change of 9 in each gives 36 and is still,
    // while 10 gives 40 and is not.
    return change < (texture < kDeintFlatTexture ? kDeintFlatThreshold : kDeintTexturedThreshold);
}

uint8_t Average(int a, int b)
{
    return static_cast<uint8_t>((a + b + 1) / 2);
}

uint8_t TemporalValue(const DeintLine& line, size_t x)
{
    return Average(line.apu8History[0][x], line.apu8History[2][x]);
}

/// Averages along the direction in which the first field changes least: upright, else rising, else falling.
uint8_t SpatialValue(const DeintLine& line, size_t x)
{
    const uint8_t* const above = line.apu8History[1] + x;
    const uint8_t* const below = above + line.stride;
    int best = 0;
    for (const int slant : {1, -1})
    {
        // The strict comparison leaves a tie with the earlier direction, as the SSE2 version does.
        if (std::abs(above[slant] - below[-slant]) < std::abs(above[best] - below[-best]))
            best = slant;
    }
    return Average(above[best], below[-best]);
}

} // namespace

void DEINT_InterpolateLine_C(const DeintLine& line, size_t begin, size_t end)
{
    for (size_t pair = begin; pair < end; pair += 2)
    {
        const bool still = PairIsStill(line, pair);
        for (const size_t x : {pair, pair + 1})
        {
            uint8_t& count = line.pu8StillCount[x];
            // The count is read before it is updated, so the fourth still frame in a row is the
            // first to use the other fields.
            line.pu8Output[x] = still && count == kDeintSettledCount ? TemporalValue(line, x) : SpatialValue(line, x);
            count = static_cast<uint8_t>(still ? std::min(count + 1, kDeintSettledCount) : 0);
        }
    }
}

} // namespace zt
