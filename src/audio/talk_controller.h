#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "audio/audio_capture.h"
#include "base/sinks.h"
#include "platform/sound.h"
#include "ztplayer/types.h"

namespace zt
{

/// The sending half of two-way talk: captures the microphone, codes each block and hands the frame to a listener.
///
/// Any thread may call any member, also from inside the listener; only the destructor may not be run from there. The
/// listener runs on the capture thread. m_lock guards the members below it, and is held neither across the listener
/// nor while waiting for it.
class CTalkController : private IFrameSink
{
public:
    explicit CTalkController(ISoundSystem& sound = SystemSound()) : m_capture(sound) {}

    /// Stops talk without reporting it.
    ~CTalkController() override;

    /// The sink receives EVENT_TALK_STATE for every start and stop, in their order: it is called under m_lock.
    uint32_t SetEventSink(IPlayerEventSink* sink);

    /// Copies the format that frames are coded in. ERR_NOT_ALLOWED while talk runs.
    uint32_t SetAudioFormat(const AudioFormat* format);

    /// ERR_NOT_ALLOWED while talk runs; the encoder's failure for a format that it refuses; ERR_NULL_POINTER without
    /// a listener, a format or a microphone.
    uint32_t Start(IFrameSink* listener);

    /// ERR_NOT_ALLOWED unless talk runs. Whatever the result, a call of the listener that was under way has returned,
    /// unless Stop is called from inside it; so the caller must hold no lock that the listener takes.
    uint32_t Stop();

    /// A TalkState.
    uint32_t GetState(uint32_t* state) const;

    /// With 1, frames keep their length and pace but carry nothing of what is said. ERR_INVALID_PARAM above 1.
    uint32_t SetMute(uint32_t mute);

    /// The system mixer's volumes, whether or not talk runs; see ICaptureDevice.
    uint32_t SetMicVolume(uint32_t left, uint32_t right) { return m_capture.SetMicVolume(left, right); }
    uint32_t GetMicVolume(uint32_t* left, uint32_t* right) { return m_capture.GetMicVolume(left, right); }
    uint32_t SetSpeakerVolume(uint32_t left, uint32_t right) { return m_capture.SetSpeakerVolume(left, right); }
    uint32_t GetSpeakerVolume(uint32_t* left, uint32_t* right) { return m_capture.GetSpeakerVolume(left, right); }

private:
    class CCall;

    uint32_t OnFrame(const CFrameDesc* block) override;

    uint32_t EndCall();
    void ReportLocked(TalkState state);

    CAudioCapture m_capture;
    std::atomic<bool> m_muted = false;

    mutable std::mutex m_lock;
    std::optional<AudioFormat> m_format;
    std::shared_ptr<CCall> m_call; ///< Null unless talk runs. Shared with the block being delivered.
    IPlayerEventSink* m_eventSink = nullptr;
    bool m_closing = false; ///< Keeps the listener from starting talk again while the destructor waits for it.
};

} // namespace zt
