/*
 * Computes the top and bottom order counts of a picture by the method that the sequence selects.
 * Each method reads what earlier pictures left in H264PocState and updates it, so pictures must
 * come in decoding order and just once each. Sums are formed in unsigned arithmetic and converted
 * to signed values at the end.
 */
#include "h264/pictures/picture_order.h"

#include <numeric>

namespace zt
{
namespace
{

constexpr uint32_t Wrapping(int32_t value)
{
    return static_cast<uint32_t>(value);
}

constexpr H264FieldPocs MakePocs(uint32_t top, uint32_t bottom)
{
    return {static_cast<int32_t>(top), static_cast<int32_t>(bottom)};
}

/// Clause 8.2.1.1.
H264FieldPocs DecodeFromLsb(const H264SpsRecord& sps, const H264SliceIds& slice, H264PocState& state)
{
    const uint32_t maxLsb = 1U << sps.u32Log2MaxPocLsb;
    const uint32_t lsb = slice.u32PocLsb;
    uint32_t msb = state.u32PrevPocMsb;
    // The lower bits are taken to have wrapped if they jump by half their range. With maxLsb 16,
    // going from 14 to 2 adds 16 to the upper part, and going from 2 to 14 takes 16 off.
    if (lsb < state.u32PrevPocLsb && state.u32PrevPocLsb - lsb >= maxLsb / 2)
        msb += maxLsb;
    else if (lsb > state.u32PrevPocLsb && lsb - state.u32PrevPocLsb > maxLsb / 2)
        msb -= maxLsb;

    state.u32PrevFrameNum = slice.u32FrameNum;
    // Only a reference picture becomes the base from which the next upper part is predicted.
    if (slice.bReference)
    {
        state.u32PrevPocMsb = msb;
        state.u32PrevPocLsb = lsb;
    }
    return MakePocs(msb + lsb, msb + lsb + Wrapping(slice.s32DeltaPocBottom));
}

/// frame_num as if it never wrapped.
uint32_t UnwrapFrameNum(const H264SpsRecord& sps, const H264SliceIds& slice, H264PocState& state)
{
    // A frame_num below the previous one means a wrap: with a maximum of 16 and an offset of 0, 0
    // after 15 gives 16.
    if (slice.u32FrameNum < state.u32PrevFrameNum)
        state.u32PrevFrameNumOffset += sps.MaxFrameNum();
    return state.u32PrevFrameNumOffset + slice.u32FrameNum;
}

uint32_t SumOfCycleOffsets(const H264SpsRecord& sps, uint32_t count)
{
    return std::accumulate(sps.as32OffsetForRefFrame.begin(), sps.as32OffsetForRefFrame.begin() + count, 0U,
                           [](uint32_t sum, int32_t offset) { return sum + Wrapping(offset); });
}

/// Clause 8.2.1.2.
H264FieldPocs DecodeFromCycle(const H264SpsRecord& sps, const H264SliceIds& slice, H264PocState& state)
{
    uint32_t absFrameNum = UnwrapFrameNum(sps, slice, state);
    state.u32PrevFrameNum = slice.u32FrameNum;
    if (!slice.bReference && absFrameNum > 0)
        --absFrameNum;

    uint32_t expected = slice.bReference ? 0 : Wrapping(sps.s32OffsetForNonRefPic);
    if (const uint32_t length = sps.u32PocCycleLength; length != 0 && absFrameNum != 0)
    {
        // Whole cycles come first, then the started one. With offsets 2 and 4, absFrameNum 3 gives
        // one cycle of 6 plus the first offset, so 8.
        expected += (absFrameNum - 1) / length * SumOfCycleOffsets(sps, length);
        expected += SumOfCycleOffsets(sps, (absFrameNum - 1) % length + 1);
    }
    const uint32_t top = expected + Wrapping(slice.as32DeltaPoc[0]);
    return MakePocs(top, top + Wrapping(sps.s32OffsetForTopToBottomField) + Wrapping(slice.as32DeltaPoc[1]));
}

/// Clause 8.2.1.3.
H264FieldPocs DecodeFromFrameNum(const H264SpsRecord& sps, const H264SliceIds& slice, H264PocState& state)
{
    // Output order follows decoding order here: an unwrapped frame number of 3 gives 6 for a
    // reference picture and 5 for a non-reference one, which puts the latter just before.
    uint32_t poc = 2 * UnwrapFrameNum(sps, slice, state);
    if (slice.bReference)
        state.u32PrevFrameNum = slice.u32FrameNum;
    else if (!slice.bIdr)
        --poc;
    return MakePocs(poc, poc);
}

} // namespace

H264FieldPocs H264D_DecodePoc(const H264SpsRecord& sps, const H264SliceIds& slice, H264PocState& state)
{
    // An IDR picture starts from zero, so this must come before any method reads the state.
    if (slice.bIdr)
        state = {};
    if (sps.u32PocType == 0)
        return DecodeFromLsb(sps, slice, state);
    return sps.u32PocType == 1 ? DecodeFromCycle(sps, slice, state) : DecodeFromFrameNum(sps, slice, state);
}

} // namespace zt
