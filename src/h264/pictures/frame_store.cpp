/*
 * Sets the reference marks of a slot's views and finds a stored reference by its picture number.
 * Mark derives the frame view's mark from those of the fields, so H264D_FindReference needs to
 * test just the one view that the number refers to.
 */
#include "h264/pictures/frame_store.h"

namespace zt
{

void H264FrameStore::Mark(uint32_t fields, H264RefMark mark) const
{
    H264PictureRecord& top = *pstFrame->pstTop;
    H264PictureRecord& bottom = *pstFrame->pstBottom;
    if ((fields & kTopFieldBit) != 0)
        top.eMark = mark;
    if ((fields & kBottomFieldBit) != 0)
        bottom.eMark = mark;
    // The frame view is a reference only if both fields agree; a short-term and a long-term field
    // leave it Unused.
    pstFrame->eMark = top.eMark == bottom.eMark ? mark : H264RefMark::Unused;
}

int32_t H264FrameStore::FrameNumWrap(const H264CurrentPicture& current) const
{
    // With a maximum of 16 and a current frame_num of 2, a stored 15 becomes -1 and so ranks as
    // older than 0.
    return static_cast<int32_t>(u32FrameNum > current.u32FrameNum ? u32FrameNum - current.u32MaxFrameNum : u32FrameNum);
}

uint32_t H264D_CurrPicNum(const H264CurrentPicture& current)
{
    return current.IsField() ? 2 * current.u32FrameNum + 1 : current.u32FrameNum;
}

H264StoredPicture H264D_FindReference(H264RefMark mark, uint32_t picNum, const H264CurrentPicture& current,
                                      std::span<H264FrameStore> stores)
{
    // A field's number is twice its frame's, plus 1 if it has the parity of the current field.
    auto frameNumber = static_cast<int32_t>(picNum);
    uint32_t fields = current.Fields();
    if (current.IsField())
    {
        // For a top field, 7 means the top field of frame 3 and 6 its bottom field. The signed
        // shift also keeps wrapped numbers right: -1 gives frame -1.
        frameNumber >>= 1;
        if (picNum % 2 == 0)
            fields ^= kBothFields;
    }

    for (H264FrameStore& store : stores)
    {
        const int32_t number = mark == H264RefMark::LongTerm ? static_cast<int32_t>(store.u32LongTermFrameIdx)
                                                             : store.FrameNumWrap(current);
        if (number == frameNumber && ViewOf(*store.pstFrame, fields).eMark == mark)
            return {&store, fields};
    }
    return {};
}

} // namespace zt
