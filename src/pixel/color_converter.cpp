/*
 * Turns planar pictures into packed pixels two rows at a time, because in 4:2:0 two rows of luma
 * share one row of chroma. Each public I420 converter picks a layout and enters the same template,
 * which settles the row direction, lets SSE2 do the whole blocks and leaves the remaining columns
 * to the portable code. The 4:2:2 converter reuses the YUY2 path one row at a time.
 */
#include "pixel/color_converter.h"

#include <algorithm>
#include <cstddef>

#include "base/cpu_level.h"
#include "pixel/row_pair.h"

namespace zt
{
namespace
{

/// Strides are wide, so that a row's offset is worked out in the width of a pointer.
template <PixelLayout Layout>
void ConvertI420(const uint8_t* y, ptrdiff_t strideY, const uint8_t* u, const uint8_t* v, ptrdiff_t strideUV,
                 uint8_t* dst, int32_t width, int32_t height, ptrdiff_t pitch)
{
    // With a height of -4 and a pitch of 100, dst moves on by 300 bytes and the pitch becomes
    // -100, so the first source row lands in the last row of the buffer. The height must be made
    // positive first, as the offset is worked out from it.
    if (height < 0)
    {
        height = -height;
        dst += (height - 1) * pitch;
        pitch = -pitch;
    }

    const bool sse2 = CPU_GetLevel() >= CPU_LEVEL_SSE2;
    for (int32_t upper = 0; upper < height; upper += 2)
    {
        // A height of 5 ends with upper and lower both 4: the last row is converted twice to the
        // same place, and no sixth row is touched.
        const int32_t lower = std::min(upper + 1, height - 1);
        // The division comes before the multiplication: rows 4 and 5 both take chroma row 2.
        const RowPair rows = {.apu8Y = {y + upper * strideY, y + lower * strideY},
                              .pu8U = u + upper / 2 * strideUV,
                              .pu8V = v + upper / 2 * strideUV,
                              .apu8Dst = {dst + upper * pitch, dst + lower * pitch}};
        // The count done is a multiple of 16 and so even, as the portable code needs for its first
        // column. At a width of 50, SSE2 does columns 0 to 47 and the portable code 48 and 49.
        const int32_t done = sse2 ? ConvertRowPair_SSE2<Layout>(rows, width) : 0;
        if (done < width)
            ConvertRowPair_C<Layout>(rows, done, width);
    }
}

} // namespace

void CColorConverter::CSC_I420ToYuy2_MMX(const uint8_t* y, int32_t strideY, const uint8_t* u, const uint8_t* v,
                                         int32_t strideUV, uint8_t* dst, int32_t width, int32_t height, int32_t pitch)
{
    ConvertI420<PixelLayout::Yuy2>(y, strideY, u, v, strideUV, dst, width, height, pitch);
}

void CColorConverter::CSC_I420ToUyvy_MMX(const uint8_t* y, int32_t strideY, const uint8_t* u, const uint8_t* v,
                                         int32_t strideUV, uint8_t* dst, int32_t width, int32_t height, int32_t pitch)
{
    ConvertI420<PixelLayout::Uyvy>(y, strideY, u, v, strideUV, dst, width, height, pitch);
}

void CColorConverter::CSC_I420ToRgb32_MMX(const uint8_t* y, int32_t strideY, const uint8_t* u, const uint8_t* v,
                                          int32_t strideUV, uint8_t* dst, int32_t width, int32_t height, int32_t pitch)
{
    ConvertI420<PixelLayout::Rgb32>(y, strideY, u, v, strideUV, dst, width, height, pitch);
}

void CColorConverter::CSC_I420ToRgb24_MMX(const uint8_t* y, int32_t strideY, const uint8_t* u, const uint8_t* v,
                                          int32_t strideUV, uint8_t* dst, int32_t width, int32_t height, int32_t pitch)
{
    ConvertI420<PixelLayout::Rgb24>(y, strideY, u, v, strideUV, dst, width, height, pitch);
}

void CColorConverter::CSC_I420ToRgb565_MMX(const uint8_t* y, int32_t strideY, const uint8_t* u, const uint8_t* v,
                                           int32_t strideUV, uint8_t* dst, int32_t width, int32_t height, int32_t pitch)
{
    ConvertI420<PixelLayout::Rgb565>(y, strideY, u, v, strideUV, dst, width, height, pitch);
}

void CColorConverter::CSC_I420ToRgb555_MMX(const uint8_t* y, int32_t strideY, const uint8_t* u, const uint8_t* v,
                                           int32_t strideUV, uint8_t* dst, int32_t width, int32_t height, int32_t pitch)
{
    ConvertI420<PixelLayout::Rgb555>(y, strideY, u, v, strideUV, dst, width, height, pitch);
}

// A height of 1 makes the shared template pair the row with itself, so the zero strides and pitch
// are never multiplied by anything but zero. A width of 7 is cut to 6, and a negative height
// converts nothing.
void CColorConverter::CSC_I422ToYuy2_C(const uint8_t* y, int32_t strideY, const uint8_t* u, const uint8_t* v,
                                       int32_t strideUV, uint8_t* dst, int32_t width, int32_t height, int32_t pitch)
{
    // Each row is a 4:2:0 picture of its own.
    for (ptrdiff_t row = 0; row < height; ++row)
        CSC_I420ToYuy2_MMX(y + row * strideY, 0, u + row * strideUV, v + row * strideUV, 0, dst + row * pitch,
                           width / 2 * 2, 1, 0);
}

} // namespace zt
