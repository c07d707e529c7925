// The exported player functions: each checks its own arguments and forwards to one operation of CPlayer.

#include "ztplayer/player.h"

#include <memory>

#include "engine/contained.h"
#include "engine/player.h"

using zt::Contained;
using zt::CPlayer;

namespace
{

/// The handle is checked first, then `argumentFault`: 0, or the code of what is wrong with the other arguments.
template <typename Operation>
uint32_t Forward(PlayerHandle handle, uint32_t argumentFault, Operation operation) noexcept
{
    // The caller computes `argumentFault` before this test runs, so the check expressions must not
    // rely on the handle being valid. When both the handle and another argument are wrong, the
    // handle's ERR_NULL_POINTER is what comes back.
    if (!handle)
        return ERR_NULL_POINTER;
    if (argumentFault != 0)
        return argumentFault;
    // A handle is the CPlayer pointer that ZT_PLAYER_Initialize() gave out, and null is the only
    // bad value detected here. The operations capture their function's parameters by reference, so
    // they must finish before Forward() returns. As Forward() is noexcept, an exception that got
    // past Contained() would end the process.
    return Contained([&] { return operation(*static_cast<CPlayer*>(handle)); });
}

// For functions with nothing to check besides the handle, or that leave the judging of values such
// as a stream mode to CPlayer.
template <typename Operation>
uint32_t Forward(PlayerHandle handle, Operation operation) noexcept
{
    return Forward(handle, 0, operation);
}

// Turns two verdicts into one code for Forward(), with a missing pointer outranking a bad range.
// Both arguments are evaluated before the call, so a range expression that reads through a pointer
// must guard itself against null.
uint32_t Check(bool pointersGiven, bool inRange = true)
{
    if (!pointersGiven)
        return ERR_NULL_POINTER;
    return inRange ? 0 : ERR_INVALID_PARAM;
}

// For functions without pointer arguments: the result is 0 or ERR_INVALID_PARAM, never
// ERR_NULL_POINTER.
uint32_t CheckRange(bool inRange)
{
    return Check(true, inRange);
}

} // namespace

uint32_t ZT_CALL ZT_PLAYER_Initialize(PlayerHandle* handle)
{
    // There is no player yet, so Forward() cannot be used; what is checked here is the place that
    // receives the handle.
    if (!handle)
        return ERR_NULL_POINTER;
    *handle = nullptr;
    // The caller's handle was cleared first, so after any failure it is null, and the functions
    // that go through Forward() refuse it.
    return Contained([&] {
        // The unique_ptr owns the player until Startup() has succeeded, so a failed start or an
        // exception destroys it.
        auto player = std::make_unique<CPlayer>();
        const uint32_t result = player->Startup();
        // Ownership passes to the caller only here; from then on ZT_PLAYER_Uninitialize() has to
        // delete the player.
        if (result == 0)
            *handle = player.release();
        return result;
    });
}

uint32_t ZT_CALL ZT_PLAYER_Uninitialize(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) {
        const uint32_t result = player.Shutdown();
        // The player is deleted only after a successful Shutdown(). With any other result the
        // object lives on and the handle stays usable, so the call can be repeated. After success
        // the caller's own copy of the handle still holds the old address and must not be used
        // again.
        if (result == 0)
            delete &player;
        return result;
    });
}

uint32_t ZT_CALL ZT_PLAYER_GetVersion(char** text)
{
    // Needs no player, hence no handle. Both levels must be set on entry: `*text` itself has to be
    // non-null already.
    return text && *text ? CPlayer::GetVersion(*text) : ERR_NULL_POINTER;
}

uint32_t ZT_CALL ZT_PLAYER_SetDrawWnd(PlayerHandle handle, WindowHandle window)
{
    return Forward(handle, [&](CPlayer& player) { return player.SetDrawWnd(window); });
}

