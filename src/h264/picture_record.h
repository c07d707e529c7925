// The records that describe the pictures in the frame pool.
#pragma once

#include <array>
#include <cstdint>

#include "h264/decoder.h"
#include "h264/parameter_sets.h"
#include "h264/slice_header.h"

namespace zt
{

/// Bits of a mask of fields.
constexpr uint32_t kTopFieldBit = 1;
constexpr uint32_t kBottomFieldBit = 2;
constexpr uint32_t kBothFields = kTopFieldBit | kBottomFieldBit;

/// The first samples of a frame, 64-byte aligned. The luma pitch is the picture's width; fields are interleaved.
struct H264Planes
{
    uint8_t* pu8Y;
    uint8_t* pu8Cb;
    uint8_t* pu8Cr;
};

enum class H264RefMark
{
    Unused,
    ShortTerm,
    LongTerm
};

enum class H264OutState
{
    Done,    ///< handed to the caller, or never to be shown
    Decoded, ///< not yet queued for display
    Queued,
};

/// What the field output stage does with a frame.
enum class H264FieldOutputMode
{
    None,
    Frame,
    Fields
};

/// One view of a frame-pool slot: its frame, its top field or its bottom field.
///
/// While slice workers run only the statistics and the output state change; a worker may read the rest.
struct H264PictureRecord
{
    // Fixed at creation; the same in the three views of a slot.
    H264PictureRecord* pstFrame;
    H264PictureRecord* pstTop;
    H264PictureRecord* pstBottom;
    uint32_t u32Slot;
    H264Planes stPlanes;

    H264Structure eStructure;
    H264RefMark eMark; ///< a frame whose fields are marked differently is no reference frame
    int32_t s32Poc;    ///< of a frame: the smallest count of the fields that it holds

    // In the frame view only.
    uint32_t u32UsedMask; ///< the fields that have been started
    H264OutState eOutState;
    H264FieldOutputMode eFieldOutput;
    bool bIdr;
    bool bIncomplete;
    uint32_t u32Width;
    uint32_t u32Height;
    H264Crop stCrop;
    uint32_t u32FieldSignal;
    uint32_t u32UserLow;
    uint32_t u32UserHigh;
    const DecPictureData* pstData;
    DecPictureStats stStats;
};

inline DecPictureStats& operator+=(DecPictureStats& sum, const DecPictureStats& part)
{
    sum.u32CodedBytes += part.u32CodedBytes;
    sum.u32Intra4x4 += part.u32Intra4x4;
    sum.u32Intra8x8 += part.u32Intra8x8;
    sum.u32Intra16x16 += part.u32Intra16x16;
    sum.u32P16x16 += part.u32P16x16;
    sum.u32P16x8 += part.u32P16x8;
    sum.u32P8x16 += part.u32P8x16;
    sum.u32P8x8 += part.u32P8x8;
    sum.u32PSkip += part.u32PSkip;
    sum.u32IPcm += part.u32IPcm;
    return sum;
}

constexpr uint32_t FieldsOf(H264Structure structure)
{
    if (structure == kStructureTopField)
        return kTopFieldBit;
    return structure == kStructureBottomField ? kBottomFieldBit : kBothFields;
}

/// The view of a slot that covers `fields`.
inline H264PictureRecord& ViewOf(const H264PictureRecord& slot, uint32_t fields)
{
    if (fields == kTopFieldBit)
        return *slot.pstTop;
    return fields == kBottomFieldBit ? *slot.pstBottom : *slot.pstFrame;
}

inline bool H264D_IsShortTermRef(const H264PictureRecord& picture)
{
    return picture.eMark == H264RefMark::ShortTerm;
}

inline bool H264D_IsLongTermRef(const H264PictureRecord& picture)
{
    return picture.eMark == H264RefMark::LongTerm;
}

/// RefPicList0: frame views for a frame, field views for a field. In a P slice no entry is null.
using H264RefList = std::array<const H264PictureRecord*, 33>;

} // namespace zt
