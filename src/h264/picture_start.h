// The beginning and the end of a picture.
#pragma once

#include "h264/dec_context.h"

namespace zt
{

/// Closes the current picture, bridges a gap in frame_num, and starts the picture of the slice header just read.
/// When frame_num has jumped back, or no slot is free, it leaves no current picture.
void H264D_StartPicture(H264DecContext& context);

/// Waits for the current picture's slices and makes it fit to be handed out. It stays current.
void H264D_FinishPicture(H264CurrentPicture& picture, H264DecContext& context);

/// Finishes the current picture, if there is one, and gives it to the decoded picture buffer.
void H264D_ClosePicture(H264DecContext& context);

} // namespace zt
