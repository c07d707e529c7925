#include "h264/kernels/ref_fetch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace zt
{
namespace
{

/// An area of a reference plane that is wanted, and where its top-left sample can then be read.
struct H264McEdgeRec
{
    const uint8_t* pu8Base;
    int32_t s32PlaneWidth;
    int32_t s32PlaneHeight;
    H264Area stArea;
    uint8_t* pu8Scratch;

    const uint8_t* pu8Src;
    ptrdiff_t nStride;
};

/// The edges of the plane that an area crosses.
enum Edge : unsigned
{
    kEdgeLeft = 1,
    kEdgeRight = 2,
    kEdgeTop = 4,
    kEdgeBottom = 8,
    kEdgeCombinations = 16
};

void H264D_McEdgeInside(H264McEdgeRec& record, ptrdiff_t planeStride)
{
    record.pu8Src = record.pu8Base + record.stArea.y * planeStride + record.stArea.x;
    record.nStride = planeStride;
}

/// Copies the area with every coordinate clamped into the plane.
template <bool CrossesSide>
void H264D_McEdgeCopy(H264McEdgeRec& record, ptrdiff_t planeStride)
{
    const H264Area area = record.stArea;
    const int lastColumn = record.s32PlaneWidth - 1;
    for (int row = 0; row < area.height; ++row)
    {
        const uint8_t* line = record.pu8Base + std::clamp(area.y + row, 0, record.s32PlaneHeight - 1) * planeStride;
        uint8_t* copy = record.pu8Scratch + row * kMcScratchStride;
        if constexpr (CrossesSide)
        {
            for (int column = 0; column < area.width; ++column)
                copy[column] = line[std::clamp(area.x + column, 0, lastColumn)];
        }
        else
        {
            std::memcpy(copy, line + area.x, static_cast<size_t>(area.width));
        }
    }
    record.pu8Src = record.pu8Scratch;
    record.nStride = kMcScratchStride;
}

/// Indexed by the edges crossed.
constexpr auto g_apfnMcEdge = [] {
    std::array<void (*)(H264McEdgeRec&, ptrdiff_t), kEdgeCombinations> table{H264D_McEdgeInside};
    for (unsigned edges = 1; edges < table.size(); ++edges)
        table[edges] = (edges & (kEdgeLeft | kEdgeRight)) != 0 ? H264D_McEdgeCopy<true> : H264D_McEdgeCopy<false>;
    return table;
}();

void FetchArea(H264McEdgeRec& record, ptrdiff_t planeStride)
{
    const H264Area& area = record.stArea;
    const unsigned edges =
        (area.x < 0 ? kEdgeLeft : 0U) | (area.x + area.width > record.s32PlaneWidth ? kEdgeRight : 0U) |
        (area.y < 0 ? kEdgeTop : 0U) | (area.y + area.height > record.s32PlaneHeight ? kEdgeBottom : 0U);
    g_apfnMcEdge[edges](record, planeStride);
}

void FetchLuma(H264ReconContext& context, const H264PictureView& reference, H264Area partition, H264Mv mv,
               H264McRequest& request)
{
    // Only a direction with a fraction needs the filter's margins.
    const int tapsX = (mv.s16X & 3) != 0 ? 1 : 0;
    const int tapsY = (mv.s16Y & 3) != 0 ? 1 : 0;
    const H264Area area = {partition.x + (mv.s16X >> 2) - tapsX * kLumaTapsBefore,
                           partition.y + (mv.s16Y >> 2) - tapsY * kLumaTapsBefore,
                           partition.width + tapsX * (kLumaTapsBefore + kLumaTapsAfter),
                           partition.height + tapsY * (kLumaTapsBefore + kLumaTapsAfter)};

    H264McEdgeRec record = {
        reference.stPlanes.pu8Y, context.s32Width, context.s32Height, area, context.au8McScratch[kPlaneY], nullptr, 0};
    FetchArea(record, context.nStride);
    request.pu8SrcY = record.pu8Src + kLumaTapsBefore * (tapsY * record.nStride + tapsX);
    request.nLumaStride = record.nStride;
}

void FetchChroma(H264ReconContext& context, const H264PictureView& reference, H264Area partition, H264Mv mv,
                 H264McRequest& request)
{
    const H264Area area = {partition.x / 2 + (mv.s16X >> 3), partition.y / 2 + (ChromaMvY(context, reference, mv) >> 3),
                           partition.width / 2 + (request.s32ChromaDx != 0 ? 1 : 0),
                           partition.height / 2 + (request.s32ChromaDy != 0 ? 1 : 0)};

    H264McEdgeRec record = {reference.stPlanes.pu8Cb,
                            context.s32Width / 2,
                            context.s32Height / 2,
                            area,
                            context.au8McScratch[kPlaneCb],
                            nullptr,
                            0};
    FetchArea(record, context.nStride / 2);
    request.pu8SrcCb = record.pu8Src;

    record.pu8Base = reference.stPlanes.pu8Cr;
    record.pu8Scratch = context.au8McScratch[kPlaneCr];
    FetchArea(record, context.nStride / 2);
    request.pu8SrcCr = record.pu8Src;
    request.nChromaStride = record.nStride;
}

} // namespace

void H264D_FetchRefBlockAtEdge(H264ReconContext& context, const H264PictureView& reference, H264Area partition,
                               H264Mv mv, H264McRequest& request)
{
    FetchLuma(context, reference, partition, mv, request);
    FetchChroma(context, reference, partition, mv, request);
}

} // namespace zt
