/*
 * Smooths the block edges of reconstructed macroblocks, working from records that hold edge
 * strengths and QPs. The end of a reconstructed row filters the row above it, and the end of a
 * slice filters what is still queued; while the picture is held, rows go to H264D_HoldRow instead.
 * For each record a short-lived CMbFilter turns strengths and QPs into limits and calls the
 * context's kernels, vertical edges first. The row queues, filter offsets and edge block live in
 * the context, so one context filters one macroblock at a time.
 */
#include "h264/kernels/deblock.h"

#include <algorithm>
#include <array>

namespace zt
{
namespace
{

constexpr int kIndexCount = 52;

// Table 8-16.
constexpr uint8_t kAlpha[kIndexCount] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  4,   4,   5,   6,   7,   8,   9,   10,  12,  13,
    15, 17, 20, 22, 25, 28, 32, 36, 40, 45, 50, 56, 63, 71, 80, 90, 101, 113, 127, 144, 162, 182, 203, 226, 255, 255,
};
constexpr uint8_t kBeta[kIndexCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,
    6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18,
};

// Table 8-17, for bS 1, 2 and 3.
constexpr uint8_t kTc0[3][kIndexCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  1,  1,
     1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6, 6, 7, 8, 9, 10, 11, 13},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  1,  1,  1,  1,  1,
     1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 7, 8, 8, 10, 11, 12, 13, 15, 17},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  1,  1,  1,  1,  1,  1,  1,  1,
     1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6, 6, 7, 8, 9, 10, 11, 13, 14, 16, 18, 20, 23, 25},
};

/// One row of the tables, each value repeated for the four segments of an edge.
struct Thresholds
{
    uint32_t alpha;
    uint32_t beta;
    uint32_t tc0[3];
};

/// Indexed by QP plus filter offset plus kMaxFilterOffset; the clipping to 0..51 is built in.
constexpr int kMaxFilterOffset = 12;
// There are 52 + 24 = 76 rows, so indices from -12 to 63 need no clipping while filtering. QP 30
// with offset -12, for example, reads row 30, built from index 18: alpha 5, stored as 0x05050505,
// and beta 2.
constexpr auto kThresholds = [] {
    std::array<Thresholds, kIndexCount + 2 * kMaxFilterOffset> table{};
    int unclipped = -kMaxFilterOffset;
    for (Thresholds& row : table)
    {
        const int i = std::clamp(unclipped++, 0, kIndexCount - 1);
        row = {kAlpha[i] * kEverySegment,
               kBeta[i] * kEverySegment,
               {kTc0[0][i] * kEverySegment, kTc0[1][i] * kEverySegment, kTc0[2][i] * kEverySegment}};
    }
    return table;
}();

constexpr H264EdgeWord kStrongEdge = kBsStrong * kEverySegment;

/// The edges of a macroblock in one direction: its own first, then those at 4, 8 and 12.
struct Edges
{
    std::array<H264EdgeWord, 4> strengths;
    const H264PlaneQps& neighbourQps;

    bool Any() const { return (strengths[0] | strengths[1] | strengths[2] | strengths[3]) != 0; }
};

Edges EdgesOf(const uint8_t (&outer)[4], const uint8_t (&inner)[3][4], const H264PlaneQps& neighbourQps)
{
    return {{LoadEdge(outer), LoadEdge(inner[0]), LoadEdge(inner[1]), LoadEdge(inner[2])}, neighbourQps};
}

/// Filters the edges of one macroblock. Horizontal edges are filtered where they are. Vertical ones are
/// transposed into the edge block and back, and the rare strong edges go through it as well.
class CMbFilter
{
public:
    // The table pointers already include the offset, so a bare QP indexes them; this holds for
    // offsets of -12 to 12 and QPs of 0 to 51. m_block skips four rows to make room for Row(-4) to
    // Row(-1).
    CMbFilter(H264ReconContext& context, const H264MbDeblockRec& mb)
        : m_kernels(context.stKernels), m_qps(mb.au8Qp),
          m_byIndexA(kThresholds.data() + kMaxFilterOffset + context.s32FilterOffsetA),
          m_byIndexB(kThresholds.data() + kMaxFilterOffset + context.s32FilterOffsetB),
          m_samples(context.MbSamples(mb.u16MbX, mb.u16MbY)), m_stride(context.nStride),
          m_block(context.au8EdgeBlock + 4 * kEdgeStride)
    {
    }

