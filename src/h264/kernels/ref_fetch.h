// Finds the reference samples of a partition (H.264 clause 8.4.2.2): in the reference picture itself, or,
// where the vector points over its edge, in a copy that repeats the edge samples.
#pragma once

#include "h264/kernels/recon.h"

namespace zt
{

/// A rectangle of samples.
struct H264Area
{
    int x;
    int y;
    int width;
    int height;
};

/// What the six-tap filter reads around a block.
constexpr int kLumaTapsBefore = 2;
constexpr int kLumaTapsAfter = 3;

/// The chroma vector of a field that predicts from one of the other parity (Table 8-9 and 8-10).
inline int ChromaMvY(const H264ReconContext& context, const H264PictureView& reference, H264Mv mv)
{
    const int parityStep = static_cast<int>(context.stPicture.eStructure) - static_cast<int>(reference.eStructure);
    return mv.Y() + (context.u32FieldPic != 0 ? 2 * parityStep : 0);
}

/// The general case of H264D_FetchRefBlock. Its copies last until the next call.
void H264D_FetchRefBlockAtEdge(H264ReconContext& context, const H264PictureView& reference, H264Area partition,
                               H264Mv mv, H264McRequest& request);

/// Sets the sources, their strides and the chroma fractions for a partition, given in picture coordinates.
[[gnu::always_inline]] inline void H264D_FetchRefBlock(H264ReconContext& context, const H264PictureView& reference,
                                                       H264Area partition, H264Mv mv, H264McRequest& request)
{
    const int chromaMvY = ChromaMvY(context, reference, mv);
    request.s32ChromaDx = mv.X() & 7;
    request.s32ChromaDy = chromaMvY & 7;

    // Where the widest luma margins fit, so do those of chroma.
    const int x = partition.x + (mv.X() >> 2);
    const int y = partition.y + (mv.Y() >> 2);
    const int roomRight = context.s32Width - (x + partition.width + kLumaTapsAfter);
    const int roomBelow = context.s32Height - (y + partition.height + kLumaTapsAfter);
    if (((x - kLumaTapsBefore) | (y - kLumaTapsBefore) | roomRight | roomBelow) < 0) [[unlikely]]
    {
        H264D_FetchRefBlockAtEdge(context, reference, partition, mv, request);
        return;
    }

    const ptrdiff_t stride = context.nStride;
    const ptrdiff_t chroma = ((partition.y >> 1) + (chromaMvY >> 3)) * (stride >> 1) + (x >> 1);
    request.pu8SrcY = reference.stPlanes.pu8Y + y * stride + x;
    request.pu8SrcCb = reference.stPlanes.pu8Cb + chroma;
    request.pu8SrcCr = reference.stPlanes.pu8Cr + chroma;
    request.nLumaStride = stride;
    request.nChromaStride = stride >> 1;
}

} // namespace zt
