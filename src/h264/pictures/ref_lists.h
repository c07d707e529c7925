// Reference picture list 0 of a P slice (ITU-T H.264 clause 8.2.4).
#pragma once

#include <span>

#include "h264/pictures/frame_store.h"

namespace zt
{

/// Builds the initial list. Entries beyond the available or the active ones repeat the first, so that any ref_idx names
/// a real picture.
///
/// @retval false  there is no reference picture
bool H264D_InitRefLists(const H264SliceHeader& header, const H264CurrentPicture& current,
                        std::span<const H264FrameStore> stores, H264RefList& list);

/// Carries out the slice's modification commands. One that names no picture is skipped.
void H264D_ModifyRefList(const H264SliceHeader& header, const H264CurrentPicture& current,
                         std::span<H264FrameStore> stores, H264RefList& list);

} // namespace zt
