// The walk over the macroblocks of a slice: position, neighbours and quantiser.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "h264/slice/slice_context.h"

namespace zt
{

/// QPc of Table 8-15 for qPI = index - kChromaQpBias, qPI being clipped to 0..51 first.
constexpr int32_t kChromaQpBias = 16;
extern const std::array<uint8_t, 128> g_auChromaQpTable;

inline H264MbQp DeriveQp(const H264SliceParams& slice, int32_t qp)
{
    const auto chroma = [qp](int32_t offset) { return g_auChromaQpTable[uint32_t(qp + offset + kChromaQpBias) & 127]; };
    return {uint8_t(qp), chroma(slice.s32ChromaQpIndexOffset), chroma(slice.s32SecondChromaQpIndexOffset)};
}

inline void StoreQp(H264MbNeighbourRec& record, H264MbQp qp)
{
    record.u8Qp = qp.u8Y;
    record.u8QpCb = qp.u8Cb;
    record.u8QpCr = qp.u8Cr;
}

/// Makes `qp` the running QPY and that of the current macroblock, with its chroma QPs.
inline void H264D_SetChromaQp(H264SliceContext& context, int32_t qp)
{
    context.stQp = DeriveQp(context.stSlice, qp);
    StoreQp(*context.stRecon.pCurNbr, context.stQp);
}

/// QPY wraps around (clause 7.4.5), so that any delta, however wild, leaves it in range.
inline void ApplyQpDelta(H264SliceContext& context, int32_t delta)
{
    uint32_t qp = context.stQp.u8Y + uint32_t(delta);
    if (qp >= kQpCount) [[unlikely]]
        qp = (context.stQp.u8Y + kQpCount + uint32_t(delta % int32_t{kQpCount})) % kQpCount;
    H264D_SetChromaQp(context, int32_t(qp));
}

/// Until its syntax says otherwise, a macroblock has the running QP, the 4x4 transform and no coefficients.
inline void EnterMb(H264SliceContext& context)
{
    const H264MbQp qp = context.stQp;
    H264MbNeighbourRec& record = *context.stRecon.pCurNbr;
    std::ranges::fill(record.au8Coded, uint8_t{0});
    record.u32Transform8x8 = 0;
    record.u8Available = 1;
    StoreQp(record, qp);
}

/// Places the slice's first macroblock and makes everything before it unavailable.
void H264D_StartSlice(H264SliceContext& context);

/// Keeps the rest of the slice's picture from the filter until H264D_DeblockHeldPicture. Before the slice is started.
void H264D_HoldRestOfPicture(H264SliceContext& context);

/// The end of the last macroblock of a row.
/// @return whether the slice may not go on
bool H264D_FinishMbRow(H264SliceContext& context);

/// Steps from a reconstructed macroblock to the next.
/// @return whether the slice may not go on
inline bool H264D_FinishMb(H264SliceContext& context)
{
    H264ReconContext& recon = context.stRecon;
    ++recon.stMb.u32MbAddr;
    if (recon.stMb.u32MbX + 1 == context.stSlice.u32WidthMbs)
        return H264D_FinishMbRow(context);

    ++recon.stMb.u32MbX;
    ++recon.pCurNbr;
    ++recon.pTopNbr;
    ++recon.pCurMotion;
    ++recon.pTopMotion;
    ++context.pstTop;
    EnterMb(context);
    return recon.stMb.u32MbAddr == context.stSlice.u32EndMb;
}

} // namespace zt
