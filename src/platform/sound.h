#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/event.h"

namespace zt
{

/// Interleaved signed 16-bit samples.
struct PcmFormat
{
    uint32_t u32SampleRate = 8000;
    uint32_t u32Channels = 1;

    /// One sample of every channel.
    size_t FrameBytes() const { return u32Channels * sizeof(int16_t); }
    bool operator==(const PcmFormat&) const = default;
};

// Neither kind of stream blocks or calls back, and each is used by one thread at a time. Its owner resets the activity
// event, serves the stream, and sleeps on the event for at most SleepLimit(). Destroying a stream stops it at once.

/// An open playback stream.
class IPcmOutput
{
public:
    static constexpr size_t kMaxBlocks = 5;

    virtual ~IPcmOutput() = default;

    /// Queues a copy of one or more whole frames, while fewer than kMaxBlocks are pending. False if the device failed.
    virtual bool Write(std::span<const uint8_t> block) = 0;

    /// How many of the written blocks have not been played to their end; nothing if the device failed.
    virtual std::optional<size_t> PendingBlocks() = 0;

    virtual std::chrono::milliseconds SleepLimit() = 0;
};

/// An open capture stream, already recording.
class IPcmInput
{
public:
    /// The device holds this many blocks before it loses sound.
    static constexpr size_t kBlocks = 10;

    enum class Status
    {
        Filled,
        NotYet,
        Failed
    };

    virtual ~IPcmInput() = default;

    /// Takes the oldest recorded block. The span has the size that the stream was opened with.
    virtual Status Read(std::span<uint8_t> block) = 0;

    virtual std::chrono::milliseconds SleepLimit() = 0;
};

enum class MixerLine
{
    Microphone,
    Speakers
};

/// The system's volume controls, from 0 to kMaxVolume. Any thread may call; nothing stays open between calls.
class IMixer
{
public:
    static constexpr uint32_t kMaxVolume = 0xFFFF;
    static constexpr uint32_t kReadFailed = 0xFFFFFFFF;

    virtual ~IMixer() = default;

    /// 0 when there is no such control; kReadFailed when there is one that cannot be read.
    virtual uint32_t GetVolume(MixerLine line) = 0;
    virtual void SetVolume(MixerLine line, uint32_t volume) = 0;
};

/// The default sound devices. Any thread may call; opening can take a while, and gives null when there is no device
/// or it refuses the format. The activity event must outlive the stream.
class ISoundSystem
{
public:
    virtual ~ISoundSystem() = default;

    /// Does now what would make the first opening of the process slow. It opens nothing, and is quick ever after.
    virtual void LoadDrivers() {}

    virtual std::unique_ptr<IPcmOutput> OpenOutput(const PcmFormat& format, CEvent& activity) = 0;
    virtual std::unique_ptr<IPcmInput> OpenInput(const PcmFormat& format, size_t blockBytes, CEvent& activity) = 0;
    virtual IMixer& Mixer() = 0;
};

/// Wave output, wave input and the mixer on Windows; ALSA on Linux.
ISoundSystem& SystemSound();
IMixer& SystemMixer();

} // namespace zt
