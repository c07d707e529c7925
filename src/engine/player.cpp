// The player's life, its reports to the caller, and the operations that live play and file play have in common.

#include "engine/player.h"

#include <cstring>

namespace zt
{

CPlayer::CPlayer(IGraphics& graphics, ISoundSystem& sound, IFileSystem& recordDisk)
    : m_record(recordDisk), m_renderer(graphics), m_audioOut(sound), m_talk(sound)
{
}

uint32_t CPlayer::Startup()
{
    m_decodeStage.SetSink(this);
    m_audioDecoder.SetOutputRing(m_audioOut.GetRing());
    m_snapshot.SetRenderer(&m_renderer);
    m_watermark.SetRenderer(&m_renderer);
    m_watermark.SetDecodeStage(&m_decodeStage);
    m_record.SetEventSink(this);
    m_talk.SetEventSink(this);
    m_audioOut.LoadDrivers();
    return m_renderer.Create();
}

uint32_t CPlayer::Shutdown()
{
    if (m_callbacks.CallbacksOfThisThread() != IN_NO_CALLBACK)
        return ERR_NOT_ALLOWED;

    // The gate closes first, so that a state callback cannot start play again.
    m_gate.Run(JOINS_BOTH, [this] {
        m_gate.Close();
        if (m_state == PLAY_STATE_STREAM)
            ResetLivePlay();
        else
            CloseFilePlay();
        return 0u;
    });
    m_file.JoinEndThread();
    return 0;
}

// Each step is refused in a state that does not need it.
void CPlayer::CloseFilePlay()
{
    m_file.Stop();
    m_file.Close();
}

uint32_t CPlayer::GetVersion(char* text)
{
    static_assert(sizeof ZT_VERSION_TEXT == ZT_VERSION_SIZE);
    std::memcpy(text, ZT_VERSION_TEXT, ZT_VERSION_SIZE);
    return 0;
}

uint32_t CPlayer::Play(uint32_t streamMode)
{
    return Admit(OP_PLAY, JOINS_NOTHING,
                 [&] { return m_state == PLAY_STATE_IDLE ? StartLivePlay(streamMode) : m_file.Play(); });
}

uint32_t CPlayer::Stop()
{
    return Admit(OP_STOP, JOINS_BOTH,
                 [this] { return m_state == PLAY_STATE_STREAM ? ResetLivePlay() : m_file.Stop(); });
}

uint32_t CPlayer::GetState(uint32_t type, uint32_t* value)
{
    switch (type)
    {
    case EVENT_PLAY_STATE:
        *value = m_state;
        return 0;
    case EVENT_RECORD_STATE:
        return m_record.GetState(value);
    case EVENT_TALK_STATE:
        return m_talk.GetState(value);
    default:
        return ERR_INVALID_PARAM;
    }
}

uint32_t CPlayer::SnapBMP(uint8_t* buffer, int32_t* size)
{
    constexpr int32_t kAnyQuality = 50;
    const uint32_t refusal = CheckStateOp(m_state, OP_SNAP_BMP);
    return refusal != 0 ? refusal : m_snapshot.Snap(SNAP_FORMAT_BMP, buffer, size, kAnyQuality);
}

uint32_t CPlayer::SnapJPEG(uint8_t* buffer, int32_t* size, int32_t quality)
{
    const uint32_t refusal = CheckStateOp(m_state, OP_SNAP_JPEG);
    return refusal != 0 ? refusal : m_snapshot.Snap(SNAP_FORMAT_JPEG, buffer, size, quality);
}

uint32_t CPlayer::SetStateCallBack(StateCallBack function, void* user)
{
    if (!function)
        return ERR_NULL_POINTER;
    m_callbacks.SetStateCallBack(function, user);
    return 0;
}

uint32_t CPlayer::SetDecCallBack(DecCallBack function, void* user)
{
    m_callbacks.SetDecCallBack(function, user);
    return 0;
}

uint32_t CPlayer::SetPostDrawCallBack(PostDrawCallBack function, void* user)
{
    return m_renderer.SetPostDrawCallBack(this, function, user);
}

uint32_t CPlayer::OnEvent(PlayerEventType type, uint32_t value)
{
    if (type == EVENT_PLAY_STATE)
        m_state = static_cast<PlayState>(value);
    m_callbacks.PostEvent(type, value);
    return 0;
}

uint32_t CPlayer::OnDecodedFrame(const DecPicture* picture, uint32_t reserved)
{
    return m_callbacks.DeliverPicture(picture, reserved);
}

uint32_t CPlayer::OnFrame(const CFrameDesc* frame)
{
    return frame ? m_callbacks.DeliverTalkFrame(frame->info) : ERR_NULL_POINTER;
}

} // namespace zt
