// The filter for a picture whose slices do not come in raster order (H.264 clause 8.7: the filter runs over the
// macroblocks in order of their addresses, whatever order they were decoded in).
//
// A row filtered one row behind would reach across the top edge of its slice into macroblocks that are yet to come.
// So once a slice has not gone on where the last one ended, every macroblock decoded after it waits here with its
// strengths, and with the records that the strengths of the edges towards other slices need. Those edges are the only
// ones whose strengths cannot be known while the slice is decoded; the filter sets them when it comes to them.
//
// The macroblocks filtered before the hold need nothing of those after it: filtering a macroblock reads and writes
// only its own samples and those of its left and top neighbours.
#include "h264/kernels/deblock.h"

#include <algorithm>

namespace zt
{
namespace
{

/// What the filter takes for a macroblock that had no edge to filter when it was decoded.
H264MbDeblockRec NothingToFilter(const H264HeldMb& mb, uint32_t mbX, uint32_t mbY)
{
    H264MbDeblockRec record{};
    record.u16MbX = static_cast<uint16_t>(mbX);
    record.u16MbY = static_cast<uint16_t>(mbY);
    record.au8Qp = QpsOf(mb.stNbr);
    return record;
}

/// Sets the strengths of the macroblock edge of q towards p when p lies in another slice, with the QPs of p.
template <H264MbSelector Side>
void SetSliceEdge(const H264ReconContext& context, const H264HeldMb& p, H264HeldMb& q)
{
    if (p.u32Slice == q.u32Slice)
        return;
    H264MbDeblockRec& record = q.stDeblock;
    uint8_t(&segments)[4] = Side == kMbLeft ? record.stStrengths.au8BsLeft : record.stStrengths.au8BsTop;
    if (p.u32Slice == kHeldNotDecoded)
    {
        StoreEdge(segments, 0); // lost: nothing is there to filter against
        return;
    }

    (Side == kMbLeft ? record.au8LeftQp : record.au8TopQp) = QpsOf(p.stNbr);
    if (IsIntraMb(q.stMotion.s32MbType))
        StoreEdge(segments, IntraEdge(context.u32FieldPic, Side));
    else
        SetInterEdgeStrengths<Side>(context.stKernels, context.u32FieldPic, p.stMotion, p.stNbr, q.stMotion, q.stNbr,
                                    record.stStrengths);
}

} // namespace

void H264D_HoldPicture(H264ReconContext& context, std::span<H264HeldMb> mbs, uint32_t widthMbs, uint32_t heightMbs)
{
    const size_t count = std::min(mbs.size(), size_t{widthMbs} * heightMbs);
    for (H264HeldMb& mb : mbs.first(count))
        mb.u32Slice = kHeldNotDecoded;
    context.stHeld = {.pstMbs = mbs.data(),
                      .u32WidthMbs = widthMbs,
                      .u32HeightMbs = static_cast<uint32_t>(count / widthMbs),
                      .u32Slice = kHeldFirstSlice - 1,
                      .u32FirstMb = 0};
}

void H264D_HoldRow(H264ReconContext& context)
{
    H264HeldPicture& held = context.stHeld;
    const H264MbReconBuffer& current = context.stMb;
    const uint32_t rowStart = current.u32MbY * held.u32WidthMbs;
    const uint32_t pictureEnd = held.u32WidthMbs * held.u32HeightMbs;
    const uint32_t end = std::min({current.u32MbAddr, rowStart + held.u32WidthMbs, pictureEnd});

    // The records of the row lie side by side, the current macroblock's at its column.
    const H264MbNeighbourRec* const neighbours = context.pCurNbr - current.u32MbX;
    const H264MbMotionRec* const motions = context.pCurMotion - current.u32MbX;
    for (uint32_t address = std::max(held.u32FirstMb, rowStart); address < end; ++address)
    {
        H264HeldMb& mb = held.pstMbs[address];
        const uint32_t mbX = address - rowStart;
        mb.stNbr = neighbours[mbX];
        mb.stMotion = motions[mbX];
        mb.stDeblock = NothingToFilter(mb, mbX, current.u32MbY);
        mb.u32Slice = held.u32Slice;
        mb.eDeblockMode = context.eDeblockMode;
        mb.s32FilterOffsetA = context.s32FilterOffsetA;
        mb.s32FilterOffsetB = context.s32FilterOffsetB;
    }

    H264DeblockRow& row = context.astDeblockRow[current.u32MbY % 2];
    for (const H264MbDeblockRec& queued : std::span(row.astMb, row.u32Count))
    {
        const uint32_t address = queued.u16MbY * held.u32WidthMbs + queued.u16MbX;
        if (address < end)
            held.pstMbs[address].stDeblock = queued;
    }
    row.u32Count = 0;
}

void H264D_DeblockHeldPicture(H264ReconContext& context)
{
    H264HeldPicture& held = context.stHeld;
    if (held.pstMbs == nullptr)
        return;

    const uint32_t width = held.u32WidthMbs;
    for (uint32_t mbY = 0; mbY < held.u32HeightMbs; ++mbY)
    {
        for (uint32_t mbX = 0; mbX < width; ++mbX)
        {
            const uint32_t address = mbY * width + mbX;
            H264HeldMb& mb = held.pstMbs[address];
            if (mb.u32Slice < kHeldFirstSlice || mb.eDeblockMode == kDeblockOff)
                continue;
            if (mb.eDeblockMode == kDeblockAllEdges)
            {
                if (mbX != 0)
                    SetSliceEdge<kMbLeft>(context, held.pstMbs[address - 1], mb);
                if (mbY != 0)
                    SetSliceEdge<kMbTop>(context, held.pstMbs[address - width], mb);
            }
            context.s32FilterOffsetA = mb.s32FilterOffsetA;
            context.s32FilterOffsetB = mb.s32FilterOffsetB;
            H264D_DeblockMb(context, mb.stDeblock);
        }
    }
    held.pstMbs = nullptr;
}

} // namespace zt
