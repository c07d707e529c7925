/*
 * Runs a talk session: captured blocks arrive in OnFrame, are coded by the current CCall and go on
 * to its listener. SetAudioFormat must come before Start, which sets up a call and starts the
 * capture; Stop ends both. m_lock guards the call, the format and the event sink, but it is not
 * held while a block is coded and delivered.
 */
#include "audio/talk_controller.h"

#include <algorithm>

#include "audio/audio_encode_stage.h"
#include "codecs/voice_frame.h"
#include "ztplayer/result.h"

namespace zt
{

/// What lives from one Start to its Stop. Once it is set up, only the capture thread uses it.
class CTalkController::CCall
{
public:
    explicit CCall(IFrameSink* listener) : m_listener(listener) {}

    uint32_t Setup(const AudioFormat& format)
    {
        m_isAmr = format.u32AudioType == AUDIO_TYPE_AMR;
        if (const uint32_t result = m_encoder.CreateEncoder(&format))
            return result;
        // Checked before the capture starts, so Send can use the listener and the frame buffer
        // without a test.
        return m_listener && !m_frame.Buffer().empty() ? 0 : ERR_NULL_POINTER;
    }

    // Muted blocks are coded and delivered too, so the listener keeps getting frames. The block is
    // a copy of the descriptor only: silencing it for AMR overwrites the captured bytes
    // themselves.
    uint32_t Send(FrameInfo block, bool muted)
    {
        // A block becomes two AMR frames, and zeros would destroy the head of the second; so AMR codes silence.
        if (muted && m_isAmr)
            std::ranges::fill(block.Bytes(), uint8_t{0});
        if (const uint32_t result = m_encoder.Encode(block, m_frame))
            return result;

        const std::span<uint8_t> coded = m_frame.info.Bytes();
        if (muted && !m_isAmr && coded.size() > kVoiceHeadBytes)
            std::ranges::fill(coded.subspan(kVoiceHeadBytes), uint8_t{0});
        return m_listener->OnFrame(&m_frame);
    }

private:
    static constexpr uint32_t kFrameCapacity = 1024;

    IFrameSink* m_listener;
    CAudioEncodeStage m_encoder;
    CFrameDesc m_frame{kFrameCapacity};
    bool m_isAmr = false;
};

CTalkController::~CTalkController()
{
    {
        // With the sink cleared, the Stop below reports nothing, and m_closing has Start refuse a
        // new call. The scope ends before Stop because EndCall takes the lock itself.
        const std::scoped_lock lock(m_lock);
        m_eventSink = nullptr;
        m_closing = true;
    }
    Stop();
}

uint32_t CTalkController::SetEventSink(IPlayerEventSink* sink)
{
    const std::scoped_lock lock(m_lock);
    m_eventSink = sink;
    return 0;
}

uint32_t CTalkController::SetAudioFormat(const AudioFormat* format)
{
    const std::scoped_lock lock(m_lock);
    if (m_call)
        return ERR_NOT_ALLOWED;
    if (!format)
        return ERR_NULL_POINTER;
    m_format = *format;
    return m_capture.SetFormat(format);
}

uint32_t CTalkController::Start(IFrameSink* listener)
{
    const std::scoped_lock lock(m_lock);
    if (m_call || m_closing)
        return ERR_NOT_ALLOWED;
    if (!m_format)
        return ERR_NULL_POINTER;

    auto call = std::make_shared<CCall>(listener);
    if (const uint32_t result = call->Setup(*m_format))
        return result;
    // A block that arrives at once waits in OnFrame for m_lock, and so finds m_call set. If the
    // capture fails to start, the local call is dropped and the state remains stopped.
    if (m_capture.Start(this) != 0)
        return ERR_NULL_POINTER;
    m_call = std::move(call);
    ReportLocked(TALK_RUNNING);
    return 0;
}

uint32_t CTalkController::Stop()
{
    const uint32_t result = EndCall();
    // Called without m_lock, since OnFrame needs the lock to fetch the call; waiting with it held
    // could block both threads.
    m_capture.AwaitDelivery();
    return result;
}

uint32_t CTalkController::GetState(uint32_t* state) const
{
    if (!state)
        return ERR_NULL_POINTER;
    const std::scoped_lock lock(m_lock);
    *state = m_call ? TALK_RUNNING : TALK_STOPPED;
    return 0;
}

uint32_t CTalkController::SetMute(uint32_t mute)
{
    if (mute > 1)
        return ERR_INVALID_PARAM;
    m_muted = mute == 1;
    return 0;
}

uint32_t CTalkController::OnFrame(const CFrameDesc* block)
{
    std::unique_lock lock(m_lock);
    // This copy keeps the call alive if EndCall resets m_call while the block is being coded. A
    // block that comes after the reset gets ERR_NOT_ALLOWED.
    const std::shared_ptr<CCall> call = m_call;
    lock.unlock();
    return call ? call->Send(block->info, m_muted) : ERR_NOT_ALLOWED;
}

uint32_t CTalkController::EndCall()
{
    const std::scoped_lock lock(m_lock);
    if (!m_call)
        return ERR_NOT_ALLOWED;
    m_capture.Stop();
    m_call.reset();
    ReportLocked(TALK_STOPPED);
    return 0;
}

// The caller holds m_lock, so SetEventSink cannot replace the sink during OnEvent.
void CTalkController::ReportLocked(TalkState state)
{
    if (m_eventSink)
        m_eventSink->OnEvent(EVENT_TALK_STATE, state);
}

} // namespace zt
