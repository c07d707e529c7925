/*
 * Owns the encoder of one talk stream and passes each captured block to it. CreateEncoder must
 * succeed before Encode, which returns ERR_NULL_POINTER while there is no encoder.
 */
#include "audio/audio_encode_stage.h"

#include "ztplayer/result.h"

namespace zt
{
namespace
{

std::unique_ptr<IAudioEncoder> MakeEncoder(uint32_t audioType)
{
    if (audioType == AUDIO_TYPE_AMR)
        return std::make_unique<CAmrEncoder>();
    if (audioType == AUDIO_TYPE_PCM)
        return std::make_unique<CPcmEncoder>();
    // Every other type lands here; CVoiceEncoder::Init then refuses those for which VoiceModeOf
    // has no mode.
    return std::make_unique<CVoiceEncoder>();
}

} // namespace

uint32_t CAudioEncodeStage::CreateEncoder(const AudioFormat* format)
{
    if (!format)
        return ERR_NULL_POINTER;
    m_encoder = MakeEncoder(format->u32AudioType);
    const uint32_t result = m_encoder->Init(*format);
    if (result != 0)
        CloseEncoder();
    return result;
}

uint32_t CAudioEncodeStage::CloseEncoder()
{
    // Moved out first, so m_encoder is empty whatever Exit returns, and a second close returns 0.
    const std::unique_ptr<IAudioEncoder> encoder = std::move(m_encoder);
    return encoder ? encoder->Exit() : 0;
}

uint32_t CAudioEncodeStage::Encode(const FrameInfo& in, CFrameDesc& out)
{
    if (!m_encoder || !in.pu8Data)
        return ERR_NULL_POINTER;
    out.Reset();
    out.info.s64Time = in.s64Time;
    return m_encoder->Encode(in.Bytes(), out.Buffer(), out.info.u32Length);
}

} // namespace zt
