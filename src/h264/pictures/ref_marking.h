// Decoded reference picture marking (ITU-T H.264 clause 8.2.5). An operation that names no picture does nothing.
#pragma once

#include <span>

#include "h264/pictures/frame_store.h"

namespace zt
{

/// Marks the IDR picture itself. The caller then empties the decoded picture buffer.
void H264D_IdrMarking(H264CurrentPicture& picture);

/// Carries out the picture's operations. If they set bHasMmco5 the caller then empties the decoded picture buffer.
void H264D_AdaptiveMarking(H264CurrentPicture& picture, std::span<H264FrameStore> stores);

/// The sliding window, before a frame or first field is stored.
///
/// It also runs for an adaptively marked picture that leaves more reference frames than its sequence allows: the oldest
/// are unmarked and decoding goes on.
void H264D_EnforceRefLimit(const H264CurrentPicture& picture, std::span<H264FrameStore> stores);

} // namespace zt
