#pragma once

#include <cstddef>
#include <cstdint>

namespace zt
{

constexpr size_t kDeintHistoryFields = 4;

/// An area whose texture is below kDeintFlatTexture is flat. It is still while its change is below its threshold.
constexpr int kDeintFlatTexture = 45;
constexpr int kDeintFlatThreshold = 40;
constexpr int kDeintTexturedThreshold = 130;

/// The frames that an area must have been still for, before the present one, to be taken from the other fields.
constexpr int kDeintSettledCount = 3;

/// One odd line of a frame, which lies between rows k and k + 1 of the first field.
/// One byte before and one byte after every history row can be read.
struct DeintLine
{
    /// Row k of the last four fields, newest first: this pair's second and first field, then those of the pair before.
    const uint8_t* apu8History[kDeintHistoryFields];
    size_t stride;          ///< From there to row k + 1.
    uint8_t* pu8StillCount; ///< For each sample, the frames that it has been still for; at most kDeintSettledCount.
    uint8_t* pu8Output;
};

/// Makes the samples from begin up to end, which are both even, and updates their counters.
using DeintInterpolator = void (*)(const DeintLine& line, size_t begin, size_t end);

/// Both give the same result.
void DEINT_InterpolateLine_C(const DeintLine& line, size_t begin, size_t end);
void DEINT_InterpolateLine_SSE2(const DeintLine& line, size_t begin, size_t end);

} // namespace zt
