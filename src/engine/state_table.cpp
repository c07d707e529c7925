#include "engine/state_table.h"

#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr uint32_t kOperationCount = 37;
constexpr uint32_t kStateCount = 8;
constexpr int8_t NO = -2;

// The next state by operation and PlayState: idle, stream, ready, playing, stopped, step, and two never entered.
// clang-format off
constexpr int8_t kNextState[kOperationCount][kStateCount] = {
    {NO, NO, NO, NO, NO, NO, NO, NO}, // 0: not in use
    { 5, NO, NO, NO,  5, NO, NO, NO}, // 1: not in use
    { 0,  1,  2,  3,  4,  5,  6,  7}, // OP_SET_DRAW_WND
    { 1, NO,  3, NO,  3,  3,  3,  3}, // OP_PLAY
    {NO, NO, NO,  2, NO, NO, NO, NO}, // OP_PAUSE
    {NO,  0,  4,  4, NO,  4,  4,  4}, // OP_STOP
    {NO,  1, NO, NO, NO, NO, NO, NO}, // OP_INPUT_VIDEO
    { 0,  1,  2,  3,  4,  5,  6,  7}, // 7: not in use
    { 0,  1,  2,  3,  4, NO, NO, NO}, // 8: not in use
    {NO,  1, NO, NO, NO, NO, NO, NO}, // OP_START_TALK
    {NO,  1, NO, NO, NO, NO, NO, NO}, // OP_STOP_TALK
    {NO,  1, NO, NO, NO, NO, NO, NO}, // OP_INPUT_AUDIO
    { 2, NO, NO, NO, NO, NO, NO, NO}, // OP_OPEN_FILE
    {NO, NO,  0, NO,  0, NO, NO, NO}, // OP_CLOSE_FILE
    {NO, NO, NO, NO, NO, NO, NO, NO}, // 14: not in use
    {NO, NO,  2,  3,  2, NO, NO, NO}, // OP_SET_PLAY_POS
    {NO, NO,  2,  3, NO,  5,  6,  7}, // OP_GET_PLAY_POS
    {NO, NO,  2,  3, NO,  5,  6,  7}, // OP_FAST
    {NO, NO,  2,  3, NO,  5,  6,  7}, // OP_SLOW
    {NO, NO,  5,  5, NO,  5, NO, NO}, // OP_ONE_BY_ONE
    {NO,  1, NO, NO, NO, NO, NO, NO}, // OP_START_RECORD
    {NO,  1, NO, NO, NO, NO, NO, NO}, // OP_STOP_RECORD
    {NO,  1, NO,  3, NO, NO, NO, NO}, // OP_SNAP_BMP
    {NO,  1, NO,  3, NO, NO, NO, NO}, // OP_SNAP_JPEG
    { 0,  1,  2,  3,  4,  5,  6,  7}, // 24: not in use
    { 0,  1,  2,  3,  4,  5,  6,  7}, // 25: not in use
    { 0,  1,  2,  3,  4,  5,  6,  7}, // 26: not in use
    { 0, NO, NO, NO, NO, NO, NO, NO}, // OP_SET_VIDEO_ATTR
    { 0, NO, NO, NO, NO, NO, NO, NO}, // OP_SET_STREAM_AUDIO_ATTR
    { 0,  1,  2,  3,  4,  5,  6,  7}, // 29: not in use
    { 0,  1,  2,  3,  4,  5,  6,  7}, // 30: not in use
    { 0,  1, NO, NO, NO, NO, NO, NO}, // OP_SET_TALK_AUDIO_ATTR
    { 0,  1,  2,  3,  4,  5,  6,  7}, // 32: not in use
    {NO, NO,  2,  3,  4,  5,  6,  7}, // OP_GET_FILE_ATTR
    { 0, NO, NO, NO,  4, NO, NO, NO}, // OP_SET_PLAYBACK_ATTR
    { 0,  1,  2,  3,  4,  5,  6,  7}, // OP_GET_PLAYBACK_ATTR
    { 0,  1,  2,  3,  4,  5,  6,  7}, // 36: not in use
};
// clang-format on

} // namespace

uint32_t CheckStateOp(uint32_t state, uint32_t operation, PlayState* next)
{
    if (state >= kStateCount || operation >= kOperationCount)
        return ERR_INVALID_PARAM;
    const int8_t entry = kNextState[operation][state];
    if (entry == NO)
        return ERR_NOT_ALLOWED;
    if (next)
        *next = static_cast<PlayState>(entry);
    return 0;
}

} // namespace zt
