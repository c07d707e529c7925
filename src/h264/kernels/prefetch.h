#pragma once

#include "h264/kernels/recon.h"

namespace zt
{

/// Brings the row of macroblocks below into the cache, from the picture and from its likeliest reference. A cache line
/// spans several macroblocks, so each of them asks for a share of the lines.
inline void PrefetchRowBelow(const H264ReconContext& context)
{
    constexpr int kLumaSharers = 4;
    constexpr int kChromaSharers = 8;
    const auto mbX = static_cast<ptrdiff_t>(context.stMb.u32MbX);
    const auto mbY = static_cast<ptrdiff_t>(context.stMb.u32MbY) + 1;
    if (mbY * kMbSize >= context.s32Height)
        return;

    const ptrdiff_t stride = context.nStride;
    const ptrdiff_t luma = (mbY * kMbSize + (mbX & (kLumaSharers - 1)) * 4) * stride + (mbX & -kLumaSharers) * kMbSize;
    const ptrdiff_t chroma =
        (mbY * kMbChromaSize + (mbX & (kChromaSharers - 1))) * (stride >> 1) + (mbX & -kChromaSharers) * kMbChromaSize;
    for (const H264Planes* planes : {&context.astRefList0[0].stPlanes, &context.stPicture.stPlanes})
        context.stKernels.pfnPrefetch(planes->pu8Y + luma, stride, planes->pu8Cb + chroma, planes->pu8Cr + chroma);
}

} // namespace zt
