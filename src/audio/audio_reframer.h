#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/frame_desc.h"
#include "base/mem_util.h"
#include "ztplayer/types.h"
#include "ztplayer/voice.h"

namespace zt
{

/// Cuts chunks of coded audio, of any length, into the frames that CAudioDecodeStage takes: 40 ms for most types,
/// behind a VoiceFrameHead where the voice codec needs one. Times are in ticks. One thread uses it at a time.
///
///     for (uint32_t result = reframer.Feed(&chunk, &frame); result == 0; result = reframer.Feed(nullptr, &frame))
///         Decode(frame);
class CAudioReframer
{
public:
    /// Starts a stream. ERR_UNSUPPORTED_CODEC for a type that is not decoded, ERR_INVALID_PARAM for a bit rate that
    /// gives no frame size. After a failure every chunk is refused.
    uint32_t Setup(const AudioFormat* format);
    uint32_t Release();

    /// Takes a copy of the chunk, if there is one, and describes the next frame in out: its data, length, time and
    /// duration. The data is valid until the next call.
    /// ERR_NEED_MORE_DATA: no whole frame is held. ERR_OPERATE_FAILED: the chunk was not taken, because a whole frame
    /// is still held or because it would exceed the buffer of 100 frames.
    uint32_t Feed(const CFrameDesc* in, CFrameDesc* out);

    /// Points the descriptor at a copy of its data behind a VoiceFrameHead; does nothing for AMR and PCM.
    /// ERR_INVALID_PARAM, and no change, when the data is longer than a head can say.
    uint32_t AddVoiceHead(CFrameDesc* frame);

    /// Forgets the held bytes and the clock, as after a seek.
    uint32_t Drop();

    /// How a stream is cut.
    struct Framing
    {
        uint32_t frameSize = 0; ///< 0: each AMR frame's first byte tells.
        uint32_t duration = 0;
        uint32_t capacity = 0;
        bool hasVoiceHead = false;
    };

private:
    size_t NextFrameSize() const;
    bool HoldsFrame() const;
    void Append(std::span<const uint8_t> chunk);
    void Emit(CFrameDesc& out);

    Framing m_framing;
    CAlignedBuffer<> m_buffer;
    std::span<uint8_t> m_held; ///< The part of the buffer that has not been emitted.
    uint64_t m_clock = 0;      ///< The time of the next frame.
    std::array<uint8_t, VOICE_MAX_INPUT_FRAME_SIZE> m_voiceFrame{};
};

} // namespace zt
