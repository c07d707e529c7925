// residual() of H.264 clause 7.3.5.3 for either entropy mode: which blocks are coded, their DC transforms and their
// way through the inverse transforms into the macroblock's residual.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "h264/slice/mb_layer.h"

namespace zt
{

/// The block decoders of one entropy mode. Each keeps the edges up to date, places the block's coefficients by `scan`
/// into a block of zeros, and tells whether there were any. That block is stMb.as16Coeff where none is named.
///
/// The table is a template argument, so the calls through it are direct and are inlined.
struct H264BlockDecoders
{
    bool (*pfnLuma4x4)(H264SliceContext& context, uint32_t quadrant, uint32_t block, const CScanStep* scan);
    bool (*pfnLuma8x8)(H264SliceContext& context, uint32_t quadrant, const CScanStep* scan);
    bool (*pfnLumaDc16)(H264SliceContext& context, int16_t* levels);
    bool (*pfnLumaAc16)(H264SliceContext& context, uint32_t quadrant, uint32_t block, const CScanStep* scan);
    bool (*pfnChromaDc)(H264SliceContext& context, uint32_t plane, int16_t* levels);
    bool (*pfnChromaAc)(H264SliceContext& context, uint32_t plane, uint32_t block, const CScanStep* scan);
};

/// The entries of the two edges that hold a block's neighbours A and B, and then the block itself.
struct EdgeSlots
{
    uint8_t& left;
    uint8_t& top;

