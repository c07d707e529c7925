#include "h264/kernels/ref_fetch.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The copying functions move a Window of fixed width, which holds any area and fits any plane, rather than the area
// itself. Beside a side edge they add as many repeats of the edge sample. Rows are clamped into the plane.

const uint8_t* ClampedLine(const H264McEdgeRec& record, int row, ptrdiff_t planeStride)
{
    return record.pu8Base + std::clamp(record.stArea.y + row, 0, record.s32PlaneHeight - 1) * planeStride;
}

template <int Window, unsigned Side>
void H264D_McEdgeCopy(H264McEdgeRec& record, ptrdiff_t planeStride)
{
    const H264McEdgeRec wanted = record;
    const int first = std::clamp(wanted.stArea.x, 0, wanted.s32PlaneWidth - Window);
    uint8_t* const window = wanted.pu8Scratch + (Side == kEdgeLeft ? Window : 0);
    for (int row = 0; row < wanted.stArea.height; ++row)
    {
        const uint8_t* line = ClampedLine(wanted, row, planeStride) + first;
        uint8_t* copy = window + row * kMcScratchStride;
        std::memcpy(copy, line, Window);
        if constexpr (Side == kEdgeLeft)
            std::memset(copy - Window, line[0], Window);
        if constexpr (Side == kEdgeRight)
            std::memset(copy + Window, line[Window - 1], Window);
    }
    record.pu8Src = window + std::clamp(wanted.stArea.x - first, -Window, Window);
    record.nStride = kMcScratchStride;
}

/// Indexed by the edges crossed. No area is wide enough to cross both sides.
template <int Window>
constexpr auto g_apfnMcEdge = [] {
    std::array<void (*)(H264McEdgeRec&, ptrdiff_t), kEdgeCombinations> table{H264D_McEdgeInside};
    for (unsigned edges = 1; edges < table.size(); ++edges)
        table[edges] = (edges & kEdgeLeft) != 0    ? H264D_McEdgeCopy<Window, kEdgeLeft>
                       : (edges & kEdgeRight) != 0 ? H264D_McEdgeCopy<Window, kEdgeRight>
                                                   : H264D_McEdgeCopy<Window, 0>;
    return table;
}();

// Areas are up to 21 and 9 samples wide, planes at least 32 and 16.
constexpr int kLumaWindow = kMcScratchStride / 2;
constexpr int kChromaWindow = 16;

template <int Window>
void FetchArea(H264McEdgeRec& record, ptrdiff_t planeStride)
{
    const H264Area& area = record.stArea;
    const unsigned edges =
        (area.x < 0 ? kEdgeLeft : 0U) | (area.x + area.width > record.s32PlaneWidth ? kEdgeRight : 0U) |
        (area.y < 0 ? kEdgeTop : 0U) | (area.y + area.height > record.s32PlaneHeight ? kEdgeBottom : 0U);
    g_apfnMcEdge<Window>[edges](record, planeStride);
}

void FetchLuma(H264ReconContext& context, const H264PictureView& reference, H264Area partition, H264Mv mv,
               H264McRequest& request)
{
    // Only a direction with a fraction needs the filter's margins.
    const int tapsX = (mv.X() & 3) != 0 ? 1 : 0;
    const int tapsY = (mv.Y() & 3) != 0 ? 1 : 0;
    const H264Area area = {partition.x + (mv.X() >> 2) - tapsX * kLumaTapsBefore,
                           partition.y + (mv.Y() >> 2) - tapsY * kLumaTapsBefore,
                           partition.width + tapsX * (kLumaTapsBefore + kLumaTapsAfter),
                           partition.height + tapsY * (kLumaTapsBefore + kLumaTapsAfter)};

    H264McEdgeRec record = {
        reference.stPlanes.pu8Y, context.s32Width, context.s32Height, area, context.au8McScratch[kPlaneY], nullptr, 0};
    FetchArea<kLumaWindow>(record, context.nStride);
    request.pu8SrcY = record.pu8Src + kLumaTapsBefore * (tapsY * record.nStride + tapsX);
    request.nLumaStride = record.nStride;
}

void FetchChroma(H264ReconContext& context, const H264PictureView& reference, H264Area partition, H264Mv mv,
                 H264McRequest& request)
{
    const H264Area area = {partition.x / 2 + (mv.X() >> 3), partition.y / 2 + (ChromaMvY(context, reference, mv) >> 3),
                           partition.width / 2 + (request.s32ChromaDx != 0 ? 1 : 0),
                           partition.height / 2 + (request.s32ChromaDy != 0 ? 1 : 0)};

    H264McEdgeRec record = {reference.stPlanes.pu8Cb,
                            context.s32Width / 2,
                            context.s32Height / 2,
                            area,
                            context.au8McScratch[kPlaneCb],
                            nullptr,
                            0};
    FetchArea<kChromaWindow>(record, context.nStride / 2);
    request.pu8SrcCb = record.pu8Src;

    record.pu8Base = reference.stPlanes.pu8Cr;
    record.pu8Scratch = context.au8McScratch[kPlaneCr];
    FetchArea<kChromaWindow>(record, context.nStride / 2);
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
