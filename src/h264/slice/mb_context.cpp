/*
 * Creates the state of a slice decoder and moves it from one macroblock row to the next. Neighbour
 * and motion records live in buffers of two rows that take turns as the current and the upper one,
 * while topEdges has one entry per column. H264D_StartSlice resets these and places the first
 * macroblock, and H264D_FinishMbRow then enters each further row. H264D_HoldRestOfPicture must
 * come before H264D_StartSlice, since it copies records that the latter marks unavailable.
 */
#include "h264/slice/mb_context.h"

#include "h264/allocate.h"

namespace zt
{
namespace
{

constexpr uint32_t kGuardRecords = 2;

/// The record of column 0 in the row buffer that macroblock row `mbY` uses.
template <typename Record>
Record* RowStart(std::vector<Record>& rows, uint32_t mbY)
{
    // Each half begins with a guard record, so column -1 may be addressed. With 244 records, even
    // rows start at 1 and odd rows at 123.
    return rows.data() + (mbY % 2) * (rows.size() / 2) + 1;
}

/// Moves to the first macroblock that the slice has in a row.
void EnterRow(H264SliceContext& context, uint32_t mbX, uint32_t mbY)
{
    H264ReconContext& recon = context.stRecon;
    recon.stMb.u32MbX = mbX;
    recon.stMb.u32MbY = mbY;
    recon.pCurNbr = RowStart(context.neighbourRows, mbY) + mbX;
    // `mbY + 1` has the parity of `mbY - 1`, so this is the row above, and row 0 needs no special
    // case.
    recon.pTopNbr = RowStart(context.neighbourRows, mbY + 1) + mbX;
    recon.pCurMotion = RowStart(context.motionRows, mbY) + mbX;
    recon.pTopMotion = RowStart(context.motionRows, mbY + 1) + mbX;
    context.pstTop = &context.topEdges[mbX];
    context.stLeft = kUnavailableEdge;
    EnterMb(context);
}

} // namespace

constinit const std::array<uint8_t, 128> g_auChromaQpTable = [] {
    constexpr int32_t kFirstMapped = 30;
    constexpr uint8_t kMapped[] = {29, 30, 31, 32, 32, 33, 34, 34, 35, 35, 36,
                                   36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 39};
    std::array<uint8_t, 128> table{};
    for (size_t i = 0; i < table.size(); ++i)
    {
        const int32_t qp = std::clamp(int32_t(i) - kChromaQpBias, 0, int32_t{kQpCount} - 1);
        // QP 40 with an offset of -5 comes as index 51, so qPI is 35 and kMapped[5] gives 33.
        table[i] = qp < kFirstMapped ? uint8_t(qp) : kMapped[qp - kFirstMapped];
    }
    return table;
}();

std::unique_ptr<H264SliceContext> H264D_CreateSliceContext(uint32_t maxWidthMbs, uint32_t pictureMbs,
                                                           const H264KernelTable& kernels)
{
    auto context = std::make_unique<H264SliceContext>();
    context->stRecon.stKernels = kernels;
    context->neighbourRows.resize(2 * size_t{maxWidthMbs + kGuardRecords});
    context->motionRows.resize(context->neighbourRows.size());
    context->topEdges.resize(maxWidthMbs);
    if (pictureMbs != 0)
        context->heldMbs = H264D_AlignedCalloc<H264HeldMb>(pictureMbs);
    return context;
}

void H264D_HoldRestOfPicture(H264SliceContext& context)
{
    const H264SliceParams& slice = context.stSlice;
    const uint32_t width = slice.u32WidthMbs;
    H264D_HoldPicture(context.stRecon, context.heldMbs.Span(), width, slice.u32HeightMbs);

    // The held macroblocks may border on the last row's worth of those filtered already, whose records are still here.
    const uint32_t filteredEnd = std::min(slice.u32MbsBefore, width * slice.u32HeightMbs);
    // A span of at most one width touches no more than two rows, which is what the buffers hold.
    // With a width of 10 and 23 macroblocks filtered it is 13 to 22, in rows 1 and 2.
    for (uint32_t address = filteredEnd - std::min(filteredEnd, width); address < filteredEnd; ++address)
    {
        H264HeldMb& mb = context.heldMbs[address];
        const uint32_t mbX = address % width;
        const uint32_t mbY = address / width;
        mb.stNbr = RowStart(context.neighbourRows, mbY)[mbX];
        mb.stMotion = RowStart(context.motionRows, mbY)[mbX];
        mb.u32Slice = kHeldFiltered;
    }
}

void H264D_StartSlice(H264SliceContext& context)
{
    const H264SliceParams& slice = context.stSlice;
    for (H264MbNeighbourRec& record : context.neighbourRows)
        record.u8Available = 0;
    std::fill_n(context.topEdges.begin(), slice.u32WidthMbs, kUnavailableEdge);

    context.scaling.Prepare({slice.stScalingLists, slice.eStructure != kStructureFrame, !slice.bCabac});
    // Must precede EnterRow, which stores this QP in the first macroblock's record.
    context.stQp = DeriveQp(slice, slice.s32SliceQp);
    context.s32LastMbQpDelta = 0;
    context.bResidualDamaged = false;
    context.stRecon.stMb.u32MbAddr = slice.u32FirstMb;
    EnterRow(context, slice.u32FirstMb % slice.u32WidthMbs, slice.u32FirstMb / slice.u32WidthMbs);
}

bool H264D_FinishMbRow(H264SliceContext& context)
{
    H264D_EndReconRow(context.stRecon);
    // H264D_FinishMb has already advanced the address, so equality means that the slice ended with
    // this row.
    if (context.stRecon.stMb.u32MbAddr == context.stSlice.u32EndMb)
        return true;
    EnterRow(context, 0, context.stRecon.stMb.u32MbY + 1);
    return false;
}

} // namespace zt
