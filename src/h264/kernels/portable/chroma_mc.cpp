// Chroma sample interpolation (H.264 clause 8.4.2.2.2).
#include "h264/kernels/portable/kernels.h"

#include <cstring>

namespace zt
{
namespace
{

// Bilinear prediction of one plane, with the fractions in eighths. Hor and Ver fix at compile time
// which directions interpolate; for a false one both its weight and its offset are zero, so the
// reads stay within the block in that direction.
template <int Width, int Height, bool Hor, bool Ver>
void PredictPlane(const H264McRequest& request, const uint8_t* source, uint8_t* destination)
{
    // A direction without a fraction has no weight, and its further sample is not read.
    const int dx = Hor ? request.s32ChromaDx : 0;
    const int dy = Ver ? request.s32ChromaDy : 0;
    const ptrdiff_t right = Hor ? 1 : 0;
    const ptrdiff_t below = Ver ? request.nChromaStride : 0;

    for (int y = 0; y < Height; ++y)
    {
        uint8_t row[Width];
        for (int x = 0; x < Width; ++x)
        {
            const uint8_t* a = source + y * request.nChromaStride + x;
            const int upper = (8 - dx) * a[0] + dx * a[right];
            const int lower = (8 - dx) * a[below] + dx * a[below + right];
            // The four weights sum to 64, so adding 32 rounds to nearest and the result cannot
            // exceed 255 or need clipping. With dx 2, dy 4 and samples 10, 20 above 30, 40: upper
            // is 100, lower 260, and (400 + 1040 + 32) >> 6 gives 23.
            row[x] = static_cast<uint8_t>(((8 - dy) * upper + dy * lower + 32) >> 6);
        }
        std::memcpy(destination + y * (request.nDstStride / 2), row, Width);
    }
}

template <int Width, int Height, bool Hor, bool Ver>
void H264D_ChromaMc_C(const H264McRequest& request)
{
    PredictPlane<Width, Height, Hor, Ver>(request, request.pu8SrcCb, request.pu8DstCb);
    PredictPlane<Width, Height, Hor, Ver>(request, request.pu8SrcCr, request.pu8DstCr);
}

// The order must match the index (dx != 0) + 2 * (dy != 0): Hor changes fastest, so a purely
// vertical fraction is entry 2.
template <int Width, int Height>
constexpr H264ChromaMcKernels kKernels = {
    H264D_ChromaMc_C<Width, Height, false, false>,
    H264D_ChromaMc_C<Width, Height, true, false>,
    H264D_ChromaMc_C<Width, Height, false, true>,
    H264D_ChromaMc_C<Width, Height, true, true>,
};

} // namespace

constexpr H264ChromaMcKernels g_apfnChromaMc2x2 = kKernels<2, 2>;
constexpr H264ChromaMcKernels g_apfnChromaMc4x2_C = kKernels<4, 2>;
constexpr H264ChromaMcKernels g_apfnChromaMc4x4_C = kKernels<4, 4>;
constexpr H264ChromaMcKernels g_apfnChromaMc4x8_C = kKernels<4, 8>;
constexpr H264ChromaMcKernels g_apfnChromaMc8x4_C = kKernels<8, 4>;
constexpr H264ChromaMcKernels g_apfnChromaMc8x8_C = kKernels<8, 8>;

} // namespace zt
