/*
 * Reads a slice header in bit order, with the picture and sequence sets that the slice names
 * deciding which fields are present and how wide they are. ReadPictureIdentity finds both sets and
 * stores pointers to them in the header, and the steps after it read through these, so it has to
 * succeed first. The pointers lead into the caller's tables, where a later parse may replace or
 * withdraw the entry. The first refusal ends the parse, while an overrun is tested only after the
 * last field.
 */
#include "h264/syntax/slice_header_parser.h"

#include <cstdlib>

namespace zt
{
namespace
{

constexpr uint32_t kSliceTypeCount = 5; // each has a second number, for pictures with slices of one type only
constexpr uint32_t kMaxCabacInitIdc = 2;
constexpr int32_t kMaxSliceQp = 51;
constexpr int32_t kMaxFilterOffsetDiv2 = 6;

H264Error ReadSliceType(H264BitReader& bits, H264SliceHeader& header)
{
    const uint32_t sliceType = H264D_ReadUe(bits);
    if (sliceType >= 2 * kSliceTypeCount)
        return H264D_ERR_SLICE_TYPE;
    // Types 5 to 9 fold onto 0 to 4, so 7 and 2 both give 2.
    header.eSliceType = static_cast<H264SliceType>(sliceType % kSliceTypeCount);
    return header.eSliceType == kSliceB ? H264D_ERR_B_SLICE : H264D_OK;
}

void ReadOrderCounts(H264BitReader& bits, H264SliceHeader& header)
{
    const H264SpsRecord& sps = *header.pstSps;
    // A field has no separate bottom count, so eStructure must be set before this runs. Where a
    // count is not coded, as with type 2, the value cleared by ReadPictureIdentity stays.
    const bool withBottom = header.pstPps->bBottomFieldPocPresent && !header.IsField();
    H264SliceIds& ids = header.stIds;
    if (sps.u32PocType == 0)
    {
        ids.u32PocLsb = H264D_ReadBits(sps.u32Log2MaxPocLsb, bits);
        ids.s32DeltaPocBottom = withBottom ? H264D_ReadSe(bits) : 0;
    }
    else if (sps.u32PocType == 1 && !sps.bDeltaPocAlwaysZero)
    {
        ids.as32DeltaPoc[0] = H264D_ReadSe(bits);
        ids.as32DeltaPoc[1] = withBottom ? H264D_ReadSe(bits) : 0;
    }
}

/// From pic_parameter_set_id to redundant_pic_cnt.
H264Error ReadPictureIdentity(const H264NalHeader& nal, const H264ParameterSets& sets, H264BitReader& bits,
                              H264SliceHeader& header)
{
    const uint32_t ppsId = H264D_ReadUe(bits);
    const H264PpsRecord* pps = sets.FindPps(ppsId);
    if (pps == nullptr)
        return H264D_ERR_PPS_MISSING;
    header.pstSps = sets.FindSps(pps->u32SpsId); // none when a refused set has withdrawn it
    // Null also for a withdrawn picture set, whose sequence id of 32 lies just past the table.
    if (header.pstSps == nullptr)
        return H264D_ERR_SPS_MISSING;
    header.pstPps = pps;
    const H264SpsRecord& sps = *header.pstSps;

    H264SliceIds& ids = header.stIds;
    const bool idr = nal.eType == kNalIdrSlice;
    // The ids still hold the previous slice header here, so its frame_num has to be saved before
    // they are cleared. It belongs to the previous slice, not the previous picture: a second slice
    // of frame 6 gets 6.
    header.u32PrevFrameNum = idr ? 0 : ids.u32FrameNum;
    ids = {};
    ids.u32PpsId = ppsId;
    ids.bReference = nal.u32RefIdc != 0;
    ids.bIdr = idr;
    ids.u32FrameNum = H264D_ReadBits(sps.u32Log2MaxFrameNum, bits);
    if (idr && ids.u32FrameNum != 0)
        return H264D_ERR_IDR_FRAME_NUM;
    if (sps.bMbAdaptiveFrameField)
        return H264D_ERR_MBAFF;

    if (!sps.bFrameMbsOnly && H264D_ReadFlag(bits))
        ids.eStructure = H264D_ReadFlag(bits) ? kStructureBottomField : kStructureTopField;
    if (idr)
    {
        // The serial changes with each accepted sequence set, so IDR slices with equal idr_pic_id
        // still differ here if their set was sent anew between them.
        ids.u32IdrPicId = H264D_ReadUe(bits);
        ids.u32IdrSpsSerial = sps.u32Serial;
    }
    ReadOrderCounts(bits, header);

    // A count of 0 marks the primary picture. The element may be read only if the picture set
    // announces it, which the short circuit ensures.
    const bool redundant = header.pstPps->bRedundantPicCntPresent && H264D_ReadUe(bits) != 0;
    return redundant ? H264D_ERR_REDUNDANT_PIC : H264D_OK;
}

// Of a list of operations that has not ended after kMaxSliceOperations, one more is read and dropped.

void ReadListModifications(H264BitReader& bits, H264SliceHeader& header)
{
    // The limit on stored commands also ends the loop when damaged data yields no end code.
    while (true)
    {
        H264ListModification command{H264D_ReadUe(bits), 0};
        if (command.u32Idc < H264ListModification::kEnd)
            command.u32Value = H264D_ReadUe(bits);
        if (command.u32Idc == H264ListModification::kEnd || header.u32ModificationCount == kMaxSliceOperations)
            return;
        header.astModifications[header.u32ModificationCount++] = command;
    }
}

H264MarkingOperation ReadMarkingOperation(H264BitReader& bits)
{
    using enum H264MarkingOperation::Operation;

    H264MarkingOperation operation{};
    const uint32_t code = operation.u32Operation = H264D_ReadUe(bits);
    // The tests follow the order of the operands in the stream: kAssignLongTerm takes two, first
    // the difference and then the frame index. A code that matches no test has no operand read.
    if (code == kUnmarkShortTerm || code == kAssignLongTerm)
        operation.u32DifferenceOfPicNumsMinus1 = H264D_ReadUe(bits);
    if (code == kUnmarkLongTerm)
        operation.u32LongTermPicNum = H264D_ReadUe(bits);
    if (code == kAssignLongTerm || code == kMarkCurrentLongTerm)
        operation.u32LongTermFrameIdx = H264D_ReadUe(bits);
    if (code == kLimitLongTerm)
        operation.u32MaxLongTermFrameIdxPlus1 = H264D_ReadUe(bits);
    return operation;
}

H264RefPicMarking ReadRefPicMarking(const H264SliceIds& ids, H264BitReader& bits)
{
    H264RefPicMarking marking{};
    // The syntax is present only in reference pictures. An IDR picture has two flags in place of
    // the operation list, so its operation count stays 0.
    if (!ids.bReference)
        return marking;
    if (ids.bIdr)
    {
        marking.bNoOutputOfPriorPics = H264D_ReadFlag(bits);
        marking.bLongTermReference = H264D_ReadFlag(bits);
        return marking;
    }
    marking.bAdaptive = H264D_ReadFlag(bits);
    while (marking.bAdaptive)
    {
        const H264MarkingOperation operation = ReadMarkingOperation(bits);
        if (operation.u32Operation == H264MarkingOperation::kEnd || marking.u32OperationCount == kMaxSliceOperations)
            break;
        marking.astOperations[marking.u32OperationCount++] = operation;
    }
    return marking;
}

H264Error ReadRefListSyntax(H264BitReader& bits, H264SliceHeader& header)
{
    header.u32RefCountL0 = header.pstPps->u32DefaultRefCountL0;
    // The header is reused from slice to slice. Without this reset before the early return, a
    // slice of another type would keep the modifications of the P slice before it.
    header.u32ModificationCount = 0;
    if (header.eSliceType != kSliceP)
        return H264D_OK;

    if (H264D_ReadFlag(bits))
    {
        const uint32_t countMinus1 = H264D_ReadUe(bits);
        // Tested before 1 is added, so that the sum cannot wrap.
        if (countMinus1 >= kMaxRefCount)
            return H264D_ERR_SLICE_REF_IDX_L0;
        header.u32RefCountL0 = countMinus1 + 1;
    }
    if (H264D_ReadFlag(bits))
        ReadListModifications(bits, header);
    return H264D_OK;
}

H264Error ReadEntropyStart(H264BitReader& bits, H264SliceHeader& header)
{
    // Coded only for P slices with CABAC; elsewhere the 0 passes the range test.
    header.u32CabacInitIdc = header.pstPps->bCabac && header.eSliceType == kSliceP ? H264D_ReadUe(bits) : 0;
    if (header.u32CabacInitIdc > kMaxCabacInitIdc)
        return H264D_ERR_CABAC_INIT_IDC;

    // The initial value is 0 to 51, but the difference may be near the limit of 32 bits, so the
    // sum is formed in 64.
    const int64_t qp = int64_t{header.pstPps->s32PicInitQp} + H264D_ReadSe(bits);
    if (qp < 0 || qp > kMaxSliceQp)
        return H264D_ERR_SLICE_QP;
    header.s32SliceQp = static_cast<int32_t>(qp);
    return H264D_OK;
}

H264Error ReadDeblockingControl(H264BitReader& bits, H264SliceHeader& header)
{
    const bool present = header.pstPps->bDeblockingControlPresent;
    const uint32_t mode = present ? H264D_ReadUe(bits) : kDeblockAllEdges;
    if (mode > kDeblockInsideSlice)
        return H264D_ERR_DEBLOCK_MODE;
    header.eDeblockMode = static_cast<H264DeblockMode>(mode);

    // Mode kDeblockOff has no offsets in the stream, and reading them would take bits of the slice
    // data.
    const bool withOffsets = present && mode != kDeblockOff;
    header.s32AlphaOffsetDiv2 = withOffsets ? H264D_ReadSe(bits) : 0;
    header.s32BetaOffsetDiv2 = withOffsets ? H264D_ReadSe(bits) : 0;
    // An se(v) code cannot give -2^31, so abs is defined for whatever was read.
    if (std::abs(header.s32AlphaOffsetDiv2) > kMaxFilterOffsetDiv2 ||
        std::abs(header.s32BetaOffsetDiv2) > kMaxFilterOffsetDiv2)
        return H264D_ERR_DEBLOCK_OFFSET;
    return H264D_OK;
}

} // namespace

H264Error H264D_ParseSliceHeader(const H264NalHeader& nal, const H264ParameterSets& sets, H264BitReader& bits,
                                 H264SliceHeader& header)
{
    header.u32FirstMb = H264D_ReadUe(bits);
    if (const H264Error error = ReadSliceType(bits, header))
        return error;
    if (const H264Error error = ReadPictureIdentity(nal, sets, bits, header))
        return error;
    if (const H264Error error = ReadRefListSyntax(bits, header))
        return error;
    // A weight table would stand before the marking, but picture sets with weighted prediction are
    // refused when parsed, so there is none to skip.
    header.stMarking = ReadRefPicMarking(header.stIds, bits);
    if (const H264Error error = ReadEntropyStart(bits, header))
        return error;
    if (const H264Error error = ReadDeblockingControl(bits, header))
        return error;
    // Sets with slice groups are refused too, so no slice group field follows and the slice data
    // begins here. After an overrun the values read cannot be relied on, even if each was in
    // range.
    return H264D_BitsOverrun(bits) ? H264D_ERR_TRUNCATED : H264D_OK;
}

} // namespace zt
