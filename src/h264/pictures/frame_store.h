// One entry of the decoded picture buffer, and the numbers by which a picture refers to it (clause 8.2.4.1).
#pragma once

#include <span>

#include "h264/pictures/current_picture.h"

namespace zt
{

/// Holds a frame, a pair of fields or a single field. The marks and the output state are those of the slot's views.
struct H264FrameStore
{
    H264PictureRecord* pstFrame;
    uint32_t u32FrameNum;
    uint32_t u32LongTermFrameIdx;
    bool bStoredAsReference;

    bool HasField(H264RefMark mark) const
    {
        return pstFrame->pstTop->eMark == mark || pstFrame->pstBottom->eMark == mark;
    }
    bool IsReference() const { return HasField(H264RefMark::ShortTerm) || HasField(H264RefMark::LongTerm); }
    bool IsOutput() const { return pstFrame->eOutState != H264OutState::Decoded; }

    void Mark(uint32_t fields, H264RefMark mark) const;
    void Unmark() const { Mark(kBothFields, H264RefMark::Unused); }

    int32_t FrameNumWrap(const H264CurrentPicture& current) const;
};

/// A reference frame or field.
struct H264StoredPicture
{
    H264FrameStore* pstStore;
    uint32_t u32Fields;

    explicit operator bool() const { return pstStore != nullptr; }
};

/// CurrPicNum. Picture numbers are unsigned here because a stream's differences may make them wrap.
uint32_t H264D_CurrPicNum(const H264CurrentPicture& current);

/// The short-term picture with that PicNum or the long-term picture with that LongTermPicNum, if there is one.
H264StoredPicture H264D_FindReference(H264RefMark mark, uint32_t picNum, const H264CurrentPicture& current,
                                      std::span<H264FrameStore> stores);

} // namespace zt
