/*
 * Turns four interlaced lines into two progressive ones, deciding for each pair of columns whether
 * the picture stands still there. A still pair raises its counters, and a column whose counter is
 * full takes its second line from the average of both pictures. Otherwise that line is
 * interpolated between the field lines above and below it. The counters carry the history from one
 * call to the next, so each row needs its own, kept between pictures.
 */
#include "h264/kernels/field_output.h"

#include <algorithm>
#include <cstdlib>

namespace zt
{
namespace
{

// A patch is two columns by two lines of one field, so its lines are `fieldPitch` apart.

int Roughness(const uint8_t* patch, ptrdiff_t fieldPitch)
{
    return std::abs(patch[0] - patch[1]) + std::abs(patch[0] - patch[fieldPitch]);
}

int Sum(const uint8_t* patch, ptrdiff_t fieldPitch)
{
    return patch[0] + patch[1] + patch[fieldPitch] + patch[fieldPitch + 1];
}

bool IsStill(const uint8_t* previous, const uint8_t* current, ptrdiff_t pitch)
{
    int roughness = 0;
    int change = 0;
    for (const ptrdiff_t field : {ptrdiff_t{0}, pitch})
    {
        roughness =
            std::max({roughness, Roughness(current + field, 2 * pitch), Roughness(previous + field, 2 * pitch)});
        // Sums are compared, so opposite changes within a patch cancel: +3 and -3 count as none.
        change = std::max(change, std::abs(Sum(current + field, 2 * pitch) - Sum(previous + field, 2 * pitch)));
    }
    // The roughest of the eight patch readings picks the limit for the larger change of the two
    // fields.
    return change < (roughness < kFlatLimit ? kStillLimitFlat : kStillLimitBusy);
}

uint8_t Average(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

/// Along the direction in which the two lines differ least: vertical, rising or falling, preferred in that order.
uint8_t Interpolate(const uint8_t* above, const uint8_t* below)
{
    int best = 0;
    for (const int slant : {1, -1})
    {
        // The strict comparison lets the earlier direction win a tie. Slant 1 pairs the sample
        // above right with the one below left.
        if (std::abs(above[slant] - below[-slant]) < std::abs(above[best] - below[-best]))
            best = slant;
    }
    return Average(above[best], below[-best]);
}

} // namespace

void H264D_DeinterlaceField_C(uint8_t* counters, const uint8_t* previous, const uint8_t* current, uint8_t* output,
                              ptrdiff_t pitch)
{
    for (ptrdiff_t pair = 0; pair < pitch; pair += 2)
    {
        const bool still = IsStill(previous + pair, current + pair, pitch);
        for (const ptrdiff_t x : {pair, pair + 1})
        {
            // The counter is tested before it is raised, so a column starting from zero needs
            // kSettledCount still calls before the next one averages.
            const bool settled = still && counters[x] >= kSettledCount;
            output[pitch + x] = settled ? Average(current[pitch + x], previous[pitch + x])
                                        : Interpolate(current + x, current + 2 * pitch + x);
            // One call with motion sends the count back to zero.
            counters[x] = still ? std::min<uint8_t>(counters[x] + 1, kSettledCount) : 0;
        }
    }
    CopyTopFieldLine(current, output, pitch);
}

} // namespace zt
