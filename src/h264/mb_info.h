// What the watermark needs to know of each macroblock.
#pragma once

#include <array>
#include <cstdint>

namespace zt
{

/// Written by the slice data layer for every macroblock that is not skipped; read and reset by the watermark step.
struct H264MbInfo
{
    uint32_t u32MbType; ///< an H264MbType
    uint32_t u32Cbp;
    uint32_t u32Qp;
    std::array<int16_t, 24> as16Dc; ///< first coefficient levels: 16 luma, 4 Cb, 4 Cr
};

} // namespace zt
