// The scaling matrices of the parameter sets (ITU-T H.264 clause 7.3.2.1.1.1 and Table 7-2).
#pragma once

#include "h264/bit_reader.h"
#include "h264/parameter_sets.h"

namespace zt
{

/// Flat_4x4_16 and Flat_8x8_16.
extern const H264ScalingLists g_stFlatScalingLists;

/// Tables 7-3 and 7-4.
extern const H264ScalingLists g_stDefaultScalingLists;

/// Reads the six 4x4 lists, and the two 8x8 lists if `with8x8`.
///
/// An absent luma list is taken from `fallBack`, an absent chroma list from the list before it.
H264ScalingLists H264D_ReadScalingLists(const H264ScalingLists& fallBack, bool with8x8, H264BitReader& bits);

} // namespace zt
