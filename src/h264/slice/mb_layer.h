// macroblock_layer() of H.264 clause 7.3.5 as far as it is the same in both entropy modes.
#pragma once

#include <cstdint>

#include "h264/slice/mb_context.h"

namespace zt
{

constexpr uint32_t kCbpChromaShift = 4;
constexpr uint32_t kMaxRefIdx = 31;

/// Reads one part of a macroblock.
/// @return whether it was damaged
using H264MbParseFn = bool(H264SliceContext& context);

/// The parsers of one entropy mode. The inter ones fill context.stInter.
struct H264MbParsers
{
    H264MbParseFn* pfnPred16x16;
    H264MbParseFn* pfnPred16x8;
    H264MbParseFn* pfnPred8x16;
    H264MbParseFn* pfnSubMbPred;
    H264MbParseFn* pfnIntraNxNHeader;
    H264MbParseFn* pfnIntra16x16Header;
    H264MbParseFn* pfnResidual;
    H264MbParseFn* pfnResidualI16x16;
    uint32_t (*pfnIPcm)(H264SliceContext& context);
};

/// The watermark's record of the current macroblock, or null.
inline H264MbInfo* CurrentMbInfo(const H264SliceContext& context)
{
    H264MbInfo* const infos = context.stSlice.pstMbInfo;
    return infos != nullptr ? infos + context.stRecon.stMb.u32MbAddr : nullptr;
}

inline void RecordMbInfo(const H264SliceContext& context)
{
    if (H264MbInfo* const info = CurrentMbInfo(context))
    {
        info->u32MbType = uint32_t(context.stRecon.pCurMotion->s32MbType);
        info->u32Cbp = context.stRecon.stMb.u32Cbp;
        info->u32Qp = context.stQp.u8Y;
    }
}

/// Takes the prediction mode and the pattern from an Intra_16x16 type (Table 7-11).
inline void ExpandIntra16x16Type(H264ReconContext& recon)
{
    constexpr uint32_t kTypesWithoutAc = 12;
    const auto index = uint32_t(recon.pCurMotion->s32MbType - kMbI16x16First);
    recon.stMb.u32Intra16x16PredMode = index % 4;
    recon.stMb.u32Cbp = (index / 4 % 3) << kCbpChromaShift | (index >= kTypesWithoutAc ? kCbpLuma : 0);
}

/// Whether transform_size_8x8_flag follows the pattern of an inter macroblock whose partitions would allow it.
inline bool HasTransformSizeFlag(const H264SliceContext& context, uint32_t cbp)
{
    return context.stSlice.bTransform8x8Mode && (cbp & kCbpLuma) != 0;
}

inline void DecodeSkippedMb(H264ReconContext& recon)
{
    recon.pCurMotion->s32MbType = kMbPSkip;
    recon.stMb.u32Cbp = 0;
    H264D_ReconMbPSkip(recon);
}

/// Takes the samples of an I_PCM macroblock from the next byte boundary of the bit reader.
uint32_t H264D_DecodePcmSamples(H264SliceContext& context);

/// Parses a macroblock and, unless it is damaged, hands it to `reconstruct`.
template <H264MbParseFn ParseSyntax, H264MbParseFn ParseResidual, typename Reconstruct>
uint32_t ParseAndReconstruct(H264SliceContext& context, Reconstruct reconstruct)
{
    const bool badSyntax = ParseSyntax(context);
    const bool badResidual = ParseResidual(context);
    RecordMbInfo(context);
    if (badSyntax || badResidual) [[unlikely]]
    {
        H264D_DiscardMb(context.stRecon);
        return (badSyntax ? kSliceBadSyntax : kSliceDone) | (badResidual ? kSliceBadResidual : kSliceDone);
    }
    return reconstruct(context.stRecon) != 0 ? kSliceBadPrediction : kSliceDone;
}

template <H264MbParseFn ParseSyntax, H264MbParseFn ParseResidual, auto Driver>
uint32_t DecodeInterMb(H264SliceContext& context)
{
    return ParseAndReconstruct<ParseSyntax, ParseResidual>(context, [&context](H264ReconContext& recon) {
        Driver(recon, context.stInter);
        return 0U;
    });
}

/// Everything that follows mb_type.
/// @return an H264SliceResult
template <const H264MbParsers& Parsers>
uint32_t DecodeMbLayer(H264SliceContext& context, int32_t mbType)
{
    context.stRecon.pCurMotion->s32MbType = mbType;
    switch (mbType)
    {
    case kMbP16x16:
        return DecodeInterMb<Parsers.pfnPred16x16, Parsers.pfnResidual, H264D_ReconMbP16x16>(context);
    case kMbP16x8:
        return DecodeInterMb<Parsers.pfnPred16x8, Parsers.pfnResidual, H264D_ReconMbP16x8>(context);
    case kMbP8x16:
        return DecodeInterMb<Parsers.pfnPred8x16, Parsers.pfnResidual, H264D_ReconMbP8x16>(context);
    case kMbP8x8:
    case kMbP8x8Ref0:
        return DecodeInterMb<Parsers.pfnSubMbPred, Parsers.pfnResidual, H264D_ReconMbP8x8>(context);
    case kMbINxN:
        return ParseAndReconstruct<Parsers.pfnIntraNxNHeader, Parsers.pfnResidual>(
            context, [](H264ReconContext& recon) {
                return recon.pCurNbr->u32Transform8x8 != 0 ? H264D_ReconMbIntra8x8(recon)
                                                           : H264D_ReconMbIntra4x4(recon);
            });
    case kMbIPcm:
        return Parsers.pfnIPcm(context);
    default:
        return ParseAndReconstruct<Parsers.pfnIntra16x16Header, Parsers.pfnResidualI16x16>(context,
                                                                                           H264D_ReconMbIntra16x16);
    }
}

// The macroblock loops. The slice has been started. Both return an H264SliceResult.
uint32_t H264D_DecodeSliceCavlc(H264SliceContext& context);
uint32_t H264D_DecodeSliceCabac(H264SliceContext& context);

} // namespace zt