uint32_t ZT_CALL ZT_PLAYER_Play(PlayerHandle handle, uint32_t streamMode)
{
    return Forward(handle, [&](CPlayer& player) { return player.Play(streamMode); });
}

uint32_t ZT_CALL ZT_PLAYER_Stop(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) { return player.Stop(); });
}

uint32_t ZT_CALL ZT_PLAYER_GetState(PlayerHandle handle, uint32_t type, uint32_t* value)
{
    return Forward(handle, Check(value), [&](CPlayer& player) { return player.GetState(type, value); });
}

uint32_t ZT_CALL ZT_PLAYER_SetStateCallBack(PlayerHandle handle, StateCallBack callback, void* user)
{
    return Forward(handle, [&](CPlayer& player) { return player.SetStateCallBack(callback, user); });
}

uint32_t ZT_CALL ZT_PLAYER_SetDecCallBack(PlayerHandle handle, DecCallBack callback, void* user)
{
    return Forward(handle, [&](CPlayer& player) { return player.SetDecCallBack(callback, user); });
}

uint32_t ZT_CALL ZT_PLAYER_SetPostDrawCallBack(PlayerHandle handle, PostDrawCallBack callback, void* user)
{
    return Forward(handle, [&](CPlayer& player) { return player.SetPostDrawCallBack(callback, user); });
}

uint32_t ZT_CALL ZT_PLAYER_SetMediaAttr(PlayerHandle handle, uint32_t type, const void* record)
{
    // The record carries no size, so `type` alone tells which struct it is: VideoInfo, DisplayAttr
    // or AudioFormat. A record that does not match the type cannot be noticed here.
    return Forward(handle, Check(record), [&](CPlayer& player) { return player.SetMediaAttr(type, record); });
}

uint32_t ZT_CALL ZT_PLAYER_GetMediaAttr(PlayerHandle handle, uint32_t type, void* record)
{
    return Forward(handle, Check(record), [&](CPlayer& player) { return player.GetMediaAttr(type, record); });
}

uint32_t ZT_CALL ZT_PLAYER_GetMediaCaps(PlayerHandle handle, VideoCaps* video, AudioCaps* streamAudio,
                                        AudioCaps* talkAudio)
{
    // The handle must be non-null although the player is not used. The three record pointers are
    // passed on unchecked.
    return Forward(handle, [&](CPlayer&) { return CPlayer::GetMediaCaps(video, streamAudio, talkAudio); });
}

uint32_t ZT_CALL ZT_PLAYER_InputVideoData(PlayerHandle handle, const void* data, int32_t length, uint32_t timeLow,
                                          uint32_t timeHigh)
{
    // The length is signed, so zero and negative values are refused with ERR_INVALID_PARAM; the
    // upper limit itself is allowed.
    return Forward(handle, Check(data, length >= 1 && length <= ZT_MAX_VIDEO_PACKET), [&](CPlayer& player) {
        return player.InputVideoData(static_cast<const uint8_t*>(data), length, timeLow, timeHigh);
    });
}

uint32_t ZT_CALL ZT_PLAYER_InputAudioData(PlayerHandle handle, const void* data, int32_t length, uint32_t timeLow,
                                          uint32_t timeHigh)
{
    return Forward(handle, Check(data, length >= 1 && length <= ZT_MAX_AUDIO_PACKET), [&](CPlayer& player) {
        return player.InputAudioData(static_cast<const uint8_t*>(data), length, timeLow, timeHigh);
    });
}

uint32_t ZT_CALL ZT_PLAYER_ChangeStream(PlayerHandle handle, uint32_t streamMode)
{
    return Forward(handle, [&](CPlayer& player) { return player.ChangeStream(streamMode); });
}

uint32_t ZT_CALL ZT_PLAYER_StartTalk(PlayerHandle handle, TalkCallBack callback, void* user)
{
    return Forward(handle, [&](CPlayer& player) { return player.StartTalk(callback, user); });
}

