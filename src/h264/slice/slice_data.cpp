// slice_data() of H.264 clause 7.3.4: what surrounds the macroblock loop of either entropy mode.
#include "h264/slice/mb_layer.h"

namespace zt
{
namespace
{

H264ReconSlice DescribeForReconstruction(const H264SliceParams& slice)
{
    // The slice gives the height of one field in a field picture, but reconstruction gets that of
    // the whole frame: 34 macroblock rows per field become 68.
    const uint32_t fields = slice.eStructure == kStructureFrame ? 1 : 2;
    return {
        .pstPicture = slice.pstPicture,
        .pRefList0 = slice.eSliceType == kSliceP ? &slice.apstRefList0 : nullptr,
        .u32PicWidth = kMbSize * slice.u32WidthMbs,
        .u32PicHeight = kMbSize * slice.u32HeightMbs * fields,
        .eDeblockMode = slice.eDeblockMode,
        .s32AlphaOffsetDiv2 = slice.s32AlphaOffsetDiv2,
        .s32BetaOffsetDiv2 = slice.s32BetaOffsetDiv2,
        .bConstrainedIntraPred = slice.bConstrainedIntraPred,
        .u32FirstMb = slice.u32FirstMb,
    };
}

} // namespace

uint32_t H264D_DecodePcmSamples(H264SliceContext& context)
{
    // 2 * 16 + 15: chroma DC and AC, and all four 8x8 luma blocks, count as coded.
    constexpr uint32_t kCbpEverything = 47;
    H264ReconContext& recon = context.stRecon;
    H264BitReader& bits = context.stSlice.stBits;

    recon.stMb.u32Cbp = kCbpEverything;
    RecordMbInfo(context);

    // The samples begin at the next byte boundary: bit position 13 gives byte 2, and 16 gives byte
    // 2 as well. The position moves past them before the overrun check, so that a truncated
    // macroblock is dropped before any sample is used.
    const uint32_t start = (bits.u32BitPos + 7) / 8;
    bits.u32BitPos = 8 * (start + uint32_t{kMbSamples});
    if (H264D_BitsOverrun(bits))
    {
        H264D_DiscardMb(recon);
        return kSliceOutOfData;
    }

    // The filter sees QP 0; the running QP stays.
    StoreQp(*recon.pCurNbr, DeriveQp(context.stSlice, 0));
    H264D_ReconMbIPcm(recon, std::span<const uint8_t, kMbSamples>(bits.pu8Buf + start, kMbSamples));
    return kSliceDone;
}

uint32_t H264D_DecodeSliceData(H264SliceContext& context)
{
    H264SliceParams& slice = context.stSlice;
    // An end left at UINT32_MAX becomes the picture size here, so the slice cannot run past the
    // last macroblock.
    slice.u32EndMb = std::min(slice.u32EndMb, slice.u32WidthMbs * slice.u32HeightMbs);
    context.u32MbsDecoded = 0;
    // Cleared ahead of the early returns, because CSliceWorkers adds these statistics to its own
    // after each run, whatever the result.
    context.stRecon.stStats = {};
    if (slice.eSliceType != kSliceI && slice.eSliceType != kSliceP)
        return kSliceDone;
    if (slice.u32FirstMb >= slice.u32EndMb)
        return kSliceOutsidePicture;

    // A slice that does not go on where the last one ended would be filtered against macroblocks not yet decoded.
    if (slice.u32FirstMb != slice.u32MbsBefore && context.heldMbs && context.stRecon.stHeld.pstMbs == nullptr)
        H264D_HoldRestOfPicture(context);
    H264D_StartSlice(context);
    H264D_BeginReconSlice(context.stRecon, DescribeForReconstruction(slice));
    const uint32_t result = slice.bCabac ? H264D_DecodeSliceCabac(context) : H264D_DecodeSliceCavlc(context);
    H264D_EndReconSlice(context.stRecon);

    // The address at which decoding stopped is not itself counted: a slice from 240 that stops at
    // 300 has decoded 60.
    context.u32MbsDecoded = context.stRecon.stMb.u32MbAddr - slice.u32FirstMb;
    return result;
}

} // namespace zt