    /// At low QPs alpha is 0, and no sample can change.
    bool Filters(const H264PlaneQps& qps) const
    {
        return std::ranges::any_of(qps, [this](uint8_t qp) { return m_byIndexA[qp].alpha != 0; });
    }

    // Luma columns are loaded once and stay in the edge block, so each edge sees what the one to
    // its left changed: the edge at 4 reads from column 1, which the edge at 0 may have altered.
    // Chroma comes last because it reuses rows -2 to 1.
    void FilterVertical(const Edges& edges) const
    {
        LoadLumaColumns(edges);
        if (edges.strengths[0] == kStrongEdge)
            FilterLumaColumnsStrongly(edges);
        else
            FilterLumaColumns<0>(edges);
        FilterLumaColumns<1>(edges);
        FilterLumaColumns<2>(edges);
        FilterLumaColumns<3>(edges);
        FilterChromaColumns<0>(edges);
        FilterChromaColumns<2>(edges);
    }

    void FilterHorizontal(const Edges& edges) const
    {
        if (edges.strengths[0] == kStrongEdge)
            FilterRowsStrongly(edges);
        else
            FilterRows<0>(edges);
        FilterRows<1>(edges);
        FilterRows<2>(edges);
        FilterRows<3>(edges);
    }

private:
    /// Row `i` of the edge block, from -4: it stands for line or column i of the macroblock.
    uint8_t* Row(ptrdiff_t i) const { return m_block + i * kEdgeStride; }

    int EdgeQp(const Edges& edges, size_t edge, H264Plane plane) const
    {
        // The mean of both QPs, rounded up: 27 and 30 give 29. Inner edges have the same QP on
        // both sides.
        return edge == 0 ? (m_qps[plane] + edges.neighbourQps[plane] + 1) >> 1 : m_qps[plane];
    }

    H264EdgeLimits Limits(const Edges& edges, size_t edge, H264Plane plane) const
    {
        const int qp = EdgeQp(edges, edge, plane);
        const Thresholds& row = m_byIndexA[qp];

        // Byte masks of the segments with bit 0 and with bit 1 of the strength; strength 3 has both.
        const uint32_t odd = (edges.strengths[edge] & kEverySegment) * UINT8_MAX;
        const uint32_t high = (edges.strengths[edge] >> 1 & kEverySegment) * UINT8_MAX;
        const uint32_t tc0 = (odd & ~high & row.tc0[0]) | (high & ~odd & row.tc0[1]) | (odd & high & row.tc0[2]);
        // Alpha 0 switches off a segment of strength 0, as no sample difference is below it. tc0
        // cannot do this: for strength 1 at index 20 it is 0, yet alpha is 7 and samples may
        // change. Strength 4 sets neither mask, so strong edges must not come here.
        return {row.alpha & (odd | high), m_byIndexB[qp].beta, tc0};
    }

    H264EdgeLimits StrongLimits(const Edges& edges, H264Plane plane) const
    {
        const int qp = EdgeQp(edges, 0, plane);
        return {m_byIndexA[qp].alpha, m_byIndexB[qp].beta, 0};
    }

    /// Transposes just the columns that the edges read; those of the left neighbour only for its edge.
    void LoadLumaColumns(const Edges& edges) const
    {
        // With the edge at 0 off, the edge at 4 still reads columns 1 to 3, hence the smaller
        // load. The edge at 12 reads from column 9, so it needs the middle eight columns too.
        const auto& bs = edges.strengths;
        const uint8_t* upper = m_samples.pu8Y;
        const uint8_t* lower = upper + 8 * m_stride;
        if (bs[0] != 0)
            m_kernels.pfnTranspose8x8(upper - 4, lower - 4, m_stride, Row(-4));
        else if (bs[1] != 0)
            m_kernels.pfnLoadCols4x8T(upper, lower, m_stride, Row(0));
        if ((bs[1] | bs[2] | bs[3]) != 0)
            m_kernels.pfnTranspose8x8(upper + 4, lower + 4, m_stride, Row(4));
        if (bs[3] != 0)
            m_kernels.pfnLoadCols4x8T(upper + 12, lower + 12, m_stride, Row(12));
    }

