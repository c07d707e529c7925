// Default sample prediction (H.264 clause 8.4.2.3.1) with the residual added.
#include "h264/kernels/sse2/kernels.h"
#include "h264/kernels/sse2/vectors.h"
#include "h264/kernels/weighted_prediction.h"

namespace zt
{
namespace
{

using namespace sse2;

/// Adds the residual to `prediction(y, p0)`, where p0 is the list-0 row that the block holds.
template <typename Prediction>
void ReconstructBlock(const H264ReconRequest& request, Prediction prediction)
{
    uint8_t* const block = request.pu8Block;
    const ptrdiff_t stride = request.nStride;
    int16_t* const residual = request.ps16Residual;
    const auto sum = [&](ptrdiff_t y) {
        // TakeWords clears the residual row as it reads it, so each row may be summed only once
        // per block. It also needs the row aligned to 16 bytes.
        return Add(WidenLow(prediction(y, Load<8>(block + y * stride))), TakeWords(residual + y * kResidualStride));
    };
    // The sums are signed words and the pack clamps them to 0..255: 250 + 10 is stored as 255, and
    // 3 - 8 as 0. Both rows are read before either is overwritten.
    for (ptrdiff_t y = 0; y < 8; y += 2)
        StorePair<8>(block + y * stride, block + (y + 1) * stride, _mm_packus_epi16(sum(y), sum(y + 1)));
}

Vec List1Row(const H264ReconRequest& request, ptrdiff_t y)
{
    // The list-1 samples are packed, 8 bytes to a row, whatever the stride of the picture.
    return Load<8>(request.pu8PredL1 + 8 * y);
}

void H264D_Recon8x8_DefaultL0_SSE2(const H264ReconRequest& request)
{
    ReconstructBlock(request, [](ptrdiff_t, Vec p0) { return p0; });
}

void H264D_Recon8x8_DefaultL1_SSE2(const H264ReconRequest& request)
{
    ReconstructBlock(request, [&](ptrdiff_t y, Vec) { return List1Row(request, y); });
}

void H264D_Recon8x8_DefaultBi_SSE2(const H264ReconRequest& request)
{
    // The average rounds up, as (p0 + p1 + 1) >> 1: 10 and 13 give 12.
    ReconstructBlock(request, [&](ptrdiff_t y, Vec p0) { return _mm_avg_epu8(p0, List1Row(request, y)); });
}

} // namespace

constexpr H264Recon8x8Kernels g_apfnRecon8x8_SSE2 =
    MakeRecon8x8Kernels(H264D_Recon8x8_DefaultL0_SSE2, H264D_Recon8x8_DefaultL1_SSE2, H264D_Recon8x8_DefaultBi_SSE2);

} // namespace zt
