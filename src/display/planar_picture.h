/*
 * Describes one planar picture for a draw: its size, its strides and its plane pointers, with the
 * check that size and strides fit together.
 */
#pragma once

#include <cstdint>

#include "base/snap_picture.h"

namespace zt
{

struct PictureGeometry
{
    static constexpr int32_t kMinWidth = 32;
    static constexpr int32_t kMinHeight = 8;
    static constexpr int32_t kMaxHeight = kMaxPictureHeight;
    static constexpr int32_t kMaxStride = kMaxPictureWidth;

    int32_t width = 0;
    int32_t height = 0;
    int32_t strideY = 0;
    int32_t strideUV = 0;

    // Rounds up, so a width of 35 has 18 chroma columns.
    int32_t ChromaWidth() const { return (width + 1) / 2; }
    int32_t ChromaHeight() const { return (height + 1) / 2; }

    // Zeros, the defaults, fail. The width needs no upper limit of its own, since it may not
    // exceed strideY.
    bool IsValid() const
    {
        return height >= kMinHeight && height <= kMaxHeight && width >= kMinWidth && width <= strideY &&
               strideY <= kMaxStride && ChromaWidth() <= strideUV && strideUV <= kMaxStride;
    }

    // Strides count too: the same size with another stride is a different geometry.
    bool operator==(const PictureGeometry&) const = default;
};

/// The arguments of one draw. The planes are the caller's.
struct PlanarPicture
{
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    PictureGeometry geometry;
    uint32_t flag = 0; ///< A DispDrawFlag.
};

} // namespace zt
