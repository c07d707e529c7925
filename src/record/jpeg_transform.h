#pragma once

#include <array>
#include <cstdint>

#include "base/jpeg_tables.h"

// The lossy half of the JPEG encoder: the forward DCT and the quantiser.

namespace zt
{

/// Samples or coefficients, row by row.
using JpegEncBlock = std::array<int32_t, kJpegBlockSize>;

/// One quantisation table, row by row.
struct JpegQuantiser
{
    std::array<uint8_t, kJpegBlockSize> steps;
    JpegEncBlock reciprocals; ///< Of the steps, with the scale that JPGE_ForwardDct() leaves taken out as well.
};

/// Scales a base table to a quality, which is clamped to 1..100. At 50 the table is the base, at 100 all ones.
JpegQuantiser JPGE_SetQuality(const std::array<uint8_t, kJpegBlockSize>& base, uint32_t quality);

/// The scaled DCT of Arai, Agui and Nakajima, in place: coefficient (u, v) comes out 8 s(u) s(v) times too large,
/// where s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16).
void JPGE_ForwardDct(JpegEncBlock& block);

/// Divides the output of JPGE_ForwardDct() by the steps, in place; halves round up.
void JPGE_Quantise(JpegEncBlock& block, const JpegQuantiser& quantiser);

} // namespace zt
