#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/audio_capture.h"
#include "base/frame_desc.h"
#include "platform/event.h"
#include "platform/sound.h"

namespace zt
{

/// Captures from the default microphone.
///
/// The sink runs on the capture thread, which the first Start makes and the destructor joins. It sleeps between a Stop
/// and the next Start, so a sink may do both, and two blocks are never delivered at once. m_lock guards the members
/// below it, the device included, and is not held across the sink.
class CWaveInCapture final : public ICaptureDevice
{
public:
    explicit CWaveInCapture(ISoundSystem& sound) : m_sound(sound) {}
    ~CWaveInCapture() override;

    uint32_t Start(IFrameSink* sink) override;
    uint32_t Stop() override;
    void AwaitDelivery() override;

    uint32_t SetMicVolume(uint32_t left, uint32_t right) override;
    uint32_t GetMicVolume(uint32_t* left, uint32_t* right) override;
    uint32_t SetSpeakerVolume(uint32_t left, uint32_t right) override;
    uint32_t GetSpeakerVolume(uint32_t* left, uint32_t* right) override;

    uint32_t SetFormat(const AudioFormat* format) override;

private:
    uint32_t SetVolume(MixerLine line, uint32_t volume);
    uint32_t GetVolume(MixerLine line, uint32_t* left, uint32_t* right);

    void RunCapture();
    void Deliver(std::span<uint8_t> block, std::unique_lock<std::mutex>& lock);
    void Sleep(std::unique_lock<std::mutex>& lock);

    ISoundSystem& m_sound;
    CEvent m_activity;

    std::mutex m_lock;
    std::condition_variable m_delivered;
    PcmFormat m_format;
    std::unique_ptr<IPcmInput> m_device; ///< Null unless it records.
    IFrameSink* m_sink = nullptr;
    int64_t m_captureTime = 0;
    uint64_t m_deliveriesBegun = 0;
    uint64_t m_deliveriesEnded = 0;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace zt
