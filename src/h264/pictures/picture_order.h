// Picture order counts (ITU-T H.264 clause 8.2.1).
#pragma once

#include <cstdint>

#include "h264/parameter_sets.h"
#include "h264/slice_header.h"

namespace zt
{

/// What one picture leaves for the next. The arithmetic is unsigned because any stream may make it wrap.
struct H264PocState
{
    uint32_t u32PrevPocMsb;
    uint32_t u32PrevPocLsb;
    uint32_t u32PrevFrameNum;
    uint32_t u32PrevFrameNumOffset;
};

/// TopFieldOrderCnt and BottomFieldOrderCnt. Of a field only its own count has a meaning.
struct H264FieldPocs
{
    int32_t s32Top;
    int32_t s32Bottom;
};

H264FieldPocs H264D_DecodePoc(const H264SpsRecord& sps, const H264SliceIds& slice, H264PocState& state);

/// The state after memory_management_control_operation 5, given the picture's rebased top count or 0 without one.
constexpr H264PocState H264D_PocStateAfterMmco5(int32_t topPoc)
{
    return {0, static_cast<uint32_t>(topPoc), 0, 0};
}

} // namespace zt
