#pragma once

#include "h264/picture_record.h"
#include "h264/slice_header.h"

namespace zt
{

/// The frame or field being decoded.
///
/// It is marked and stored only once the next picture's first slice header has been read, perhaps under another
/// sequence parameter set, so it carries all that this takes.
struct H264CurrentPicture
{
    H264PictureRecord* pstView;
    H264SliceIds stIds;
    H264RefMark eMark;    ///< what it will be stored as
    uint32_t u32FrameNum; ///< as it will be stored
    uint32_t u32LongTermFrameIdx;
    H264RefPicMarking stMarking;
    bool bHasMmco5; ///< set by the marking

    uint32_t u32MaxFrameNum;
    uint32_t u32NumRefFrames;
    uint32_t u32DpbSize;

    uint32_t u32MbCount;
    uint32_t u32MbsDecoded; ///< stays 0 with slice workers
    bool bWmDone;

    uint32_t Fields() const { return FieldsOf(pstView->eStructure); }
    bool IsField() const { return Fields() != kBothFields; }
    bool IsReference() const { return eMark != H264RefMark::Unused; }
};

} // namespace zt
