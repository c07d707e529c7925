#pragma once

#include <cstdint>

namespace zt
{

/// The largest picture that the display takes.
constexpr uint32_t kMaxPictureWidth = 2048;
constexpr uint32_t kMaxPictureHeight = 1536;

/// A 4:2:0 picture on its way from the display to a snapshot encoder; chroma sizes are rounded up.
/// The one who asks owns the planes and gives their capacities; the display fills in the strides and the size.
struct SnapPicture
{
    uint8_t* pu8Y = nullptr;
    uint32_t u32StrideY = 0;
    uint8_t* pu8U = nullptr;
    uint8_t* pu8V = nullptr;
    uint32_t u32StrideUV = 0;
    uint32_t u32Width = 0;
    uint32_t u32Height = 0;
    uint32_t u32CapacityY = 0;
    uint32_t u32CapacityUV = 0; ///< Of each chroma plane.
};

} // namespace zt
