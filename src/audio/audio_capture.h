#pragma once

#include <cstdint>
#include <memory>

#include "base/sinks.h"
#include "platform/sound.h"
#include "ztplayer/types.h"

namespace zt
{

/// Every captured block is this long, whatever the format: 40 ms of 8 kHz mono.
constexpr uint32_t kCaptureBlockBytes = 640;

/// A source of captured PCM, with the volume controls of its mixer. Any thread may call any member.
/// A sink may change the bytes of the block that it is given.
class ICaptureDevice
{
public:
    virtual ~ICaptureDevice() = default;

    /// Hands every recorded block to the sink, on a thread of the device. ERR_OPERATE_FAILED without a microphone.
    virtual uint32_t Start(IFrameSink* sink) = 0;

    /// Closes the microphone. It does not wait, so a block that is already on its way may still arrive.
    virtual uint32_t Stop() = 0;

    /// Returns when the sink has finished with the block on its way, if any; at once when called from the sink.
    virtual void AwaitDelivery() = 0;

    /// A line has one volume: right is ignored, and is read as a copy of left. A missing mixer is not reported.
    virtual uint32_t SetMicVolume(uint32_t left, uint32_t right) = 0;
    virtual uint32_t GetMicVolume(uint32_t* left, uint32_t* right) = 0;
    virtual uint32_t SetSpeakerVolume(uint32_t left, uint32_t right) = 0;
    virtual uint32_t GetSpeakerVolume(uint32_t* left, uint32_t* right) = 0;

    /// Takes the sample rate and the channel count, for the next Start.
    virtual uint32_t SetFormat(const AudioFormat* format) = 0;
};

/// The front through which talk owns and drives its ICaptureDevice.
class CAudioCapture
{
public:
    explicit CAudioCapture(ISoundSystem& sound);

    uint32_t SetFormat(const AudioFormat* format) { return m_device->SetFormat(format); }
    uint32_t Start(IFrameSink* sink) { return m_device->Start(sink); }
    uint32_t Stop() { return m_device->Stop(); }
    void AwaitDelivery() { m_device->AwaitDelivery(); }

    uint32_t SetMicVolume(uint32_t left, uint32_t right) { return m_device->SetMicVolume(left, right); }
    uint32_t GetMicVolume(uint32_t* left, uint32_t* right) { return m_device->GetMicVolume(left, right); }
    uint32_t SetSpeakerVolume(uint32_t left, uint32_t right) { return m_device->SetSpeakerVolume(left, right); }
    uint32_t GetSpeakerVolume(uint32_t* left, uint32_t* right) { return m_device->GetSpeakerVolume(left, right); }

private:
    std::unique_ptr<ICaptureDevice> m_device;
};

} // namespace zt
