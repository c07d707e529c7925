#pragma once

#include <cstdint>
#include <span>

namespace zt
{

/// Maps luma through a blend of three tone curves, each weighted by the samples in its range of brightness.
/// The destination may be the source.
void H264D_EnhanceLuma(std::span<const uint8_t> source, uint8_t* destination);

} // namespace zt
