/*
 * Changes the marks of stored pictures, and the mark and numbering of the current one, as its
 * marking syntax asks. The operations run in stream order and find their targets through
 * H264D_FindReference, so each sees the marks that earlier ones left. The current picture's own
 * mark is held in H264CurrentPicture, not in the stores. H264D_EnforceRefLimit bounds the number
 * of reference frames by unmarking whole stores.
 */
#include "h264/pictures/ref_marking.h"

#include <algorithm>

namespace zt
{
namespace
{

using enum H264RefMark;
using Stores = std::span<H264FrameStore>;

uint32_t CountStores(H264RefMark mark, Stores stores)
{
    return static_cast<uint32_t>(
        std::ranges::count_if(stores, [mark](const H264FrameStore& store) { return store.HasField(mark); }));
}

/// numShortTerm + numLongTerm of clause 8.2.5.3.
uint32_t CountReferenceFrames(Stores stores)
{
    // A store with one short-term and one long-term field counts in both terms.
    return CountStores(ShortTerm, stores) + CountStores(LongTerm, stores);
}

H264StoredPicture FindPicNumX(const H264MarkingOperation& operation, const H264CurrentPicture& picture, Stores stores)
{
    // With CurrPicNum 9 and a coded value of 2, the target is 9 - 3 = 6. A result below zero
    // wraps, and H264D_FindReference reads it as signed.
    const uint32_t picNumX = H264D_CurrPicNum(picture) - (operation.u32DifferenceOfPicNumsMinus1 + 1);
    return H264D_FindReference(ShortTerm, picNumX, picture, stores);
}

void Unmark(const H264StoredPicture& reference)
{
    // An operation may name a single field, in which case the other field keeps its mark.
    if (reference)
        reference.pstStore->Mark(reference.u32Fields, Unused);
}

/// Clause 8.2.5.4.1.
void H264D_MmcoUnmarkShortTerm(const H264MarkingOperation& operation, const H264CurrentPicture& picture, Stores stores)
{
    Unmark(FindPicNumX(operation, picture, stores));
}

/// Clause 8.2.5.4.2.
void H264D_MmcoUnmarkLongTerm(const H264MarkingOperation& operation, const H264CurrentPicture& picture, Stores stores)
{
    Unmark(H264D_FindReference(LongTerm, operation.u32LongTermPicNum, picture, stores));
}

/// Takes a long-term index from whoever has it, except from the other field of the frame that is to get it.
void H264D_MmcoFreeLongTermIdx(uint32_t index, const H264PictureRecord* receiver, Stores stores)
{
    for (const H264FrameStore& store : stores)
    {
        // The mark is tested along with the index because u32LongTermFrameIdx has a meaning only
        // while a field is long-term. The receiver is left out because both fields of a frame
        // share one index.
        if (store.HasField(LongTerm) && store.u32LongTermFrameIdx == index && store.pstFrame != receiver)
            store.Unmark();
    }
}

/// Clause 8.2.5.4.3.
void H264D_MmcoAssignLongTerm(const H264MarkingOperation& operation, const H264CurrentPicture& picture, Stores stores)
{
    const H264StoredPicture reference = FindPicNumX(operation, picture, stores);
    if (!reference)
        return;
    // The index is freed before it is given away, so that no two frames hold it at once.
    H264D_MmcoFreeLongTermIdx(operation.u32LongTermFrameIdx, reference.pstStore->pstFrame, stores);
    reference.pstStore->Mark(reference.u32Fields, LongTerm);
    reference.pstStore->u32LongTermFrameIdx = operation.u32LongTermFrameIdx;
}

/// Clause 8.2.5.4.4.
void LimitLongTermIndices(const H264MarkingOperation& operation, Stores stores)
{
    for (const H264FrameStore& store : stores)
    {
        // A coded value of 2 keeps indices 0 and 1, and 0 keeps none.
        if (store.HasField(LongTerm) && store.u32LongTermFrameIdx >= operation.u32MaxLongTermFrameIdxPlus1)
            store.Unmark();
    }
}

/// Clause 8.2.5.4.6.
void MarkCurrentLongTerm(const H264MarkingOperation& operation, H264CurrentPicture& picture, Stores stores)
{
    // The receiver is the slot's frame view, so a second field does not unmark the first field
    // that already holds this index.
    H264D_MmcoFreeLongTermIdx(operation.u32LongTermFrameIdx, picture.pstView->pstFrame, stores);
    picture.eMark = LongTerm;
    picture.u32LongTermFrameIdx = operation.u32LongTermFrameIdx;
}

/// After operation 5 the picture counts as having frame_num 0 and order count 0 (clauses 7.4.3 and 8.2.1).
void RestartNumbering(H264CurrentPicture& picture)
{
    picture.u32FrameNum = 0;
    // The base is copied before the loop because, for a single field, the view it comes from is
    // the very one that the loop changes. With a base of 10, field counts of 10 and 11 become 0
    // and 1.
    const auto base = static_cast<uint32_t>(picture.pstView->s32Poc);
    for (const uint32_t field : {kTopFieldBit, kBottomFieldBit})
    {
        if ((picture.Fields() & field) != 0)
        {
            int32_t& poc = ViewOf(*picture.pstView, field).s32Poc;
            poc = static_cast<int32_t>(static_cast<uint32_t>(poc) - base);
        }
    }
}

} // namespace

void H264D_IdrMarking(H264CurrentPicture& picture)
{
    if (picture.stMarking.bLongTermReference)
    {
        // The long-term choice gives the picture index 0; without it the mark stays as it was.
        picture.eMark = LongTerm;
        picture.u32LongTermFrameIdx = 0;
    }
}

void H264D_AdaptiveMarking(H264CurrentPicture& picture, Stores stores)
{
    const H264RefPicMarking& marking = picture.stMarking;
    for (const H264MarkingOperation& operation : std::span(marking.astOperations).first(marking.u32OperationCount))
    {
        switch (operation.u32Operation)
        {
        case H264MarkingOperation::kUnmarkShortTerm:
            H264D_MmcoUnmarkShortTerm(operation, picture, stores);
            break;
        case H264MarkingOperation::kUnmarkLongTerm:
            H264D_MmcoUnmarkLongTerm(operation, picture, stores);
            break;
        case H264MarkingOperation::kAssignLongTerm:
            H264D_MmcoAssignLongTerm(operation, picture, stores);
            break;
        case H264MarkingOperation::kLimitLongTerm:
            LimitLongTermIndices(operation, stores);
            break;
        case H264MarkingOperation::kUnmarkAll:
            // Only a note is taken here, since the caller empties the buffer.
            picture.bHasMmco5 = true;
            break;
        case H264MarkingOperation::kMarkCurrentLongTerm:
            MarkCurrentLongTerm(operation, picture, stores);
            break;
        default:
            break;
        }
    }
    // Renumbering waits until the loop ends because operations compute their picture numbers from
    // the picture's frame_num.
    if (picture.bHasMmco5)
        RestartNumbering(picture);
}

void H264D_EnforceRefLimit(const H264CurrentPicture& picture, Stores stores)
{
    const uint32_t limit = picture.u32NumRefFrames;
    if (!picture.IsReference() || (picture.stMarking.bAdaptive && CountReferenceFrames(stores) <= limit))
        return;

    // Long-term frames give way only if they alone reach the limit. The count is taken anew for
    // each store because every Unmark changes it.
    for (const H264FrameStore& store : stores)
    {
        if (store.HasField(LongTerm) && CountStores(LongTerm, stores) >= limit)
            store.Unmark();
    }
    // The stores are ordered oldest first, so the oldest short-term frames go first. With a limit
    // of 4, one long-term and three short-term frames lose the oldest short-term one, and the loop
    // then finds 3 and stops unmarking.
    for (const H264FrameStore& store : stores)
    {
        if (store.IsReference() && !store.HasField(LongTerm) && CountReferenceFrames(stores) >= limit)
            store.Unmark();
    }
}

} // namespace zt
