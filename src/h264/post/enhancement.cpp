/*
 * Adjusts brightness with a single lookup table built for each picture. The samples are first
 * counted by brightness class, the counts then weight three fixed curves into one table, and the
 * table is applied to every sample. Two passes over the source are therefore needed.
 */
#include "h264/post/enhancement.h"

#include <algorithm>
#include <array>

namespace zt
{
namespace
{

constexpr uint32_t kLumaValues = 256;
constexpr uint32_t kKnotDistance = 32;

using ToneCurve = std::array<uint8_t, kLumaValues>;

struct SampleClass
{
    uint8_t darkest;
    uint8_t brightest;
    std::array<uint8_t, kLumaValues / kKnotDistance + 1> knots; ///< of its curve, which is linear between them

    uint32_t Map(uint32_t value) const
    {
        const uint32_t left = knots[value / kKnotDistance];
        const uint32_t right = knots[value / kKnotDistance + 1];
        // The knots never fall, so the unsigned difference cannot wrap. In the first class 48 lies
        // halfway between knots 28 and 56 and gives 28 + 16 * 28 / 32 = 42.
        return left + value % kKnotDistance * (right - left) / kKnotDistance;
    }
};

constexpr std::array<SampleClass, 3> kClasses = {{
    {0, 100, {0, 28, 56, 90, 138, 188, 216, 236, 255}},
    {70, 185, {0, 17, 39, 72, 120, 167, 207, 234, 255}},
    {155, 255, {0, 9, 30, 60, 96, 133, 174, 213, 255}},
}};

using ClassCounts = std::array<uint32_t, kClasses.size()>;

ClassCounts CountClasses(std::span<const uint8_t> samples)
{
    ClassCounts counts{};
    for (const uint8_t sample : samples)
    {
        // The ranges overlap, so a sample of 80 counts in the first two classes.
        for (size_t i = 0; i < kClasses.size(); ++i)
            counts[i] += sample >= kClasses[i].darkest && sample <= kClasses[i].brightest ? 1 : 0;
    }
    return counts;
}

ToneCurve H264D_BuildToneCurve(const ClassCounts& counts)
{
    // The lower bound of 1 avoids a division by zero when there are no samples.
    const uint32_t total = std::max(counts[0] + counts[1] + counts[2], 1U);
    ToneCurve curve{};
    for (uint32_t value = 0; value < kLumaValues; ++value)
    {
        // Starting at half the total rounds to nearest. Counts of 3, 1 and 0 at value 32 give (2 +
        // 3 * 28 + 17) / 4 = 25.
        uint64_t sum = total / 2;
        for (size_t i = 0; i < kClasses.size(); ++i)
            sum += uint64_t{counts[i]} * kClasses[i].Map(value);
        curve[value] = static_cast<uint8_t>(sum / total);
    }
    return curve;
}

} // namespace

void H264D_EnhanceLuma(std::span<const uint8_t> source, uint8_t* destination)
{
    // The table is complete before the first write, which is what lets source and destination be
    // the same.
    const ToneCurve curve = H264D_BuildToneCurve(CountClasses(source));
    std::ranges::transform(source, destination, [&curve](uint8_t sample) { return curve[sample]; });
}

} // namespace zt