    void StoreLumaColumns(ptrdiff_t firstOfFour) const
    {
        uint8_t* upper = m_samples.pu8Y + firstOfFour;
        m_kernels.pfnStoreCols4x8T(upper, upper + 8 * m_stride, m_stride, Row(firstOfFour));
    }

    template <size_t Edge>
    void FilterLumaColumns(const Edges& edges) const
    {
        constexpr ptrdiff_t kX = 4 * Edge;
        if (edges.strengths[Edge] == 0)
            return;
        m_kernels.pfnLoopFilterLumaBsLt4(Row(kX), kEdgeStride, Limits(edges, Edge, kPlaneY));
        // Below strength 4 at most two samples on either side change, so four columns are written
        // back: 2 to 5 for the edge at 4.
        StoreLumaColumns(kX - 2);
    }

    void FilterLumaColumnsStrongly(const Edges& edges) const
    {
        m_kernels.pfnLoopFilterLumaBs4(Row(0), StrongLimits(edges, kPlaneY));
        StoreLumaColumns(-4);
        StoreLumaColumns(0);
    }

    /// Chroma has the edges that luma has at 0 and 8.
    template <size_t Edge>
    void FilterChromaColumns(const Edges& edges) const
    {
        if (edges.strengths[Edge] == 0)
            return;
        // Edge 2 lies at chroma column 4, so columns 2 to 5 are loaded, Cb in the first half of
        // each row and Cr in the second.
        uint8_t* cb = m_samples.pu8Cb + 2 * Edge - 2;
        uint8_t* cr = m_samples.pu8Cr + 2 * Edge - 2;
        m_kernels.pfnLoadCols4x8T(cb, cr, m_stride / 2, Row(-2));
        if (Edge == 0 && edges.strengths[Edge] == kStrongEdge)
            m_kernels.pfnLoopFilterChromaBs4(Row(0), StrongLimits(edges, kPlaneCb), StrongLimits(edges, kPlaneCr));
        else
            m_kernels.pfnLoopFilterChromaBsLt4(Row(0), Row(0) + kMbChromaSize, kEdgeStride,
                                               Limits(edges, Edge, kPlaneCb), Limits(edges, Edge, kPlaneCr));
        m_kernels.pfnStoreCols4x8T(cb, cr, m_stride / 2, Row(-2));
    }

    template <size_t Edge>
    void FilterRows(const Edges& edges) const
    {
        constexpr ptrdiff_t kY = 4 * Edge;
        if (edges.strengths[Edge] == 0)
            return;
        m_kernels.pfnLoopFilterLumaBsLt4(m_samples.pu8Y + kY * m_stride, m_stride, Limits(edges, Edge, kPlaneY));
        if constexpr (Edge % 2 == 0)
        {
            const ptrdiff_t offset = kY / 2 * (m_stride / 2);
            m_kernels.pfnLoopFilterChromaBsLt4(m_samples.pu8Cb + offset, m_samples.pu8Cr + offset, m_stride / 2,
                                               Limits(edges, Edge, kPlaneCb), Limits(edges, Edge, kPlaneCr));
        }
    }

