// The decoded picture buffer: keeps the reference pictures and decides when a frame is queued for display.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "h264/pictures/display_ring.h"
#include "h264/pictures/frame_store.h"

namespace zt
{

struct H264Dpb
{
    /// Frames leave by the bumping of clause C.4.5.3; otherwise as soon as they are stored.
    bool bPocOrder = false;

    std::array<H264FrameStore, kMaxRefFrames> astStores{}; ///< oldest first
    uint32_t u32UsedSize = 0;

    /// The last picture, if it is a field that waits for its partner. It may have a place in astStores too.
    std::optional<H264FrameStore> stFirstField;

    CDisplayRing stRing;

    std::span<H264FrameStore> Stores() { return {astStores.data(), u32UsedSize}; }
};

/// Marks the reference pictures as the finished picture asks, then stores or outputs it.
void H264D_StorePicture(H264CurrentPicture& picture, H264Dpb& dpb);

/// Outputs all that has not been output, in picture order count order, and leaves the buffer empty.
void H264D_FlushDpb(H264Dpb& dpb);

/// The frame view of the slot in which that slice's field completes a pair, or null.
H264PictureRecord* H264D_FindFirstField(const H264SliceIds& slice, const H264Dpb& dpb);

/// Whether a new picture may be decoded into the slot of that frame view.
bool H264D_IsSlotFree(const H264PictureRecord& frame, H264Dpb& dpb);

/// Gives a frame view the order count of the fields that it holds.
void H264D_CombineFields(H264PictureRecord& frame);

} // namespace zt
