#pragma once

#include <cstdint>

namespace zt
{

/// Converts a planar picture whose chroma planes have half its width, rounded up, into packed pixels.
///
/// Any size and alignment will do, and nothing outside the picture's own samples and pixels is read or written. A
/// pixel takes the nearest chroma sample. A negative height turns the picture upside down, as bitmaps store it.
using PixelConverter = void(const uint8_t* y, int32_t strideY, const uint8_t* u, const uint8_t* v, int32_t strideUV,
                            uint8_t* dst, int32_t width, int32_t height, int32_t pitch);

/// The converters. Those named _MMX use SSE2 where the processor has it, and give the same bytes where it has not.
/// RGB follows ITU-R BT.601 with luma from 16 to 235.
class CColorConverter
{
public:
    /// Y0, Cb, Y1, Cr for each pair of pixels. The last pixel of an odd width fills a whole pair.
    static PixelConverter CSC_I420ToYuy2_MMX;

    /// Cb, Y0, Cr, Y1 for each pair of pixels. The last pixel of an odd width fills a whole pair.
    static PixelConverter CSC_I420ToUyvy_MMX;

    /// YUY2 from chroma planes of full height. Converts whole pairs only, and only top-down.
    static PixelConverter CSC_I422ToYuy2_C;

    /// B, G, R, 0.
    static PixelConverter CSC_I420ToRgb32_MMX;

    /// B, G, R.
    static PixelConverter CSC_I420ToRgb24_MMX;

    /// Little-endian 5:6:5 words. Green has five significant bits like the others, so greys stay grey.
    static PixelConverter CSC_I420ToRgb565_MMX;

    /// Little-endian 5:5:5 words with a clear top bit.
    static PixelConverter CSC_I420ToRgb555_MMX;
};

/// The 24-bit converter, under the name by which the BMP encoder knows it.
inline constexpr PixelConverter* CSC_I420ToRgb24Bmp_MMX = CColorConverter::CSC_I420ToRgb24_MMX;

} // namespace zt
