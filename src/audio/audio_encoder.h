#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "ztplayer/amr.h"
#include "ztplayer/types.h"
#include "ztplayer/voice.h"

namespace zt
{

/// Codes the blocks of 16-bit PCM of one stream.
class IAudioEncoder
{
public:
    virtual ~IAudioEncoder() = default;

    virtual uint32_t Init(const AudioFormat& format) = 0;
    virtual uint32_t Exit() = 0;

    /// ERR_INVALID_PARAM for a block that is too short or too long, or whose frame might not fit the output.
    /// The length is 0 after a failure.
    virtual uint32_t Encode(std::span<const uint8_t> pcm, std::span<uint8_t> out, uint32_t& outLength) = 0;
};

/// Codes every whole 20 ms of a block, as storage-format frames one after the other. The first Init fixes the mode.
class CAmrEncoder final : public IAudioEncoder
{
public:
    CAmrEncoder() = default;
    CAmrEncoder(const CAmrEncoder&) = delete;
    CAmrEncoder& operator=(const CAmrEncoder&) = delete;
    ~CAmrEncoder() override { Exit(); }

    uint32_t Init(const AudioFormat& format) override;
    uint32_t Exit() override;
    uint32_t Encode(std::span<const uint8_t> pcm, std::span<uint8_t> out, uint32_t& outLength) override;

private:
    void* m_state = nullptr;
    AmrMode m_mode = AMR_MODE_MR122;
};

/// Codes a block as one voice frame of G.711, IMA ADPCM or G.726.
class CVoiceEncoder final : public IAudioEncoder
{
public:
    uint32_t Init(const AudioFormat& format) override;
    uint32_t Exit() override { return 0; }
    uint32_t Encode(std::span<const uint8_t> pcm, std::span<uint8_t> out, uint32_t& outLength) override;

private:
    std::array<uint8_t, VOICE_STATE_SIZE> m_state{};
};

class CPcmEncoder final : public IAudioEncoder
{
public:
    uint32_t Init(const AudioFormat& /*format*/) override { return 0; }
    uint32_t Exit() override { return 0; }
    uint32_t Encode(std::span<const uint8_t> pcm, std::span<uint8_t> out, uint32_t& outLength) override;
};

} // namespace zt
