// The line kernel of the field output stage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace zt
{

/// A column pair that has been still for this many pictures is woven, not interpolated.
constexpr uint8_t kSettledCount = 3;

/// An area whose neighbouring samples differ by less than this is flat, and less change in it counts as motion.
constexpr int kFlatLimit = 45;
constexpr int kStillLimitFlat = 40;
constexpr int kStillLimitBusy = 130;

/// These columns at each end of a line repeat the line above.
constexpr ptrdiff_t kFieldBorderColumns = 2;

// Makes two output lines from four lines of the current and of the previous picture, and updates a row of counters in
// which the two of a column pair are equal. The byte before `current` is read but has no effect.
void H264D_DeinterlaceField_C(uint8_t* counters, const uint8_t* previous, const uint8_t* current, uint8_t* output,
                              ptrdiff_t pitch);
void H264D_DeinterlaceField_SSE2(uint8_t* counters, const uint8_t* previous, const uint8_t* current, uint8_t* output,
                                 ptrdiff_t pitch);

/// The part of the output that is the top field's line as it stands.
[[gnu::always_inline]] inline void CopyTopFieldLine(const uint8_t* current, uint8_t* output, ptrdiff_t pitch)
{
    std::memcpy(output, current, static_cast<size_t>(pitch));
    for (const ptrdiff_t x : {ptrdiff_t{0}, pitch - kFieldBorderColumns})
        std::memcpy(output + pitch + x, current + x, kFieldBorderColumns);
}

} // namespace zt
