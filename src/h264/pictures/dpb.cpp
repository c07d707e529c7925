/*
 * Keeps the decoded frames that are still needed for reference or output, and passes frames to the
 * display ring. Storing a picture first applies its reference marking, then either completes the
 * frame of a waiting first field or makes room for a new one. With bPocOrder set, frames leave by
 * smallest order count when space runs out; otherwise they are queued in decoding order and only
 * references occupy a store. A first field is also remembered apart from the stores until its
 * partner or another picture arrives.
 */
#include "h264/pictures/dpb.h"

#include <algorithm>
#include <utility>

#include "h264/pictures/ref_marking.h"

namespace zt
{
namespace
{

// Compares addresses, not contents. The pointer returned is good only until RemoveStore shifts the
// stores.
H264FrameStore* FindStore(const H264PictureRecord& frame, H264Dpb& dpb)
{
    const std::span stores = dpb.Stores();
    const auto store = std::ranges::find(stores, &frame, &H264FrameStore::pstFrame);
    return store == stores.end() ? nullptr : &*store;
}

void RemoveStore(H264FrameStore& store, H264Dpb& dpb)
{
    // Shifting keeps the stores in the order of arrival, which makes the front one the oldest: A,
    // B, C without B becomes A, C. References to the removed store or to later ones then name a
    // different entry.
    std::shift_left(&store, dpb.astStores.data() + dpb.u32UsedSize, 1);
    --dpb.u32UsedSize;
}

/// Empties the oldest store that is needed neither for output nor for reference, if there is one.
void H264D_RemoveSpentFrame(H264Dpb& dpb)
{
    const std::span stores = dpb.Stores();
    const auto spent = std::ranges::find_if(
        stores, [](const H264FrameStore& store) { return store.IsOutput() && !store.IsReference(); });
    if (spent != stores.end())
        RemoveStore(*spent, dpb);
}

/// The store that is next in picture order count order, or null when all have been output.
H264FrameStore* H264D_GetSmallestPoc(H264Dpb& dpb)
{
    H264FrameStore* next = nullptr;
    for (H264FrameStore& store : dpb.Stores())
    {
        // The strict comparison lets the earlier stored frame go first when counts are equal.
        if (!store.IsOutput() && (next == nullptr || store.pstFrame->s32Poc < next->pstFrame->s32Poc))
            next = &store;
    }
    return next;
}

void H264D_OutputOneFrame(H264FrameStore& store, H264Dpb& dpb)
{
    // A reference keeps its store after output, so IsOutput must turn true once the frame is
    // queued, or the loop in H264D_FlushDpb would not end.
    dpb.stRing.Queue(*store.pstFrame);
    if (!store.IsReference())
        RemoveStore(store, dpb);
}

/// The waiting field has been completed or will stay alone. Its frame leaves now, unless bumping is to bring it out.
void ReleaseFirstField(H264Dpb& dpb)
{
    const std::optional<H264FrameStore> field = std::exchange(dpb.stFirstField, std::nullopt);
    // In order count mode, a frame without a store is one that Bump turned away; no later bumping
    // would find it, so it is queued here.
    if (field && (!dpb.bPocOrder || FindStore(*field->pstFrame, dpb) == nullptr))
        dpb.stRing.Queue(*field->pstFrame);
}

void DiscardDpb(H264Dpb& dpb)
{
    ReleaseFirstField(dpb);
    for (const H264FrameStore& store : dpb.Stores())
    {
        // Setting Done without queueing drops the frame from display and gives up its claim to the
        // slot. Frames already queued are still handed out.
        if (!store.IsOutput())
            store.pstFrame->eOutState = H264OutState::Done;
    }
    dpb.u32UsedSize = 0;
}

void MarkReferences(H264CurrentPicture& picture, H264Dpb& dpb)
{
    if (picture.stIds.bIdr)
    {
        H264D_IdrMarking(picture);
        if (picture.stMarking.bNoOutputOfPriorPics)
            DiscardDpb(dpb);
        else
            H264D_FlushDpb(dpb);
    }
    else if (picture.stMarking.bAdaptive)
    {
        // Pictures with neither IDR nor adaptive marking change nothing here; StoreNewFrame
        // applies the reference limit to them.
        H264D_AdaptiveMarking(picture, dpb.Stores());
        if (picture.bHasMmco5)
            H264D_FlushDpb(dpb);
    }
}

void H264D_InsertPicture(const H264CurrentPicture& picture, H264FrameStore& store)
{
    // Marks only the picture's own fields, so a second field adds to the marks of the first.
    store.Mark(picture.Fields(), picture.eMark);
    if (picture.eMark == H264RefMark::LongTerm)
        store.u32LongTermFrameIdx = picture.u32LongTermFrameIdx;
}

/// Outputs frames until the picture has room (clause C.4.5).
///
/// @retval false  the picture is no reference and is itself the next to be output, so it needs no room
bool Bump(const H264CurrentPicture& picture, H264Dpb& dpb)
{
    // With size 2 and non-references of counts 4 and 8 waiting, a non-reference of count 6 pushes
    // out 4 and takes its place, while one of count 2 returns false and is shown directly. Output
    // references free no store, so the loop may go on to further frames; when none is left to
    // output, a reference is stored even beyond u32DpbSize.
    while (dpb.u32UsedSize >= picture.u32DpbSize)
    {
        H264FrameStore* next = H264D_GetSmallestPoc(dpb);
        if (!picture.IsReference() && (next == nullptr || picture.pstView->s32Poc < next->pstFrame->s32Poc))
            return false;
        if (next == nullptr)
            break;
        H264D_OutputOneFrame(*next, dpb);
    }
    return true;
}

void AppendStore(const H264FrameStore& store, H264Dpb& dpb)
{
    // Only a stream that keeps more references than it may finds every store taken.
    if (dpb.u32UsedSize == dpb.astStores.size())
    {
        // Unmarking comes first, because H264D_OutputOneFrame removes a store only if it is no
        // reference. Without the free entry the append would write past the array.
        dpb.astStores.front().Unmark();
        H264D_OutputOneFrame(dpb.astStores.front(), dpb);
    }
    dpb.astStores[dpb.u32UsedSize++] = store;
}

/// Stores a frame or a first field.
void StoreNewFrame(const H264CurrentPicture& picture, H264Dpb& dpb)
{
    // The limit is enforced first because a frame that loses its reference mark here may be the
    // spent one that is removed below.
    H264D_EnforceRefLimit(picture, dpb.Stores());
    ReleaseFirstField(dpb);
    if (dpb.u32UsedSize >= picture.u32DpbSize)
        H264D_RemoveSpentFrame(dpb);

    H264FrameStore store{picture.pstView->pstFrame, picture.u32FrameNum, 0, picture.IsReference()};
    H264D_InsertPicture(picture, store);
    const bool kept = dpb.bPocOrder ? Bump(picture, dpb) : picture.IsReference();
    if (kept)
        AppendStore(store, dpb);

    // A field waits for its partner instead of being queued. A complete frame is queued at once
    // unless it was kept in order count mode, where bumping or a flush brings it out.
    if (picture.IsField())
        dpb.stFirstField = store;
    else if (!kept || !dpb.bPocOrder)
        dpb.stRing.Queue(*store.pstFrame);
}

void StoreSecondField(const H264CurrentPicture& picture, H264Dpb& dpb)
{
    // The first field may have got no store, as a non-reference in decoding order does; then there
    // is nothing to mark and the frame is only released.
    if (H264FrameStore* store = FindStore(*picture.pstView->pstFrame, dpb))
        H264D_InsertPicture(picture, *store);
    ReleaseFirstField(dpb);
}

} // namespace

void H264D_StorePicture(H264CurrentPicture& picture, H264Dpb& dpb)
{
    MarkReferences(picture, dpb);

    H264PictureRecord& frame = *picture.pstView->pstFrame;
    // Combined again after the marking, so that Bump compares the counts as the marking left them.
    H264D_CombineFields(frame);
    if (dpb.stFirstField && dpb.stFirstField->pstFrame == &frame)
        StoreSecondField(picture, dpb);
    else
        StoreNewFrame(picture, dpb);
}

void H264D_FlushDpb(H264Dpb& dpb)
{
    ReleaseFirstField(dpb);
    while (H264FrameStore* next = H264D_GetSmallestPoc(dpb))
        H264D_OutputOneFrame(*next, dpb);
    // Drops the references too, which H264D_OutputOneFrame leaves in their stores.
    dpb.u32UsedSize = 0;
}

H264PictureRecord* H264D_FindFirstField(const H264SliceIds& slice, const H264Dpb& dpb)
{
    if (!dpb.stFirstField)
        return nullptr;
    const H264FrameStore& first = *dpb.stFirstField;
    // A waiting top field has mask 1: a bottom field slice (2) does not overlap and fits, a frame
    // slice (3) does overlap and is refused.
    const bool oppositeParity = (first.pstFrame->u32UsedMask & FieldsOf(slice.eStructure)) == 0;
    const bool sameFrame = first.u32FrameNum == slice.u32FrameNum && first.bStoredAsReference == slice.bReference;
    return oppositeParity && sameFrame ? first.pstFrame : nullptr;
}

bool H264D_IsSlotFree(const H264PictureRecord& frame, H264Dpb& dpb)
{
    const bool waitsForField = dpb.stFirstField && dpb.stFirstField->pstFrame == &frame;
    // Done alone is not enough: a frame already shown may still be a reference, and frames
    // inserted for a gap are never queued at all.
    return frame.eOutState == H264OutState::Done && !waitsForField && FindStore(frame, dpb) == nullptr;
}

void H264D_CombineFields(H264PictureRecord& frame)
{
    // Top 8 and bottom 9 give 8. With a single field its own count is used, since the other view
    // holds none for this frame.
    frame.s32Poc = frame.u32UsedMask == kBothFields ? std::min(frame.pstTop->s32Poc, frame.pstBottom->s32Poc)
                                                    : ViewOf(frame, frame.u32UsedMask).s32Poc;
}

} // namespace zt
