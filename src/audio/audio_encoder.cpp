/*
 * Codes blocks of 16-bit PCM as AMR frames, as one voice frame or as a plain copy. Each Encode
 * clears outLength, checks the sizes of block and output, and sets the length only when the whole
 * block is done. The AMR and voice encoders pass the same m_state to the codec for every block, so
 * Init must come before the first Encode.
 */
#include "audio/audio_encoder.h"

#include <algorithm>
#include <cstring>

#include "audio/coded_format.h"
#include "audio/pcm_ring.h"
#include "codecs/voice_frame.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

bool IsBlock(std::span<const uint8_t> pcm, size_t minBytes = 1)
{
    return pcm.size() >= minBytes && pcm.size() <= kMaxAudioFrameBytes;
}

} // namespace

uint32_t CAmrEncoder::Init(const AudioFormat& format)
{
    // Another AMR_Encode_Init would overwrite the only pointer to the live state.
    if (m_state)
        return 0;
    m_mode = AmrModeOf(format);
    return AMR_Encode_Init(&m_state, /*dtx*/ 0);
}

uint32_t CAmrEncoder::Exit()
{
    AMR_Encode_Exit(&m_state);
    return 0;
}

uint32_t CAmrEncoder::Encode(std::span<const uint8_t> pcm, std::span<uint8_t> out, uint32_t& outLength)
{
    outLength = 0;
    // The division counts whole frames: a block of two and a half needs room for two of the
    // longest, and the odd half is dropped, not kept for the next block.
    if (!IsBlock(pcm, kAmrFramePcmBytes) || out.size() < pcm.size() / kAmrFramePcmBytes * AMR_MAX_FRAME_SIZE)
        return ERR_INVALID_PARAM;

    uint32_t length = 0;
    for (; pcm.size() >= kAmrFramePcmBytes; pcm = pcm.subspan(kAmrFramePcmBytes))
    {
        auto samples = LoadLe<std::array<int16_t, AMR_FRAME_SAMPLES>>(pcm.data());
        const int32_t frameBytes = AMR_Encode_Frame(m_state, samples.data(), &out[length], m_mode, AMR_FORMAT_MMS);
        if (frameBytes < 0)
            return ERR_OPERATE_FAILED;
        // Advancing by the real size packs the frames without gaps, though room was checked for
        // the longest.
        length += frameBytes;
    }
    outLength = length;
    return 0;
}

uint32_t CVoiceEncoder::Init(const AudioFormat& format)
{
    const std::optional<VoiceMode> mode = VoiceModeOf(format);
    if (!mode)
        return ERR_INVALID_PARAM;
    return VN_VOICE_EncReset(m_state.data(), *mode) == 0 ? 0 : ERR_UNSPECIFIED;
}

uint32_t CVoiceEncoder::Encode(std::span<const uint8_t> pcm, std::span<uint8_t> out, uint32_t& outLength)
{
    outLength = 0;
    if (!IsBlock(pcm) || out.size() < VOICE_MAX_FRAME_SIZE)
        return ERR_INVALID_PARAM;

    std::array<int16_t, VOICE_MAX_SAMPLES> samples;
    const size_t count = pcm.size() / sizeof(int16_t);
    // IsBlock does not know the limit of this array, so the check must come before the copy. An
    // odd last byte is dropped: 321 bytes give 160 samples.
    if (count > samples.size())
        return ERR_OPERATE_FAILED;
    std::memcpy(samples.data(), pcm.data(), count * sizeof(int16_t));

    if (VN_VOICE_EncodeFrame(m_state.data(), samples.data(), out.data(), static_cast<int16_t>(count)) != 0)
        return ERR_OPERATE_FAILED;
    // The codec call returns only a status, so the length is read back from the frame that it
    // wrote.
    outLength = static_cast<uint32_t>(VOICE_FrameBytes(out.data()));
    return 0;
}

uint32_t CPcmEncoder::Encode(std::span<const uint8_t> pcm, std::span<uint8_t> out, uint32_t& outLength)
{
    outLength = 0;
    if (!IsBlock(pcm) || out.size() < pcm.size())
        return ERR_INVALID_PARAM;
    std::ranges::copy(pcm, out.begin());
    outLength = static_cast<uint32_t>(pcm.size());
    return 0;
}

} // namespace zt
