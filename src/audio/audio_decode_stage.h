#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_decoder.h"
#include "audio/pcm_ring.h"
#include "base/mem_util.h"
#include "ztplayer/types.h"

namespace zt
{

/// Decodes coded audio frames into the ring of a CWaveOutPlayer. One thread uses it at a time.
class CAudioDecodeStage
{
public:
    /// Whether the format's frames can be decoded at all.
    static bool CanDecode(const AudioFormat& format);

    uint32_t SetOutputRing(IPcmRing* ring);

    /// Replaces the decoder by a fresh one. A format that cannot be decoded gives 0 too, and then every frame fails.
    uint32_t CreateDecoder(const AudioFormat* format);
    uint32_t DestroyDecoder();

    /// The PCM that the decoder gives, for CWaveOutPlayer::SetFormat.
    const AudioFormat* GetOutputFormat() const { return &m_outputFormat; }

    /// Decodes one frame of 1 to kMaxAudioFrameBytes bytes and queues its PCM under the given time.
    /// ERR_NO_BUFFER, and only that, means that the ring is full: nothing was decoded and the frame may be offered
    /// again. Any other failure is final.
    uint32_t DecodeAndQueue(const uint8_t* data, uint32_t length, uint32_t timeLow, uint32_t timeHigh);

private:
    std::unique_ptr<IAudioDecoder> m_decoder;
    IPcmRing* m_ring = nullptr;
    AudioFormat m_outputFormat{};
    CAlignedBuffer<> m_pcm; ///< Grows to the longest frame seen.
};

} // namespace zt