    void Set(uint32_t coded) const { left = top = uint8_t(coded); }
};

inline EdgeSlots LumaSlots(H264SliceContext& context, size_t quadrant, size_t block)
{
    return {context.stLeft.au8Coded[(quadrant & 2) + block / 2],
            context.pstTop->au8Coded[2 * (quadrant % 2) + block % 2]};
}

inline EdgeSlots ChromaSlots(H264SliceContext& context, uint32_t plane, uint32_t block)
{
    const uint32_t first = kEdgeChroma + 2 * (plane - kPlaneCb);
    return {context.stLeft.au8Coded[first + block / 2], context.pstTop->au8Coded[first + block % 2]};
}

inline EdgeSlots DcSlots(H264SliceContext& context, uint32_t plane)
{
    return {context.stLeft.au8Coded[kEdgeDc + plane], context.pstTop->au8Coded[kEdgeDc + plane]};
}

inline void SetQuadrantSlots(H264SliceContext& context, uint32_t quadrant, uint8_t coded)
{
    std::memset(&context.pstTop->au8Coded[2 * (quadrant % 2)], coded, 2);
    std::memset(&context.stLeft.au8Coded[quadrant & 2], coded, 2);
}

/// Sets `count` entries of both edges, from `first` on.
inline void SetSlots(H264SliceContext& context, uint32_t first, uint32_t count, uint8_t coded)
{
    std::memset(&context.pstTop->au8Coded[first], coded, count);
    std::memset(&context.stLeft.au8Coded[first], coded, count);
}

inline void SetAllSlots(H264SliceContext& context, uint8_t coded)
{
    SetSlots(context, 0, kUnavailableEdge.au8Coded.size(), coded);
}

namespace residual
{

constexpr uint32_t kChromaBlocks = 4;
constexpr uint32_t kChromaPatternAc = 2;

/// The watermark covers the DC levels as they were coded.
inline void RecordDcLevels(const H264SliceContext& context, uint32_t firstSlot, std::span<const int16_t> levels)
{
    if (H264MbInfo* const info = CurrentMbInfo(context))
    {
        for (size_t i = 0; i < levels.size(); ++i)
        {
            if (levels[i] != 0)
                info->as16Dc[firstSlot + i] = levels[i];
        }
    }
}

/// The transform of four values that both the 2x2 and the 4x4 DC transforms are made of, in 2x2 output order.
inline std::array<int32_t, 4> Hadamard(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return {(a + b) + (c + d), (a - b) + (c - d), (a + b) - (c + d), (a - b) - (c - d)};
}

/// Clause 8.5.10: from the levels in raster order to the scaled DC of each luma block.
inline std::array<int16_t, kMbBlocks> TransformLumaDc(const std::array<int16_t, kMbBlocks>& levels, CScanStep step)
{
    constexpr int kFrequency[4] = {0, 3, 1, 2}; // of each output of Hadamard()
    constexpr int kShift = CScanStep::kFractionBits + 2;

    std::array<std::array<int32_t, 4>, 4> rows{};
    for (size_t y = 0; y < 4; ++y)
        rows[y] = Hadamard(levels[4 * y], levels[4 * y + 1], levels[4 * y + 2], levels[4 * y + 3]);

    std::array<int16_t, kMbBlocks> dc{};
    for (size_t x = 0; x < 4; ++x)
    {
        const auto column = Hadamard(rows[0][x], rows[1][x], rows[2][x], rows[3][x]);
        for (size_t y = 0; y < 4; ++y)
        {
            const uint32_t rounded = uint32_t(step.Multiply(column[y])) + (1U << (kShift - 1));
            dc[size_t(BlockAt(4 * kFrequency[x], 4 * kFrequency[y]))] = int16_t(rounded >> kShift);
        }
    }
    return dc;
}

/// Clause 8.5.11.2.
inline std::array<int16_t, kChromaBlocks> TransformChromaDc(const std::array<int16_t, kChromaBlocks>& levels,
                                                            CScanStep step)
{
    const auto scale = [step](int32_t f) { return int16_t(step.Multiply(f) >> (CScanStep::kFractionBits + 1)); };
    const auto f = Hadamard(levels[0], levels[1], levels[2], levels[3]);
    return {scale(f[0]), scale(f[1]), scale(f[2]), scale(f[3])};
}

/// A block whose DC is known beforehand. `decodeAc` places the rest, and without any the block is flat.
template <typename DecodeAc>
void DecodeAroundDc(H264ReconContext& recon, int16_t dc, int16_t* residual, DecodeAc decodeAc)
{
    if (decodeAc())
    {
        recon.stMb.as16Coeff[0] = dc;
        recon.stKernels.pfnIdct4x4(recon.stMb.as16Coeff, residual);
    }
    else
    {
        H264D_Idct4x4DcFill(residual, dc);
    }
}

template <const H264BlockDecoders& Decoders>
void DecodeLumaQuadrant(H264SliceContext& context, uint32_t quadrant, bool inter)
{
    H264ReconContext& recon = context.stRecon;
    H264MbReconBuffer& mb = recon.stMb;
    uint8_t* const coded = &recon.pCurNbr->au8Coded[4 * quadrant];
    int16_t* const residual = &mb.as16ResY[quadrant * kResidualBlockSize];

    if (recon.pCurNbr->u32Transform8x8 != 0)
    {
        if (Decoders.pfnLuma8x8(context, quadrant, context.scaling.Scan8x8(context.stQp.u8Y, inter)))
        {
            std::memset(coded, 1, 4);
            recon.stKernels.pfnIdct8x8(mb.as16Coeff, residual);
        }
        return;
    }

    const CScanStep* const scan = context.scaling.Scan4x4(context.stQp.u8Y, inter, kPlaneY);
#pragma GCC unroll 4
    for (uint32_t block = 0; block < 4; ++block)
    {
        if (Decoders.pfnLuma4x4(context, quadrant, block, scan))
        {
            coded[block] = 1;
            recon.stKernels.pfnIdct4x4(mb.as16Coeff, residual + g_au8Blk4x4Offset[block]);
        }
    }
}

template <const H264BlockDecoders& Decoders>
void DecodeChroma(H264SliceContext& context, bool inter)
{
    H264ReconContext& recon = context.stRecon;
    const uint32_t pattern = recon.stMb.u32Cbp >> kCbpChromaShift;
    if (pattern != kChromaPatternAc)
        SetSlots(context, kEdgeChroma, kEdgeDc - kEdgeChroma, 0);
    if (pattern == 0)
    {
        SetSlots(context, kEdgeDc + kPlaneCb, 2, 0);
        return;
    }

    const CScanStep* const scans[] = {context.scaling.Scan4x4(context.stQp.u8Cb, inter, kPlaneCb),
                                      context.scaling.Scan4x4(context.stQp.u8Cr, inter, kPlaneCr)};
    std::array<std::array<int16_t, kChromaBlocks>, 2> dc{};
    for (uint32_t i = 0; i < 2; ++i)
    {
        std::array<int16_t, kChromaBlocks> levels{};
        if (Decoders.pfnChromaDc(context, kPlaneCb + i, levels.data()))
        {
            RecordDcLevels(context, kMbBlocks + kChromaBlocks * i, levels);
            dc[i] = TransformChromaDc(levels, scans[i][0]);
        }
    }

    for (uint32_t i = 0; i < 2; ++i)
    {
        int16_t* const residual = i == 0 ? recon.stMb.as16ResCb : recon.stMb.as16ResCr;
#pragma GCC unroll 4
        for (uint32_t block = 0; block < kChromaBlocks; ++block)
        {
            DecodeAroundDc(recon, dc[i][block], residual + g_au8Blk4x4Offset[block], [&] {
                return pattern == kChromaPatternAc && Decoders.pfnChromaAc(context, kPlaneCb + i, block, scans[i]);
            });
        }
    }
}

} // namespace residual

/// The residual of an inter or I_NxN macroblock.
template <const H264BlockDecoders& Decoders>
void DecodeResidual(H264SliceContext& context)
{
    const uint32_t cbp = context.stRecon.stMb.u32Cbp;
    if (cbp == 0)
    {
        SetAllSlots(context, 0);
        return;
    }

    const bool inter = !IsIntraMb(context.stRecon.pCurMotion->s32MbType);
    DcSlots(context, kPlaneY).Set(0);
    for (uint32_t quadrant = 0; quadrant < kMbQuadrants; ++quadrant)
    {
        if ((cbp >> quadrant & 1) != 0)
            residual::DecodeLumaQuadrant<Decoders>(context, quadrant, inter);
        else
            SetQuadrantSlots(context, quadrant, 0);
    }
    residual::DecodeChroma<Decoders>(context, inter);
}

template <const H264BlockDecoders& Decoders>
void DecodeResidualI16x16(H264SliceContext& context)
{
    H264ReconContext& recon = context.stRecon;
    const CScanStep* const scan = context.scaling.Scan4x4(context.stQp.u8Y, false, kPlaneY);

    std::array<int16_t, kMbBlocks> dc{};
    if (Decoders.pfnLumaDc16(context, dc.data()))
    {
        residual::RecordDcLevels(context, 0, dc);
        dc = residual::TransformLumaDc(dc, scan[0]);
    }

    const bool hasAc = (recon.stMb.u32Cbp & kCbpLuma) != 0;
    if (!hasAc)
        SetSlots(context, 0, kEdgeChroma, 0);
    for (uint32_t block = 0; block < kMbBlocks; ++block)
    {
        residual::DecodeAroundDc(recon, dc[block], &recon.stMb.as16ResY[g_au8Blk4x4Offset[block]],
                                 [&] { return hasAc && Decoders.pfnLumaAc16(context, block / 4, block % 4, scan); });
    }
    residual::DecodeChroma<Decoders>(context, false);
}

// The H264MbParseFn of each entropy mode.
bool H264D_CavlcResidual(H264SliceContext& context);
bool H264D_CavlcResidualI16x16(H264SliceContext& context);
bool H264D_CabacResidual(H264SliceContext& context);
bool H264D_CabacResidualI16x16(H264SliceContext& context);

} // namespace zt
