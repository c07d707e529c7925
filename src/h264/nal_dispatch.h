#pragma once

#include "h264/dec_context.h"

namespace zt
{

enum H264NalResult : uint32_t
{
    kNalResultEndOfStream = 1,
    kNalResultNewPicture = 2, ///< also a private message
    kNalResultFurtherSlice = 3,
    kNalResultSps = 7,
    kNalResultPps = 8,
    kNalResultIgnored = 9,
};

/// Decodes one NAL unit, which lies in the context's NAL buffer. Returns an H264NalResult or an H264Error.
uint32_t H264D_DecodeNal(H264DecContext& context, const H264NalUnit& unit);

} // namespace zt
