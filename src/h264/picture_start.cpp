/*
 * Opens and closes pictures around the slices that fill them. Starting one first closes its
 * predecessor, then bridges a gap in frame_num, finds a slot (that of a waiting first field, or a
 * free one), describes the frame and derives its order counts. Closing one completes its samples
 * and checks, then stores it in the decoded picture buffer, which decides on references and
 * display. The steps share the context's slice header, order count state and current picture, so
 * the header must have been parsed before a picture is started.
 */
#include "h264/picture_start.h"

#include <algorithm>

namespace zt
{
namespace
{

// Takes the first free slot and prepares it for the active sequence set. Null means that every
// slot is still waiting for output, held by the buffer or waiting for a second field.
H264PictureRecord* TakeFreeSlot(H264DecContext& context)
{
    for (H264PictureRecord& frame : context.stPool.Frames())
    {
        if (H264D_IsSlotFree(frame, context.stDpb))
        {
            context.stPool.Prepare(frame, *context.stHeader.pstSps);
            return &frame;
        }
    }
    return nullptr;
}

/// Places the frame or field that `ids` identify in a slot and derives its order counts.
H264CurrentPicture BeginPicture(const H264SliceIds& ids, H264PictureRecord& frame, H264DecContext& context)
{
    const H264SpsRecord& sps = *context.stHeader.pstSps;
    const uint32_t fields = FieldsOf(ids.eStructure);
    // The mask grows by field: a top field gives 1, and the bottom field that joins it makes 3, a
    // complete frame.
    frame.u32UsedMask |= fields;
    frame.eStructure = fields == kBothFields ? kStructureFrame : kStructureFieldPair;

    const H264FieldPocs pocs = H264D_DecodePoc(sps, ids, context.stPoc);
    // Only the counts of the fields being started are written, so a second field keeps the first
    // one's count. H264D_CombineFields needs both the mask and these counts, hence its place after
    // them.
    if ((fields & kTopFieldBit) != 0)
        frame.pstTop->s32Poc = pocs.s32Top;
    if ((fields & kBottomFieldBit) != 0)
        frame.pstBottom->s32Poc = pocs.s32Bottom;
    H264D_CombineFields(frame);

    return {.pstView = &ViewOf(frame, fields),
            .stIds = ids,
            .eMark = ids.bReference ? H264RefMark::ShortTerm : H264RefMark::Unused,
            .u32FrameNum = ids.u32FrameNum,
            .u32MaxFrameNum = sps.MaxFrameNum(),
            .u32NumRefFrames = sps.u32NumRefFrames,
            .u32DpbSize = sps.u32DpbSize};
}

void Store(H264CurrentPicture& picture, H264DecContext& context)
{
    H264D_StorePicture(picture, context.stDpb);
    // The marking inside H264D_StorePicture sets bHasMmco5, so it can be read only after that
    // call. BridgeFrameNumGap uses the copy for the next picture.
    context.bLastHasMmco5 = picture.bHasMmco5;
    if (picture.bHasMmco5)
    {
        const bool hasTopField = (picture.Fields() & kTopFieldBit) != 0;
        context.stPoc = H264D_PocStateAfterMmco5(hasTopField ? picture.pstView->pstTop->s32Poc : 0);
    }
}

/// Clause 8.2.5.2: each missing frame_num gets a reference frame that is never shown.
bool InsertNonExistingFrames(H264DecContext& context)
{
    // Twice a full buffer of them leaves no trace of earlier ones, so a long gap need not take long.
    constexpr uint32_t kMostThatMatter = 2 * kMaxRefFrames;

    const uint32_t frameNum = context.stHeader.stIds.u32FrameNum;
    const uint32_t maxFrameNum = context.stHeader.pstSps->MaxFrameNum();
    // The unsigned difference may wrap, which is harmless because MaxFrameNum is a power of two.
    // With 16 as the maximum, 14 before and 2 now, (2 - 14 - 1) mod 16 gives 3, and the loop
    // inserts 15, 0 and 1.
    const uint32_t missing = (frameNum - context.stPoc.u32PrevFrameNum - 1) % maxFrameNum;
    for (uint32_t distance = std::min(missing, kMostThatMatter); distance > 0; --distance)
    {
        H264PictureRecord* frame = TakeFreeSlot(context);
        if (frame == nullptr)
            return false;
        const H264SliceIds ids{.u32FrameNum = (frameNum - distance) % maxFrameNum,
                               .bReference = true,
                               .u32PocLsb = context.stPoc.u32PrevPocLsb};
        // Unlike H264D_StartPicture, this does not set eOutState to Decoded, and
        // CDisplayRing::Queue passes over any frame in another state.
        H264CurrentPicture picture = BeginPicture(ids, *frame, context);
        Store(picture, context);
    }
    return true;
}

bool BridgeFrameNumGap(H264DecContext& context)
{
    const H264SliceHeader& header = context.stHeader;
    // After a picture with mmco5, numbering goes on as if that picture had frame_num 0.
    const uint32_t previous = context.bLastHasMmco5 ? 0 : header.u32PrevFrameNum;
    const uint32_t expected = (previous + 1) % header.pstSps->MaxFrameNum();
    const uint32_t frameNum = header.stIds.u32FrameNum;
    // An equal number is no gap: it occurs with a second field or after a non-reference picture.
    // With a maximum of 16, 15 is followed by 0.
    if (frameNum == previous || frameNum == expected)
        return true;
    if (header.pstSps->bGapsInFrameNumAllowed)
        return InsertNonExistingFrames(context);
    // Pictures have been lost: predict from what there is. Behind them may lie a wrap of frame_num, which cannot be
    // told from a picture that comes again, but an I picture needs no picture before it.
    return frameNum > expected || header.eSliceType == kSliceI;
}

/// What the caller will be told of the frame. Of two fields the second has the last word.
void DescribeFrame(const H264DecContext& context, H264PictureRecord& frame)
{
    const H264SliceHeader& header = context.stHeader;
    const H264SpsRecord& sps = *header.pstSps;
    const H264PrivateState& messages = context.stPrivate;

    frame.u32Width = sps.Width();
    frame.u32Height = sps.FrameHeight();
    frame.stCrop = sps.stCrop;
    // Accumulates, so an IDR first field keeps the frame marked when its second field is not IDR.
    frame.bIdr |= header.stIds.bIdr;
    // 0 means no signal; otherwise an even frame_num gives 1 and an odd one 2.
    frame.u32FieldSignal = messages.bSeparateFields ? header.stIds.u32FrameNum % 2 + 1 : 0;
    if (sps.bFrameMbsOnly)
        frame.eFieldOutput = H264FieldOutputMode::None;
    else
        frame.eFieldOutput = header.IsField() ? H264FieldOutputMode::Fields : H264FieldOutputMode::Frame;

    // The pointer is set before there is a result: the watermark check runs only in
    // H264D_FinishPicture.
    if (context.pstWatermark)
        frame.pstData = &context.pstWatermark->astResults[frame.u32Slot].stTop;
    else
        frame.pstData = messages.stData.u32Kind == kPictureDataPrivate ? &messages.stData : nullptr;
}

} // namespace

void H264D_StartPicture(H264DecContext& context)
{
    // Closing comes first because it stores a first field where H264D_FindFirstField looks for it,
    // may free a slot, and updates the state that the gap test reads. It also clears stCurrent, so
    // each early return below leaves no current picture.
    H264D_ClosePicture(context);
    if (!BridgeFrameNumGap(context))
        return;

    const H264SliceHeader& header = context.stHeader;
    H264PictureRecord* frame = H264D_FindFirstField(header.stIds, context.stDpb);
    if (frame == nullptr)
    {
        frame = TakeFreeSlot(context);
        if (frame == nullptr)
            return;
        // Decoded makes the frame eligible for display and keeps its slot from being taken. A
        // second field skips this block and keeps the user values of the first.
        frame->eOutState = H264OutState::Decoded;
        frame->u32UserLow = context.stCall.u32UserLow;
        frame->u32UserHigh = context.stCall.u32UserHigh;
    }
    DescribeFrame(context, *frame);

    H264CurrentPicture& picture = context.stCurrent.emplace(BeginPicture(header.stIds, *frame, context));
    picture.stMarking = header.stMarking;
    picture.u32MbCount = header.PicSizeInMbs();
    context.stCall.bPictureStarted = true;
}

void H264D_FinishPicture(H264CurrentPicture& picture, H264DecContext& context)
{
    H264PictureRecord& frame = *picture.pstView->pstFrame;
    if (context.pstWorkers)
    {
        frame.stStats += context.pstWorkers->WaitWorkers();
    }
    else
    {
        // Completeness is judged only on this path, since slice workers leave u32MbsDecoded at 0.
        H264D_DeblockHeldPicture(context.pstSliceContext->stRecon);
        if (picture.u32MbsDecoded != picture.u32MbCount)
            frame.bIncomplete = true;
    }

    // The flag keeps the check to one run per picture, as a picture finished early is finished
    // again by H264D_ClosePicture.
    if (context.pstWatermark && !picture.bWmDone)
        H264D_WmCheckPicture(picture, *context.pstWatermark);
    picture.bWmDone = true;
}

void H264D_ClosePicture(H264DecContext& context)
{
    if (!context.stCurrent)
        return;
    H264CurrentPicture& picture = *context.stCurrent;
    // Finishing precedes storing because storing may queue the frame for the caller.
    H264D_FinishPicture(picture, context);
    Store(picture, context);
    context.stCurrent.reset();
}

} // namespace zt
