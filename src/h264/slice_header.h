// The slice header (ITU-T H.264 clause 7.3.3).
#pragma once

#include <array>
#include <cstdint>

#include "h264/parameter_sets.h"

namespace zt
{

/// slice_type modulo 5.
enum H264SliceType : uint32_t
{
    kSliceP,
    kSliceB,
    kSliceI,
    kSliceSp,
    kSliceSi
};

enum H264Structure : uint32_t
{
    kStructureFrame,
    kStructureTopField,
    kStructureBottomField,
    kStructureFieldPair, ///< only in the frame view of a slot that was decoded as fields
};

/// disable_deblocking_filter_idc.
enum H264DeblockMode : uint32_t
{
    kDeblockAllEdges,
    kDeblockOff,
    kDeblockInsideSlice
};

constexpr uint32_t kMaxSliceOperations = 32;

/// One command of ref_pic_list_modification().
struct H264ListModification
{
    enum Idc : uint32_t
    {
        kSubtract,
        kAdd,
        kLongTerm,
        kEnd
    };

    uint32_t u32Idc;   ///< modification_of_pic_nums_idc
    uint32_t u32Value; ///< abs_diff_pic_num_minus1 or long_term_pic_num
};

/// One memory management control operation.
struct H264MarkingOperation
{
    enum Operation : uint32_t
    {
        kEnd,
        kUnmarkShortTerm,
        kUnmarkLongTerm,
        kAssignLongTerm,
        kLimitLongTerm,
        kUnmarkAll,
        kMarkCurrentLongTerm,
    };

    uint32_t u32Operation;
    uint32_t u32DifferenceOfPicNumsMinus1;
    uint32_t u32LongTermPicNum;
    uint32_t u32LongTermFrameIdx;
    uint32_t u32MaxLongTermFrameIdxPlus1;
};

/// dec_ref_pic_marking().
struct H264RefPicMarking
{
    bool bNoOutputOfPriorPics;
    bool bLongTermReference;
    bool bAdaptive;
    uint32_t u32OperationCount;
    std::array<H264MarkingOperation, kMaxSliceOperations> astOperations;
};

/// The fields that are equal in all slices of a picture (clause 7.4.1.2.4). Those that a slice lacks are 0.
struct H264SliceIds
{
    uint32_t u32PpsId;
    uint32_t u32FrameNum;
    H264Structure eStructure;
    bool bReference; ///< nal_ref_idc is not 0
    bool bIdr;
    uint32_t u32IdrPicId;
    uint32_t u32IdrSpsSerial; ///< an IDR slice after a sequence parameter set begins a picture, whatever its idr_pic_id
    uint32_t u32PocLsb;
    int32_t s32DeltaPocBottom;
    std::array<int32_t, 2> as32DeltaPoc;

    bool operator==(const H264SliceIds&) const = default;
};

struct H264SliceHeader
{
    uint32_t u32FirstMb; ///< as read: it may lie beyond the picture
    H264SliceType eSliceType;
    H264SliceIds stIds;
    uint32_t u32PrevFrameNum; ///< of the slice before; 0 in an IDR slice

    // Entries of the parameter set tables: valid until the next parameter set arrives.
    const H264PpsRecord* pstPps;
    const H264SpsRecord* pstSps;

    uint32_t u32RefCountL0;   ///< num_ref_idx_l0_active_minus1 + 1: 1 to 32
    uint32_t u32CabacInitIdc; ///< 0 to 2
    int32_t s32SliceQp;       ///< SliceQPY: 0 to 51
    H264DeblockMode eDeblockMode;
    int32_t s32AlphaOffsetDiv2; ///< -6 to 6
    int32_t s32BetaOffsetDiv2;  ///< -6 to 6

    uint32_t u32ModificationCount;
    std::array<H264ListModification, kMaxSliceOperations> astModifications;
    H264RefPicMarking stMarking;

    bool IsField() const { return stIds.eStructure != kStructureFrame; }
    uint32_t PicHeightInMbs() const { return pstSps->u32FrameHeightMbs / (IsField() ? 2 : 1); }
    uint32_t PicSizeInMbs() const { return pstSps->u32WidthMbs * PicHeightInMbs(); }
};

} // namespace zt