uint32_t ZT_CALL ZT_PLAYER_StopTalk(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) { return player.StopTalk(); });
}

uint32_t ZT_CALL ZT_PLAYER_OpenFile(PlayerHandle handle, const char* path)
{
    return Forward(handle, Check(path), [&](CPlayer& player) { return player.OpenFile(path); });
}

uint32_t ZT_CALL ZT_PLAYER_CloseFile(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) { return player.CloseFile(); });
}

uint32_t ZT_CALL ZT_PLAYER_GetFileAttr(PlayerHandle handle, FileAttr* attr)
{
    return Forward(handle, Check(attr), [&](CPlayer& player) { return player.GetFileAttr(attr); });
}

uint32_t ZT_CALL ZT_PLAYER_SetPlayBackAttr(PlayerHandle handle, uint32_t totalLow, uint32_t totalHigh,
                                           uint32_t useTotal, uint32_t /*reserved*/)
{
    // The braces follow the field order of PlayBackAttr: low word, high word, flag. A file that
    // will reach 5 GiB is announced as low 0x40000000, high 1, flag 1.
    return Forward(handle, [&](CPlayer& player) { return player.SetPlayBackAttr({totalLow, totalHigh, useTotal}); });
}

uint32_t ZT_CALL ZT_PLAYER_GetPlayBackAttr(PlayerHandle handle, PlayBackAttr* attr)
{
    return Forward(handle, Check(attr), [&](CPlayer& player) { return player.GetPlayBackAttr(attr); });
}

uint32_t ZT_CALL ZT_PLAYER_Pause(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) { return player.Pause(); });
}

uint32_t ZT_CALL ZT_PLAYER_OneByOne(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) { return player.OneByOne(); });
}

uint32_t ZT_CALL ZT_PLAYER_Fast(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) { return player.Fast(); });
}

uint32_t ZT_CALL ZT_PLAYER_Slow(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) { return player.Slow(); });
}

uint32_t ZT_CALL ZT_PLAYER_SetPlayPos(PlayerHandle handle, int32_t percent)
{
    // Both ends are allowed: 0 and 100 pass, -1 and 101 give ERR_INVALID_PARAM.
    return Forward(handle, CheckRange(percent >= 0 && percent <= 100),
                   [&](CPlayer& player) { return player.SetPlayPos(percent); });
}

uint32_t ZT_CALL ZT_PLAYER_GetPlayPos(PlayerHandle handle, uint32_t* percent)
{
    return Forward(handle, Check(percent), [&](CPlayer& player) { return player.GetPlayPos(percent); });
}

uint32_t ZT_CALL ZT_PLAYER_SetPlayeDirection(PlayerHandle handle, uint32_t direction)
{
    // The value is unsigned, so one comparison leaves just 0 and 1. The operation is static and
    // receives no player.
    return Forward(handle, CheckRange(direction <= 1), [&](CPlayer&) { return CPlayer::SetPlayeDirection(direction); });
}

uint32_t ZT_CALL ZT_PLAYER_StartRecord(PlayerHandle handle, const char* path, uint32_t format, uint32_t streams,
                                       VideoInfo video, AudioFormat audio)
{
    // `video` and `audio` came by value, so these addresses point to copies that vanish when this
    // function returns; StartRecord() must copy whatever it keeps. `streams` is limited to 0 to 2
    // here, while `format` is passed on unchecked.
    return Forward(handle, Check(path, streams <= RECORD_STREAMS_AUDIO),
                   [&](CPlayer& player) { return player.StartRecord(path, format, streams, &video, &audio); });
}

uint32_t ZT_CALL ZT_PLAYER_StopRecord(PlayerHandle handle)
{
    return Forward(handle, [](CPlayer& player) { return player.StopRecord(); });
}

