// Default sample prediction (H.264 clause 8.4.2.3.1) with the residual added.
#include "h264/kernels/portable/recon_block.h"

#include "h264/kernels/portable/kernels.h"
#include "h264/kernels/weighted_prediction.h"

namespace zt
{
namespace
{

// The block already holds the list-0 prediction, so each sample is passed through and only the
// residual is added.
void H264D_Recon8x8_DefaultL0_C(const H264ReconRequest& request)
{
    ReconstructBlock(request, [](int, int, int p0) { return p0; });
}

// Ignores what the block holds and overwrites it from the list-1 buffer, which is packed at 8
// samples per row.
void H264D_Recon8x8_DefaultL1_C(const H264ReconRequest& request)
{
    ReconstructBlock(request, [&](int x, int y, int) { return List1Sample(request, x, y); });
}

void H264D_Recon8x8_DefaultBi_C(const H264ReconRequest& request)
{
    // Halves round up: 10 and 13 average to 12 before the residual is added.
    ReconstructBlock(request, [&](int x, int y, int p0) { return (p0 + List1Sample(request, x, y) + 1) >> 1; });
}

} // namespace

constexpr H264Recon8x8Kernels g_apfnRecon8x8_C =
    MakeRecon8x8Kernels(H264D_Recon8x8_DefaultL0_C, H264D_Recon8x8_DefaultL1_C, H264D_Recon8x8_DefaultBi_C);

} // namespace zt
