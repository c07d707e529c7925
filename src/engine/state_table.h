#pragma once

#include <cstdint>

#include "ztplayer/types.h"

namespace zt
{

/// The rows of the state table that an operation consults.
enum PlayOp : uint32_t
{
    OP_SET_DRAW_WND = 2,
    OP_PLAY = 3,
    OP_PAUSE = 4,
    OP_STOP = 5,
    OP_INPUT_VIDEO = 6,
    OP_START_TALK = 9,
    OP_STOP_TALK = 10,
    OP_INPUT_AUDIO = 11,
    OP_OPEN_FILE = 12,
    OP_CLOSE_FILE = 13,
    OP_SET_PLAY_POS = 15,
    OP_GET_PLAY_POS = 16,
    OP_FAST = 17,
    OP_SLOW = 18,
    OP_ONE_BY_ONE = 19,
    OP_START_RECORD = 20,
    OP_STOP_RECORD = 21,
    OP_SNAP_BMP = 22,
    OP_SNAP_JPEG = 23,
    OP_SET_VIDEO_ATTR = 27,
    OP_SET_STREAM_AUDIO_ATTR = 28,
    OP_SET_TALK_AUDIO_ATTR = 31,
    OP_GET_FILE_ATTR = 33,
    OP_SET_PLAYBACK_ATTR = 34,
    OP_GET_PLAYBACK_ATTR = 35
};

/// 0 when the state admits the operation; next, if given, then receives the state that it leads to.
/// ERR_NOT_ALLOWED for a refusal, ERR_INVALID_PARAM for a state or an operation outside the table.
uint32_t CheckStateOp(uint32_t state, uint32_t operation, PlayState* next = nullptr);

} // namespace zt