uint32_t ZT_CALL ZT_PLAYER_SnapBMP(PlayerHandle handle, void* buffer, int32_t* size)
{
    // `*size` holds the buffer's capacity on entry. The second `size &&` keeps a null pointer from
    // being read: with a null `size` both conditions are false and Check() answers
    // ERR_NULL_POINTER.
    return Forward(handle, Check(buffer && size, size && *size >= ZT_MIN_BMP_CAPACITY),
                   [&](CPlayer& player) { return player.SnapBMP(static_cast<uint8_t*>(buffer), size); });
}

uint32_t ZT_CALL ZT_PLAYER_SnapJPEG(PlayerHandle handle, void* buffer, int32_t* size, int32_t quality)
{
    // Too small a capacity and a quality outside 1 to 100 give the same ERR_INVALID_PARAM, so the
    // caller cannot tell them apart by the code.
    return Forward(handle,
                   Check(buffer && size, size && *size >= ZT_MIN_JPEG_CAPACITY && quality >= 1 && quality <= 100),
                   [&](CPlayer& player) { return player.SnapJPEG(static_cast<uint8_t*>(buffer), size, quality); });
}

uint32_t ZT_CALL ZT_PLAYER_SetMute(PlayerHandle handle, uint32_t target, uint32_t mute)
{
    return Forward(handle, [&](CPlayer& player) { return player.SetMute(target, mute); });
}

uint32_t ZT_CALL ZT_PLAYER_GetMute(PlayerHandle handle, uint32_t target, uint32_t* mute)
{
    return Forward(handle, Check(mute), [&](CPlayer& player) { return player.GetMute(target, mute); });
}

uint32_t ZT_CALL ZT_PLAYER_SetVolume(PlayerHandle handle, uint32_t target, int32_t left, int32_t right)
{
    // The conversion wraps negative volumes: -1 reaches CPlayer as 0xFFFFFFFF. No range is checked
    // here.
    return Forward(handle, [&](CPlayer& player) { return player.SetVolume(target, uint32_t(left), uint32_t(right)); });
}

uint32_t ZT_CALL ZT_PLAYER_GetVolume(PlayerHandle handle, uint32_t target, uint32_t* left, uint32_t* right)
{
    // Unlike in ZT_PLAYER_GetMute(), the output pointers are not checked here, so a null one
    // reaches CPlayer::GetVolume().
    return Forward(handle, [&](CPlayer& player) { return player.GetVolume(target, left, right); });
}

uint32_t ZT_CALL ZT_PLAYER_EnhanceImage(PlayerHandle handle, uint32_t enable, uint32_t level)
{
    return Forward(handle, [&](CPlayer& player) { return player.EnhanceImage(enable, level); });
}

uint32_t ZT_CALL ZT_PLAYER_GetEnhanceState(PlayerHandle handle, uint32_t* enable, uint32_t* level)
{
    // Both outputs are required; a caller interested in one value must still supply the other.
    return Forward(handle, Check(enable && level),
                   [&](CPlayer& player) { return player.GetEnhanceState(enable, level); });
}

uint32_t ZT_CALL ZT_PLAYER_SetWatermarkKey(PlayerHandle handle, uint32_t enable, const char* key)
{
    // A null key is replaced by an empty string, so SetWatermarkKey() never receives a null
    // pointer.
    return Forward(handle, [&](CPlayer& player) { return player.SetWatermarkKey(enable, key ? key : ""); });
}

uint32_t ZT_CALL ZT_PLAYER_EnableWatermarkOSD(PlayerHandle handle, uint32_t enable)
{
    return Forward(handle, [&](CPlayer& player) { return player.EnableWatermarkOSD(enable); });
}

uint32_t ZT_CALL ZT_PLAYER_EnableWatermarkLOG(PlayerHandle handle, uint32_t enable, const char* path)
{
    // The path goes through as it is, so unlike the watermark key it may arrive as null.
    return Forward(handle, [&](CPlayer& player) { return player.EnableWatermarkLOG(enable, path); });
}
