#include "audio/audio_decoder.h"

#include <algorithm>
#include <cstring>

#include "audio/coded_format.h"
#include "codecs/voice_frame.h"
#include "ztplayer/amr.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

/// Takes the first frame off the chunk; empty when it does not start with a whole one.
std::span<const uint8_t> TakeAmrFrame(std::span<const uint8_t>& chunk)
{
    const int32_t bodyBytes = chunk.empty() ? -1 : AMR_Get_Length(AMR_FORMAT_MMS, chunk[0]);
    if (bodyBytes < 0 || static_cast<size_t>(bodyBytes) >= chunk.size())
        return {};
    const auto frame = chunk.first(bodyBytes + 1);
    chunk = chunk.subspan(frame.size());
    return frame;
}

} // namespace

uint32_t CAmrDecoder::Init(const AudioFormat& in, AudioFormat& out)
{
    if (in.u32AudioType != AUDIO_TYPE_AMR)
        return ERR_INVALID_PARAM;
    out = PcmFormatOf(in);
    return m_state || AMR_Decode_Init(&m_state) == 0 ? 0 : ERR_NULL_POINTER;
}

uint32_t CAmrDecoder::Exit()
{
    AMR_Decode_Exit(&m_state);
    return 0;
}

size_t CAmrDecoder::DecodedSize(std::span<const uint8_t> in) const
{
    size_t size = 0;
    while (!TakeAmrFrame(in).empty())
        size += kAmrFramePcmBytes;
    return size;
}

uint32_t CAmrDecoder::Decode(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& outLength)
{
    outLength = 0;
    if (!m_state)
        return ERR_NULL_POINTER;

    uint32_t length = 0;
    for (auto frame = TakeAmrFrame(in); !frame.empty(); frame = TakeAmrFrame(in), length += kAmrFramePcmBytes)
    {
        std::array<int16_t, AMR_FRAME_SAMPLES> pcm;
        if (AMR_Decode_Frame(m_state, frame.data(), pcm.data(), AMR_FORMAT_MMS) != 0)
            return ERR_OPERATE_FAILED;
        std::memcpy(out.subspan(length, sizeof pcm).data(), pcm.data(), sizeof pcm);
    }
    outLength = length;
    return length != 0 ? 0 : ERR_UNSPECIFIED;
}

uint32_t CVoiceDecoder::Init(const AudioFormat& in, AudioFormat& out)
{
    const std::optional<VoiceMode> mode = VoiceModeOf(in);
    if (!mode)
        return ERR_INVALID_PARAM;
    out = PcmFormatOf(in);
    return VN_VOICE_DecReset(m_state.data(), *mode) == 0 ? 0 : ERR_UNSPECIFIED;
}

size_t CVoiceDecoder::DecodedSize(std::span<const uint8_t> /*in*/) const
{
    return VOICE_MAX_SAMPLES * sizeof(int16_t);
}

uint32_t CVoiceDecoder::Decode(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& outLength)
{
    outLength = 0;
    if (in.size() < kVoiceHeadBytes || in.size() < VOICE_FrameBytes(in.data()))
        return ERR_OPERATE_FAILED;

    // The codec rewrites a G.726 frame, so it gets a copy.
    std::array<uint8_t, VOICE_MAX_INPUT_FRAME_SIZE> frame;
    std::ranges::copy(in.first(VOICE_FrameBytes(in.data())), frame.begin());

    std::array<int16_t, VOICE_MAX_SAMPLES> pcm;
    uint16_t samples = 0;
    if (VN_VOICE_DecodeFrame(m_state.data(), frame.data(), pcm.data(), &samples) != 0)
        return ERR_OPERATE_FAILED;
    outLength = samples * sizeof(int16_t);
    std::memcpy(out.first(outLength).data(), pcm.data(), outLength);
    return 0;
}

uint32_t CPcmDecoder::Init(const AudioFormat& in, AudioFormat& out)
{
    out = in;
    return 0;
}

uint32_t CPcmDecoder::Decode(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& outLength)
{
    std::ranges::copy(in, out.begin());
    outLength = static_cast<uint32_t>(in.size());
    return in.empty() ? ERR_INVALID_PARAM : 0;
}

} // namespace zt
