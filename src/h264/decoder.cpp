/*
 * Creates the decoder, feeds it input and hands out pictures. H264D_Decode takes pieces of a
 * stream and gives at most one picture per call, while H264D_DecodeFrame takes a whole input and
 * gives the picture that is still current at its end. Both load stNalReader, decode unit by unit
 * and fill the output through HandOut. That output points into memory of the context, so it must
 * not be used after H264D_Destroy. Field output and enhancement share the one spare frame.
 */
#include "h264/decoder.h"

#include <algorithm>
#include <exception>

#include "base/cpu_level.h"
#include "h264/allocate.h"
#include "h264/nal_dispatch.h"
#include "h264/picture_start.h"
#include "h264/post/enhancement.h"

namespace zt
{
namespace
{

// A width or height outside its range falls back to the default on its own instead of failing
// creation: 120 by 68 macroblocks, which is 1920 by 1088 samples. A reference count of 0 gives 4,
// and one that is too large is clamped.
H264Capacity CapacityOf(const DecConfig& config)
{
    constexpr H264Capacity kDefault = {120, 68, 4};

    // The binding goes by position, so the names must follow the member order of DecConfig.
    const auto [width, height, refFrames, flags, key] = config;
    return {width >= kLeastWidthMbs && width <= kMostWidthMbs ? width : kDefault.u32WidthMbs,
            height >= kLeastHeightMbs && height <= kMostHeightMbs ? height : kDefault.u32HeightMbs,
            refFrames != 0 ? std::min(refFrames, kMaxRefFrames) : kDefault.u32RefFrames};
}

bool WantsWatermark(const DecConfig& config)
{
    // Both flags are masked, so H264D_CFG_WATERMARK_OFF wins when both are set.
    return (config.u32Flags & (H264D_CFG_WATERMARK | H264D_CFG_WATERMARK_OFF)) == H264D_CFG_WATERMARK;
}

bool IsUserKey(const WmKeyDesc* key)
{
    // H264D_Create relies on this test, because the constructor reads the key's data without
    // checking the pointers.
    return key != nullptr && key->u32Kind == 0 && key->u32Len == kWatermarkKeyBytes && key->pu8Data != nullptr;
}

/// Decodes the next NAL unit of the input; false when there is none. What is wrong with a unit concerns it alone.
bool DecodeNextUnit(H264DecContext& context)
{
    constexpr size_t kShortestUnitOfUse = 3;

    const std::optional<H264NalUnit> unit = context.stNalReader.NextUnit();
    // A shorter unit is skipped but still counts as found, so the callers' loops go on to the next
    // one.
    if (unit && unit->bytes.size() >= kShortestUnitOfUse)
        H264D_DecodeNal(context, *unit);
    return unit.has_value();
}

void HandOut(const H264PictureRecord& frame, H264DecContext& context, DecOutputPicture& picture)
{
    // Strides equal the frame's width, so a width of 1920 gives 1920 for luma and 960 for chroma.
    // The planes, pstData and pu32Stats are pointers rather than copies, and hold only as long as
    // the frame's record and slot do.
    picture = {.pu8Y = frame.stPlanes.pu8Y,
               .pu8U = frame.stPlanes.pu8Cb,
               .pu8V = frame.stPlanes.pu8Cr,
               .u32Width = frame.u32Width,
               .u32Height = frame.u32Height,
               .u32StrideY = frame.u32Width,
               .u32StrideUV = frame.u32Width / 2,
               .u32CropLeft = frame.stCrop.u32Left,
               .u32CropRight = frame.stCrop.u32Right,
               .u32CropTop = frame.stCrop.u32Top,
               .u32CropBottom = frame.stCrop.u32Bottom,
               .u32Slot = frame.u32Slot,
               .u32FieldSignal = frame.u32FieldSignal,
               .u32Incomplete = frame.bIncomplete,
               .u32Idr = frame.bIdr,
               .u32UserLow = frame.u32UserLow,
               .u32UserHigh = frame.u32UserHigh,
               .s32Poc = frame.s32Poc,
               .pstData = frame.pstData,
               .pu32Stats = &frame.stStats.u32CodedBytes};
    // This comes last because it works on the picture that has just been filled in.
    if (context.pstFieldOutput && frame.eFieldOutput != H264FieldOutputMode::None)
        H264D_FieldOutput(frame.eFieldOutput, context.stSpareFrame.Planes(0), *context.pstFieldOutput, picture);
}

int32_t H264D_GetPicture(H264DecContext& context, DecOutputPicture& picture)
{
    const H264PictureRecord* frame = context.stDpb.stRing.Take();
    if (frame == nullptr)
        return H264D_RET_NO_PICTURE;
    HandOut(*frame, context, picture);
    return H264D_RET_PICTURE;
}

} // namespace

// Members are built in the order of their declaration, so stCapacity is ready for the buffers
// sized from it. If a later step throws, the members already built release what they hold.
H264DecContext::H264DecContext(const DecConfig& config, const H264KernelTable& kernels)
    : stCapacity(CapacityOf(config)), nalBuffer(H264D_AlignedCalloc(H264NalReader::BufferBytes(stCapacity.MbCount()))),
      stPool(stCapacity.MbCount(), stCapacity.u32RefFrames), stSpareFrame(stCapacity.MbCount(), 1)
{
    stNalReader.SetBuffer(nalBuffer.Span());
    stDpb.bPocOrder = (config.u32Flags & H264D_CFG_POC_ORDER) != 0;
    if ((config.u32Flags & H264D_CFG_FIELD_OUTPUT) != 0)
        pstFieldOutput = std::make_unique<H264FieldOutputState>(stSpareFrame.LumaBytes(), kernels);
    if (WantsWatermark(config))
        pstWatermark = std::make_unique<H264WmState>(stCapacity.MbCount(), config.pstWmKey->pu8Data);
    if ((config.u32Flags & H264D_CFG_THREADS) != 0)
        pstWorkers = std::make_unique<CSliceWorkers>(stCapacity.u32WidthMbs, nalBuffer.Size(), kernels);
    else
        pstSliceContext = H264D_CreateSliceContext(stCapacity.u32WidthMbs, stCapacity.MbCount(), kernels);
}

H264DecContext* H264D_Create(const DecConfig* config)
{
    const CpuLevel level = CPU_GetLevel();
    // The null test must stay first, as WantsWatermark dereferences config.
    if (config == nullptr || level < CPU_LEVEL_CMOV || (WantsWatermark(*config) && !IsUserKey(config->pstWmKey)))
        return nullptr;
    // Failures to get memory or threads end here as a null result, so they do not reach the caller
    // as exceptions.
    try
    {
        const H264KernelSet kernels = level >= CPU_LEVEL_SSE2 ? H264KernelSet::Sse2 : H264KernelSet::Portable;
        return new H264DecContext(*config, H264D_GetKernelTable(kernels));
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void H264D_Destroy(H264DecContext* context)
{
    delete context;
}

int32_t H264D_Decode(H264DecContext* context, const uint8_t* data, uint32_t length, uint32_t userLow, uint32_t userHigh,
                     DecOutputPicture* picture, uint32_t flags)
{
    if (context == nullptr || picture == nullptr)
        return H264D_RET_BAD_ARG;
    // Cleared up front, so that a return without a picture leaves no old plane pointers behind.
    picture->pu8Y = picture->pu8U = picture->pu8V = nullptr;
    context->stCall = {userLow, userHigh};

    const bool hasData = data != nullptr && length != 0;
    // The flush flag counts only in a call without data.
    const bool flush = !hasData && (flags & H264D_DEC_FLUSH) != 0;
    if (hasData)
    {
        context->stNalReader.SetStreamInput({data, length});
        context->bFlushed = false;
    }
    else if (flush && !context->bFlushed)
    {
        // Done only on the first flush calls, until bFlushed is set; later ones just fetch the
        // frames that remain.
        context->stNalReader.SetFlushInput();
    }

    // Bumping can queue many frames at once. Were only one to leave per unit, the rest would hold their slots for good.
    if (!hasData && context->stDpb.bPocOrder && H264D_GetPicture(*context, *picture) == H264D_RET_PICTURE)
        return H264D_RET_PICTURE;
    while (DecodeNextUnit(*context))
    {
        // Returning here leaves the remaining units in the reader. The caller goes on by calling
        // without data until H264D_RET_NEED_DATA comes back.
        if (H264D_GetPicture(*context, *picture) == H264D_RET_PICTURE)
            return H264D_RET_PICTURE;
    }
    if (!flush)
        return H264D_RET_NEED_DATA;

    // The picture in progress is closed before the flush, so that it can be output too. One frame
    // leaves per call, so the caller repeats the flush until no picture comes.
    H264D_ClosePicture(*context);
    H264D_FlushDpb(context->stDpb);
    context->bFlushed = true;
    return H264D_GetPicture(*context, *picture);
}

int32_t H264D_DecodeFrame(H264DecContext* context, const uint8_t* data, uint32_t length, uint32_t userLow,
                          uint32_t userHigh, DecOutputPicture* picture)
{
    if (context == nullptr || picture == nullptr)
        return H264D_RET_BAD_ARG;
    picture->pu8Y = picture->pu8U = picture->pu8V = nullptr;
    if (data == nullptr || length == 0)
        return H264D_RET_NO_PICTURE;

    // Leaving out the third member resets bPictureStarted to false. The test after the loop
    // depends on this: without it, a picture left current by an earlier call could be handed out
    // again.
    context->stCall = {userLow, userHigh};
    context->stNalReader.SetWholeInput({data, length});
    while (DecodeNextUnit(*context))
        context->stDpb.stRing.Take(); // it was handed out while it was current
    if (!context->stCall.bPictureStarted || !context->stCurrent)
        return H264D_RET_NO_PICTURE;

    H264CurrentPicture& current = *context->stCurrent;
    // Finishing comes before HandOut, which copies the record's fields as they stand at that
    // moment.
    H264D_FinishPicture(current, *context);
    HandOut(*current.pstView->pstFrame, *context, *picture);
    return H264D_RET_PICTURE;
}

int32_t H264D_EnhancePicture(H264DecContext* context, DecOutputPicture* picture, uint32_t /*level*/)
{
    constexpr uint32_t kLeastWidth = 97;
    constexpr uint32_t kLeastHeight = 33;

    if (context == nullptr || picture == nullptr)
        return H264D_RET_BAD_ARG;
    // The product is taken in 64 bits, because 65536 by 65536 would wrap to 0 in 32 bits and pass
    // the capacity test below.
    const uint64_t samples = uint64_t{picture->u32Width} * picture->u32Height;
    if (picture->pu8Y == nullptr || picture->pu8U == nullptr || picture->pu8V == nullptr ||
        std::min(picture->u32Width, picture->u32StrideY) < kLeastWidth || picture->u32Height < kLeastHeight ||
        samples > context->stSpareFrame.LumaBytes())
        return H264D_RET_BAD_ARG;

    // Only the luma pointer moves to the spare frame; chroma stays where it was. The result lasts
    // until the next enhancement or field output writes to that frame.
    uint8_t* const enhanced = context->stSpareFrame.Planes(0).pu8Y;
    H264D_EnhanceLuma({picture->pu8Y, static_cast<size_t>(samples)}, enhanced);
    picture->pu8Y = enhanced;
    return H264D_RET_PICTURE;
}

} // namespace zt
