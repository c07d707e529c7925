#include "audio/wave_in_capture.h"

#include <array>

#include "ztplayer/result.h"

namespace zt
{
namespace
{

/// What the recorders expect a block to add to the time, however long it lasts.
constexpr int64_t kTimePerBlock = 20;

} // namespace

CAudioCapture::CAudioCapture(ISoundSystem& sound) : m_device(std::make_unique<CWaveInCapture>(sound)) {}

CWaveInCapture::~CWaveInCapture()
{
    {
        const std::scoped_lock lock(m_lock);
        m_quit = true;
    }
    m_activity.Set();
    if (m_thread.joinable())
        m_thread.join();
}

uint32_t CWaveInCapture::Start(IFrameSink* sink)
{
    if (!sink)
        return ERR_NULL_POINTER;
    const std::scoped_lock lock(m_lock);
    m_sink = sink;
    if (m_device)
        return 0;

    std::unique_ptr<IPcmInput> device = m_sound.OpenInput(m_format, kCaptureBlockBytes, m_activity);
    if (!device)
        return ERR_OPERATE_FAILED;
    if (!m_thread.joinable())
        m_thread = std::thread(&CWaveInCapture::RunCapture, this);
    m_device = std::move(device);
    m_captureTime = 0;
    m_activity.Set();
    return 0;
}

uint32_t CWaveInCapture::Stop()
{
    const std::scoped_lock lock(m_lock);
    m_device.reset();
    return 0;
}

void CWaveInCapture::AwaitDelivery()
{
    std::unique_lock lock(m_lock);
    if (std::this_thread::get_id() == m_thread.get_id())
        return;
    const uint64_t begun = m_deliveriesBegun;
    m_delivered.wait(lock, [&] { return m_deliveriesEnded >= begun; });
}

uint32_t CWaveInCapture::SetMicVolume(uint32_t left, uint32_t /*right*/)
{
    return SetVolume(MixerLine::Microphone, left);
}

uint32_t CWaveInCapture::GetMicVolume(uint32_t* left, uint32_t* right)
{
    return GetVolume(MixerLine::Microphone, left, right);
}

uint32_t CWaveInCapture::SetSpeakerVolume(uint32_t left, uint32_t /*right*/)
{
    return SetVolume(MixerLine::Speakers, left);
}

uint32_t CWaveInCapture::GetSpeakerVolume(uint32_t* left, uint32_t* right)
{
    return GetVolume(MixerLine::Speakers, left, right);
}

uint32_t CWaveInCapture::SetFormat(const AudioFormat* format)
{
    if (!format)
        return ERR_NULL_POINTER;
    const std::scoped_lock lock(m_lock);
    m_format = {format->u32SampleRate, format->u32Channels};
    return 0;
}

uint32_t CWaveInCapture::SetVolume(MixerLine line, uint32_t volume)
{
    // A failed read that is written back must not turn the line up to the full.
    if (volume <= IMixer::kMaxVolume)
        m_sound.Mixer().SetVolume(line, volume);
    return 0;
}

uint32_t CWaveInCapture::GetVolume(MixerLine line, uint32_t* left, uint32_t* right)
{
    if (!left && !right)
        return ERR_NULL_POINTER;
    const uint32_t volume = m_sound.Mixer().GetVolume(line);
    if (left)
        *left = volume;
    if (right)
        *right = volume;
    return 0;
}

void CWaveInCapture::RunCapture()
{
    std::array<uint8_t, kCaptureBlockBytes> block;
    std::unique_lock lock(m_lock);
    while (!m_quit)
    {
        m_activity.Reset();
        const IPcmInput::Status status = m_device ? m_device->Read(block) : IPcmInput::Status::NotYet;
        if (status == IPcmInput::Status::Filled)
            Deliver(block, lock);
        else if (status == IPcmInput::Status::Failed)
            m_device.reset();
        else
            Sleep(lock);
    }
}

void CWaveInCapture::Deliver(std::span<uint8_t> block, std::unique_lock<std::mutex>& lock)
{
    CFrameDesc frame;
    frame.info = {.s64Time = m_captureTime, .pu8Data = block.data(), .u32Length = kCaptureBlockBytes};
    m_captureTime += kTimePerBlock;
    IFrameSink* sink = m_sink;

    ++m_deliveriesBegun;
    lock.unlock();
    try
    {
        sink->OnFrame(&frame);
    }
    catch (...)
    {
        // An exception from the caller's callback costs this block, not the process.
    }
    lock.lock();
    ++m_deliveriesEnded;
    m_delivered.notify_all();
}

void CWaveInCapture::Sleep(std::unique_lock<std::mutex>& lock)
{
    const bool recording = m_device != nullptr;
    const auto limit = recording ? m_device->SleepLimit() : std::chrono::milliseconds{};
    lock.unlock();
    if (recording)
        m_activity.WaitFor(limit);
    else
        m_activity.Wait();
    lock.lock();
}

} // namespace zt
