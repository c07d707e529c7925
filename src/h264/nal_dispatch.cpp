#include "h264/nal_dispatch.h"

#include "h264/picture_start.h"
#include "h264/pictures/ref_lists.h"
#include "h264/syntax/slice_header_parser.h"

namespace zt
{
namespace
{

using enum H264Readiness;

// Readiness moves on only from NeedsSps, so a set repeated in mid-stream does not interrupt
// decoding. An accepted set also turns the field signal off until a private message turns it on
// again.
uint32_t DecodeSps(H264DecContext& context, H264BitReader& bits)
{
    if (const H264Error error = H264D_ParseSps(context.stCapacity, bits, context.stSets))
        return error;
    context.stPrivate.bSeparateFields = false;
    if (context.eReadiness == NeedsSps)
        context.eReadiness = NeedsPps;
    return kNalResultSps;
}

uint32_t DecodePps(H264DecContext& context, H264BitReader& bits)
{
    if (const H264Error error = H264D_ParsePps(bits, context.stSets))
        return error;
    if (context.eReadiness == NeedsPps)
        context.eReadiness = NeedsIntraSlice;
    return kNalResultPps;
}

/// "E0 01 flag" switches the field signal; "F0 length data" attaches data to the pictures that follow.
void ReadPrivateMessage(H264BitReader& bits, H264PrivateState& state)
{
    constexpr uint32_t kFieldSignalTag = 0xE0;
    constexpr uint32_t kDataTag = 0xF0;

    const uint32_t tag = H264D_ReadBits(8, bits);
    const uint32_t length = H264D_ReadBits(8, bits);
    if (tag == kFieldSignalTag && length == 1)
    {
        // Only the lowest bit counts: 0x03 turns the signal on, 0x02 turns it off.
        state.bSeparateFields = H264D_ReadBits(8, bits) % 2 != 0;
    }
    else if (tag == kDataTag)
    {
        // Past the unit's end come zeros, which also restores those that the framing cannot tell from padding.
        for (uint8_t& byte : std::span(state.au8Data).first(length))
            byte = static_cast<uint8_t>(H264D_ReadBits(8, bits));
        // DescribeFrame gives frames a pointer to this record, not a copy, so the record and the
        // bytes behind it must outlive those frames.
        state.stData = {kPictureDataPrivate, length, state.au8Data.data(), nullptr};
    }
}

/// Clause 7.4.1.2.4; and a complete picture cannot begin again.
bool BeginsNewPicture(const H264SliceHeader& header, const std::optional<H264CurrentPicture>& current)
{
    // Without workers, a slice at macroblock 0 with unchanged identifiers opens a new picture
    // once, say, 396 of 396 macroblocks are decoded; at 200 of 396 it still belongs to the current
    // one. With workers the count stays 0, so the identifiers alone decide.
    return !current || header.stIds != current->stIds ||
           (header.u32FirstMb == 0 && current->u32MbsDecoded == header.PicSizeInMbs());
}

H264SliceParams DescribeSlice(const H264DecContext& context, const H264CurrentPicture& picture,
                              const H264BitReader& bits)
{
    const H264SliceHeader& header = context.stHeader;
    const H264PpsRecord& pps = *header.pstPps;

    // A worker knows only its own slice's macroblocks, so it cannot filter the edges towards another's.
    const bool confined = context.pstWorkers && header.eDeblockMode == kDeblockAllEdges;
    return {.stBits = bits,
            .eSliceType = header.eSliceType,
            .eStructure = header.stIds.eStructure,
            .u32FirstMb = header.u32FirstMb,
            .u32WidthMbs = header.pstSps->u32WidthMbs,
            .u32HeightMbs = header.PicHeightInMbs(),
            .bCabac = pps.bCabac,
            .bTransform8x8Mode = pps.bTransform8x8Mode,
            .bConstrainedIntraPred = pps.bConstrainedIntraPred,
            .u32CabacInitIdc = header.u32CabacInitIdc,
            .s32SliceQp = header.s32SliceQp,
            .s32ChromaQpIndexOffset = pps.s32ChromaQpIndexOffset,
            .s32SecondChromaQpIndexOffset = pps.s32SecondChromaQpIndexOffset,
            .stScalingLists = pps.stScaling,
            .eDeblockMode = confined ? kDeblockInsideSlice : header.eDeblockMode,
            .s32AlphaOffsetDiv2 = header.s32AlphaOffsetDiv2,
            .s32BetaOffsetDiv2 = header.s32BetaOffsetDiv2,
            .pstPicture = picture.pstView,
            .u32RefCountL0 = header.u32RefCountL0,
            .pstMbInfo = context.pstWatermark ? context.pstWatermark->astMbInfo.Data() : nullptr,
            .u32MbsBefore = picture.u32MbsDecoded};
}

/// Returns 0 or an H264Error.
uint32_t DecodeSliceBody(H264DecContext& context, H264CurrentPicture& picture, const H264BitReader& bits)
{
    H264SliceParams slice = DescribeSlice(context, picture, bits);
    if (slice.eSliceType != kSliceI)
    {
        if (!H264D_InitRefLists(context.stHeader, picture, context.stDpb.Stores(), slice.apstRefList0))
            return H264D_ERR_REF_LIST;
        H264D_ModifyRefList(context.stHeader, picture, context.stDpb.Stores(), slice.apstRefList0);
    }

    if (context.pstWorkers)
    {
        // Success here means only that the slice was handed over; H264D_FinishPicture waits for
        // the workers and collects their statistics. The reader is then pointed at nalBuffer anew,
        // so that the next unit goes to wherever that buffer now lies.
        context.pstWorkers->DispatchSlice(slice, context.nalBuffer);
        context.stNalReader.SetBuffer(context.nalBuffer.Span());
        return H264D_OK;
    }

    H264SliceContext& sliceContext = *context.pstSliceContext;
    sliceContext.stSlice = slice;
    const uint32_t result = H264D_DecodeSliceData(sliceContext);
    // Added before the result is looked at, so the macroblocks of a slice that broke off count
    // too. H264D_FinishPicture compares the sum with the picture's size.
    picture.u32MbsDecoded += sliceContext.u32MbsDecoded;
    picture.pstView->pstFrame->stStats += sliceContext.stRecon.stStats;
    return result == kSliceDone ? H264D_OK : H264D_ERR_SLICE_DATA + result;
}

uint32_t DecodeSlice(H264DecContext& context, const H264NalHeader& nal, H264BitReader& bits, uint32_t codedSize)
{
    if (context.eReadiness < NeedsIntraSlice)
        return H264D_ERR_NOT_READY;
    if (nal.eType == kNalIdrSlice)
        context.eReadiness = Decoding;

    if (const H264Error error = H264D_ParseSliceHeader(nal, context.stSets, bits, context.stHeader))
    {
        // Its sequence set or its picture set was withdrawn, and with it the pictures that later ones predict from.
        if (error == H264D_ERR_SPS_MISSING)
            context.eReadiness = NeedsIntraSlice;
        return error;
    }
    if (context.eReadiness != Decoding && context.stHeader.eSliceType != kSliceI)
        return H264D_ERR_NOT_READY;
    context.eReadiness = Decoding;

    // Kept in a variable because H264D_StartPicture replaces stCurrent, after which the same test
    // would give another answer.
    const bool newPicture = BeginsNewPicture(context.stHeader, context.stCurrent);
    if (newPicture)
        H264D_StartPicture(context);
    if (!context.stCurrent)
    {
        context.eReadiness = NeedsIntraSlice;
        return H264D_ERR_PICTURE_START;
    }

    context.stCurrent->pstView->pstFrame->stStats.u32CodedBytes += codedSize;
    // An error does not close the picture, so further slices can still be decoded into it.
    if (const uint32_t error = DecodeSliceBody(context, *context.stCurrent, bits))
        return error;
    return newPicture ? kNalResultNewPicture : kNalResultFurtherSlice;
}

} // namespace

uint32_t H264D_DecodeNal(H264DecContext& context, const H264NalUnit& unit)
{
    H264BitReader bits = H264D_OpenBits(unit.bytes);
    const H264NalHeader nal = H264D_ReadNalHeader(bits);
    switch (nal.eType)
    {
    case kNalSlice:
    case kNalIdrSlice:
        return DecodeSlice(context, nal, bits, unit.u32CodedSize);
    case kNalPrivateMessage:
        // The message leaves the current picture open. What it sets takes effect when
        // DescribeFrame runs for the next frame or field.
        ReadPrivateMessage(bits, context.stPrivate);
        return kNalResultNewPicture;
    case kNalSps:
        return DecodeSps(context, bits);
    case kNalPps:
        return DecodePps(context, bits);
    case kNalAccessUnitDelimiter:
    case kNalEndOfSequence:
    case kNalFiller:
        return kNalResultIgnored;
    case kNalEndOfStream:
        return kNalResultEndOfStream;
    default:
        return H264D_ERR_NAL_TYPE;
    }
}

} // namespace zt
