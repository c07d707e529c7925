#include "audio/audio_decode_stage.h"

#include "audio/coded_format.h"
#include "base/bytes.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

std::unique_ptr<IAudioDecoder> MakeDecoder(uint32_t audioType)
{
    if (audioType == AUDIO_TYPE_AMR)
        return std::make_unique<CAmrDecoder>();
    if (audioType == AUDIO_TYPE_PCM)
        return std::make_unique<CPcmDecoder>();
    return std::make_unique<CVoiceDecoder>();
}

} // namespace

bool CAudioDecodeStage::CanDecode(const AudioFormat& format)
{
    return format.u32AudioType == AUDIO_TYPE_AMR || format.u32AudioType == AUDIO_TYPE_PCM || VoiceModeOf(format);
}

uint32_t CAudioDecodeStage::SetOutputRing(IPcmRing* ring)
{
    m_ring = ring;
    return 0;
}

uint32_t CAudioDecodeStage::CreateDecoder(const AudioFormat* format)
{
    if (!format)
        return ERR_NULL_POINTER;
    m_decoder = MakeDecoder(format->u32AudioType);
    // Sound that cannot be decoded must not keep the video from playing.
    m_decoder->Init(*format, m_outputFormat);
    return 0;
}

uint32_t CAudioDecodeStage::DestroyDecoder()
{
    m_decoder.reset();
    m_pcm = {};
    return 0;
}

uint32_t CAudioDecodeStage::DecodeAndQueue(const uint8_t* data, uint32_t length, uint32_t timeLow, uint32_t timeHigh)
{
    if (!data || !m_ring || !m_decoder)
        return ERR_NULL_POINTER;
    if (length < 1 || length > kMaxAudioFrameBytes)
        return ERR_INVALID_PARAM;

    // Decoding moves the codec's state on, so a frame is decoded only when its PCM is sure of a place.
    const std::span frame(data, length);
    const size_t room = m_decoder->DecodedSize(frame);
    if (const uint32_t result = m_ring->CheckRoom(room))
        return result;
    if (m_pcm.Size() < room)
        m_pcm = CAlignedBuffer<>(room);
    if (m_pcm.Size() < room)
        return ERR_NULL_POINTER;

    uint32_t pcmLength = 0;
    if (const uint32_t result = m_decoder->Decode(frame, m_pcm.Span(), pcmLength))
        return result;
    return m_ring->Put(m_pcm.Span().first(pcmLength), JoinWords(timeLow, timeHigh));
}

} // namespace zt
