// The player's operations on the live stream: pushes, talk and recording.

#include "engine/player.h"

namespace zt
{

uint32_t CPlayer::StartLivePlay(uint32_t streamMode)
{
    const MediaRecords records = m_attributes.Records();
    m_live.SetVideoInfo(records.video);
    m_live.SetAudioFormat(records.audio);
    if (const uint32_t result = m_live.Start(streamMode))
        return result;
    return SetState(PLAY_STATE_STREAM);
}

// Talk and recording refuse to stop when they do not run. The pushes end before the recording does, so a frame that
// was accepted is in the file.
uint32_t CPlayer::ResetLivePlay()
{
    m_talk.Stop();
    m_live.Reset();
    m_record.Close();
    return SetState(PLAY_STATE_IDLE);
}

uint32_t CPlayer::ChangeStream(uint32_t streamMode)
{
    return m_gate.Run(JOINS_NOTHING, [&] {
        if (m_state != PLAY_STATE_STREAM)
            return ERR_UNSPECIFIED;
        m_live.SetStreamMode(streamMode);
        return 0u;
    });
}

uint32_t CPlayer::InputVideoData(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh)
{
    if (const uint32_t refusal = CheckStateOp(m_state, OP_INPUT_VIDEO))
        return refusal;
    const uint32_t result = m_live.PushVideo(data, length, timeLow, timeHigh);
    m_callbacks.DeliverEvents();
    return result;
}

uint32_t CPlayer::InputAudioData(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh)
{
    const uint32_t refusal = CheckStateOp(m_state, OP_INPUT_AUDIO);
    return refusal != 0 ? refusal : m_live.PushAudio(data, length, timeLow, timeHigh);
}

uint32_t CPlayer::StartTalk(TalkCallBack function, void* user)
{
    if (!function)
        return ERR_NULL_POINTER;
    return Admit(OP_START_TALK, JOINS_TALK, [&] {
        m_callbacks.SetTalkCallBack(function, user);
        const AudioFormat format = m_attributes.TalkAudio();
        if (const uint32_t result = m_talk.SetAudioFormat(&format))
            return result;
        if (const uint32_t result = m_talk.Start(this))
            return result;
        m_volume.OnTalkStarted();
        return 0u;
    });
}

uint32_t CPlayer::StopTalk()
{
    return Admit(OP_STOP_TALK, JOINS_TALK, [this] { return m_talk.Stop(); });
}

uint32_t CPlayer::StartRecord(const char* path, uint32_t format, uint32_t streams, const VideoInfo* video,
                              const AudioFormat* audio)
{
    return Admit(OP_START_RECORD, JOINS_NOTHING, [&] {
        const uint32_t refusal = m_record.SetFormats(video, audio);
        return refusal != 0 ? refusal : m_record.Start(path, format, streams);
    });
}

uint32_t CPlayer::StopRecord()
{
    return Admit(OP_STOP_RECORD, JOINS_NOTHING, [this] { return m_record.Stop(); });
}

} // namespace zt
