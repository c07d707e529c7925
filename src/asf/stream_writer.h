#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "asf/stream_params.h"

namespace zt
{

namespace asf
{
class CMuxer;
}

/// Decides when one stream of a recording starts, and turns the caller's times into sample times that count from there.
class CAsfStreamWriter
{
public:
    virtual ~CAsfStreamWriter() = default;

    /// Gives a result of the ASF layer. A frame from before the start is dropped, which is no failure.
    virtual uint32_t Write(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey) = 0;

    bool HasStarted() const { return m_started; }

    /// The caller's time at which the stream started, or its clock was last rebased.
    uint64_t FirstTime() const { return m_firstTime; }

    /// The muxer stays the caller's.
    void AttachWriter(asf::CMuxer* muxer) { m_muxer = muxer; }

protected:
    void Start(uint64_t firstTime);
    uint32_t Send(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey);

private:
    uint64_t ToSampleTime(uint64_t timeMs);

    asf::CMuxer* m_muxer = nullptr;
    bool m_started = false;

    // In milliseconds. The caller's time m_firstTime is the sample time m_timeBase.
    uint64_t m_timeBase = 0;
    uint64_t m_firstTime = 0;
    uint64_t m_lastTime = 0;
};

/// Starts with the first key frame.
class CAsfVideoStreamWriter final : public CAsfStreamWriter
{
public:
    uint32_t Write(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey) override;
};

/// Starts when its partner has, and on the same clock; without a partner, at once.
class CAsfAudioStreamWriter : public CAsfStreamWriter
{
public:
    uint32_t Write(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey) override;

    void SetPartner(const CAsfStreamWriter* partner) { m_partner = partner; }

private:
    const CAsfStreamWriter* m_partner = nullptr;
};

/// Pads every frame with zeros to whole blocks.
class CAsfAmrStreamWriter final : public CAsfAudioStreamWriter
{
public:
    explicit CAsfAmrStreamWriter(uint32_t blockAlign) : m_blockAlign(blockAlign) {}

    uint32_t Write(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey) override;

private:
    uint32_t m_blockAlign;
    std::vector<uint8_t> m_padded;
};

/// Makes and owns the writers of a profile's streams, with the video writer as the audio writer's partner.
class CAsfStreamWriterPair
{
public:
    CAsfStreamWriterPair() = default;
    CAsfStreamWriterPair(const asf::Profile& profile, asf::CMuxer& muxer);

    /// Null for a stream that the profile does not have.
    CAsfStreamWriter* GetAudio() const { return m_audio.get(); }
    CAsfStreamWriter* GetVideo() const { return m_video.get(); }

private:
    std::unique_ptr<CAsfVideoStreamWriter> m_video;
    std::unique_ptr<CAsfAudioStreamWriter> m_audio;
};

} // namespace zt
