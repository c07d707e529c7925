// The recorders hide 16 bytes in every picture, two bits in the quantiser of each of its first 64 macroblocks. They are
// combined here with a keyed digest of the previous picture's coefficients, so that a change to either picture shows.
// Judging the result is left to the user.
#pragma once

#include <array>

#include "base/mem_util.h"
#include "h264/mb_info.h"
#include "h264/pictures/current_picture.h"
#include "h264/pictures/frame_pool.h"
#include "h264/post/wm_digest.h"

namespace zt
{

/// Takes the place of the previous picture's digest for an IDR picture.
inline constexpr H264WmBytes g_au8WmIdrMask = {'Z', 'T', 'P', 'l', 'a', 'y', 'e', 'r',
                                               '-', 'I', 'D', 'R', '-', 'W', 'M', '1'};

/// The results of one frame-pool slot. Each has a zero byte after it, so that it can be read as a string.
struct H264WmResults
{
    DecPictureData stTop;
    DecPictureData stBottom;
    std::array<uint8_t, kWatermarkBytes + 1> au8Top;
    std::array<uint8_t, kWatermarkBytes + 1> au8Bottom;
};

struct H264WmState
{
    /// @param userKey  kWatermarkKeyBytes bytes
    H264WmState(uint32_t mbCount, const uint8_t* userKey);

    H264WmState(const H264WmState&) = delete;
    H264WmState& operator=(const H264WmState&) = delete;

    std::array<uint8_t, kWatermarkKeyBytes> au8UserKey{};
    CAlignedBuffer<H264MbInfo> astMbInfo; ///< filled by the slice data layer
    bool bIdrSeen = false;
    H264WmBytes au8Digest{}; ///< of the last picture checked
    std::array<H264WmResults, CFramePool::kMaxSlots> astResults{};
};

/// Writes the results of a picture whose slices have all been decoded. Does nothing before the first IDR picture.
void H264D_WmCheckPicture(const H264CurrentPicture& picture, H264WmState& state);

} // namespace zt
