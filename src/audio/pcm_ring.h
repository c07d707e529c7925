#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zt
{

/// The longest coded frame that is decoded, and the most PCM that one record of the ring holds.
constexpr uint32_t kMaxAudioFrameBytes = 7680;

/// Where decoded sound waits to be played. It has one producer, so room that was found stays free.
class IPcmRing
{
public:
    virtual ~IPcmRing() = default;

    /// 0 when Put would take this much now, ERR_NO_BUFFER when it must wait, ERR_INVALID_PARAM when it never fits.
    virtual uint32_t CheckRoom(size_t pcmBytes) const = 0;

    /// Queues the PCM as one record, or as several of the same time if it is longer than kMaxAudioFrameBytes.
    virtual uint32_t Put(std::span<const uint8_t> pcm, uint64_t time) = 0;
};

} // namespace zt
