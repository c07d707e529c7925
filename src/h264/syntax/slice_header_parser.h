#pragma once

#include "h264/slice_header.h"
#include "h264/syntax/nal_header.h"
#include "h264/syntax/parameter_set_parser.h"

namespace zt
{

/// Reads a slice header and refuses what the decoder does not support. On success the reader stands at slice_data().
///
/// `header` comes in as the previous call left it, for its frame_num. After a refusal it is good for nothing else.
H264Error H264D_ParseSliceHeader(const H264NalHeader& nal, const H264ParameterSets& sets, H264BitReader& bits,
                                 H264SliceHeader& header);

} // namespace zt
