// Tells a sequence parameter set that an encoder wrote from one that damage has changed.
#pragma once

#include "h264/bit_reader.h"

namespace zt
{

/// Whether the whole seq_parameter_set_rbsp() (ITU-T H.264 clause 7.3.2.1.1, with the VUI and HRD parameters of
/// Annex E) reads as the standard lays it out: a profile_idc that it defines, a sample format that the profile allows,
/// every syntax element within the range that its semantics give, and the stop bit right where the syntax ends.
///
/// @param bits  stands after the NAL unit header
bool H264D_SpsReadsCleanly(H264BitReader bits);

} // namespace zt