    void FilterRowsStrongly(const Edges& edges) const
    {
        // Luma is stored before chroma is loaded, since chroma overwrites rows of the same block.
        // The fourth luma row on either side is read but not changed, so three are stored; chroma
        // changes only the row next to the edge.
        uint8_t* luma = m_samples.pu8Y;
        m_kernels.pfnLoadRows4x16(luma - 4 * m_stride, m_stride, Row(-4));
        m_kernels.pfnLoadRows4x16(luma, m_stride, Row(0));
        m_kernels.pfnLoopFilterLumaBs4(Row(0), StrongLimits(edges, kPlaneY));
        m_kernels.pfnStoreRows3x16(luma - 3 * m_stride, m_stride, Row(-3));
        m_kernels.pfnStoreRows3x16(luma, m_stride, Row(0));

        uint8_t* cb = m_samples.pu8Cb;
        uint8_t* cr = m_samples.pu8Cr;
        const ptrdiff_t stride = m_stride / 2;
        m_kernels.pfnLoadRows2x8(cb - 2 * stride, cr - 2 * stride, stride, Row(-2));
        m_kernels.pfnLoadRows2x8(cb, cr, stride, Row(0));
        m_kernels.pfnLoopFilterChromaBs4(Row(0), StrongLimits(edges, kPlaneCb), StrongLimits(edges, kPlaneCr));
        for (const ptrdiff_t y : {-1, 0})
        {
            m_kernels.pfnCopyRow8(Row(y), cb + y * stride);
            m_kernels.pfnCopyRow8(Row(y) + kMbChromaSize, cr + y * stride);
        }
    }

    const H264KernelTable& m_kernels;
    const H264PlaneQps& m_qps;
    const Thresholds* m_byIndexA; // these two are indexed by QP
    const Thresholds* m_byIndexB;
    H264Planes m_samples;
    ptrdiff_t m_stride;
    uint8_t* m_block;
};

void DeblockRow(H264ReconContext& context, uint32_t mbY)
{
    // Rows of equal parity share a queue, so it has to be emptied before the row two further down
    // is queued.
    H264DeblockRow& row = context.astDeblockRow[mbY % 2];
    for (const H264MbDeblockRec& mb : std::span(row.astMb, row.u32Count))
        H264D_DeblockMb(context, mb);
    row.u32Count = 0;
}

} // namespace

void H264D_DeblockMb(H264ReconContext& context, const H264MbDeblockRec& mb)
{
    const CMbFilter filter(context, mb);
    // The rounded mean of two QPs is never above the larger, and alpha never falls as the QP
    // rises, so alpha 0 for all three sets rules out every edge. With offset 0, QPs 15 and 15 are
    // skipped, 15 and 16 are not.
    if (!filter.Filters(mb.au8Qp) && !filter.Filters(mb.au8LeftQp) && !filter.Filters(mb.au8TopQp))
        return;

    const H264MbStrengths& strengths = mb.stStrengths;
    if (const Edges edges = EdgesOf(strengths.au8BsLeft, strengths.au8BsInnerV, mb.au8LeftQp); edges.Any())
        filter.FilterVertical(edges);
    // Horizontal edges take samples that the vertical ones have already changed, as the standard's
    // order demands; swapping the two would alter the picture.
    if (const Edges edges = EdgesOf(strengths.au8BsTop, strengths.au8BsInnerH, mb.au8TopQp); edges.Any())
        filter.FilterHorizontal(edges);
}

// The row just finished has to wait, because intra prediction of the row below needs its samples
// unfiltered. In row 0 the unsigned subtraction wraps to an odd number and picks queue 1, which
// the end of a slice leaves empty.
void H264D_EndReconRow(H264ReconContext& context)
{
    if (context.stHeld.pstMbs != nullptr) [[unlikely]]
        H264D_HoldRow(context);
    else
        DeblockRow(context, context.stMb.u32MbY - 1);
}

void H264D_EndReconSlice(H264ReconContext& context)
{
    if (context.stHeld.pstMbs != nullptr) [[unlikely]]
    {
        // A slice that ended with its row has handed that row over already.
        if (context.stMb.u32MbAddr != (context.stMb.u32MbY + 1) * context.stHeld.u32WidthMbs)
            H264D_HoldRow(context);
        return;
    }
    // Both queues are emptied, upper row first, because the next slice may bring other filter
    // offsets, and those are read from the context, not from the records. If the slice ended with
    // its row, the first queue is empty already.
    DeblockRow(context, context.stMb.u32MbY - 1);
    DeblockRow(context, context.stMb.u32MbY);
}

} // namespace zt
