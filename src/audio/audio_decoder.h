#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "ztplayer/types.h"
#include "ztplayer/voice.h"

namespace zt
{

/// Turns the coded frames of one stream into 16-bit PCM.
class IAudioDecoder
{
public:
    virtual ~IAudioDecoder() = default;

    /// Starts a stream, and describes the PCM that it will give.
    virtual uint32_t Init(const AudioFormat& in, AudioFormat& out) = 0;
    virtual uint32_t Exit() = 0;

    /// The room that Decode needs for this input.
    virtual size_t DecodedSize(std::span<const uint8_t> in) const = 0;

    /// Neither changes the input nor reads beyond it. The length is 0 after a failure.
    virtual uint32_t Decode(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& outLength) = 0;
};

/// Decodes every whole storage-format frame of its input. ERR_UNSPECIFIED when there is none.
class CAmrDecoder final : public IAudioDecoder
{
public:
    CAmrDecoder() = default;
    CAmrDecoder(const CAmrDecoder&) = delete;
    CAmrDecoder& operator=(const CAmrDecoder&) = delete;
    ~CAmrDecoder() override { Exit(); }

    uint32_t Init(const AudioFormat& in, AudioFormat& out) override;
    uint32_t Exit() override;
    size_t DecodedSize(std::span<const uint8_t> in) const override;
    uint32_t Decode(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& outLength) override;

private:
    void* m_state = nullptr;
};

/// Decodes one voice frame of G.711, IMA ADPCM or G.726.
class CVoiceDecoder final : public IAudioDecoder
{
public:
    uint32_t Init(const AudioFormat& in, AudioFormat& out) override;
    uint32_t Exit() override { return 0; }
    size_t DecodedSize(std::span<const uint8_t> in) const override;
    uint32_t Decode(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& outLength) override;

private:
    std::array<uint8_t, VOICE_STATE_SIZE> m_state{};
};

class CPcmDecoder final : public IAudioDecoder
{
public:
    uint32_t Init(const AudioFormat& in, AudioFormat& out) override;
    uint32_t Exit() override { return 0; }
    size_t DecodedSize(std::span<const uint8_t> in) const override { return in.size(); }
    uint32_t Decode(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& outLength) override;
};

} // namespace zt
