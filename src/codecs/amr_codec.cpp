#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include "codecs/amr_frame.h"
#include "codecs/amr_homing.h"
#include "ztplayer/amr.h"

// opencore-amr speaks only the storage format, and knows neither homing nor a reset: a state is reset by replacing it.

namespace zt
{
namespace
{

using CodecState = std::unique_ptr<void, void (*)(void*)>;
using StorageFrame = std::array<uint8_t, AMR_MAX_FRAME_SIZE>;
using FramePcm = std::span<int16_t, AMR_FRAME_SAMPLES>;

/// The codec takes 13 bits of each sample.
constexpr int16_t kSampleMask = ~7;

bool IsFormat(int32_t format)
{
    return format >= AMR_FORMAT_MMS && format <= AMR_FORMAT_IF2;
}

/// Between the codec's frames and those of this interface, in either direction.
AmrFrame Translate(AmrFrame frame, AmrFrameFormat format)
{
    if (format != AMR_FORMAT_IF2)
        AMR_ReverseModeIndication(frame);
    return frame;
}

class CAmrDecoderState
{
public:
    bool Reset()
    {
        m_codec.reset(Decoder_Interface_init());
        return m_codec != nullptr;
    }

    bool Decode(const AmrFrame& frame, FramePcm pcm)
    {
        if (m_isHome && AMR_StartsAsDecoderHomingFrame(frame))
        {
            std::ranges::fill(pcm, kAmrHomingSample);
            return true;
        }
        if (!m_codec && !Reset())
            return false;

        // The codec ignores the quality bit, so a damaged frame is given to it as a lost one, which it conceals.
        StorageFrame stored{};
        AMR_Pack(AMR_FORMAT_MMS, frame.good ? frame : AmrFrame{}, 0, stored.data());
        Decoder_Interface_Decode(m_codec.get(), stored.data(), pcm.data(), /*bfi*/ 0);

        m_isHome = AMR_IsDecoderHomingFrame(frame);
        if (m_isHome)
            m_codec.reset();
        return true;
    }

private:
    CodecState m_codec{nullptr, Decoder_Interface_exit}; ///< Null from a homing frame until it is next needed.
    bool m_isHome = true;
};

class CAmrEncoderState
{
public:
    explicit CAmrEncoderState(bool dtx) : m_dtx(dtx) {}

    bool Reset()
    {
        m_codec.reset(Encoder_Interface_init(m_dtx));
        return m_codec != nullptr;
    }

    bool Encode(FramePcm pcm, AmrMode mode, AmrFrame& frame)
    {
        if (!m_codec && !Reset())
            return false;
        const bool isHomingFrame = AMR_IsEncoderHomingFrame(pcm);

        // The codec filters its input in place, so it gets a copy.
        std::array<int16_t, AMR_FRAME_SAMPLES> input;
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = pcm[i] &= kSampleMask;

        StorageFrame stored{};
        if (Encoder_Interface_Encode(m_codec.get(), static_cast<Mode>(mode), input.data(), stored.data(), 0) <= 0)
            return false;
        frame = AMR_Unpack(AMR_FORMAT_MMS, stored.data());

        if (isHomingFrame)
            m_codec.reset();
        return true;
    }

private:
    CodecState m_codec{nullptr, Encoder_Interface_exit}; ///< Null from a homing frame until it is next needed.
    bool m_dtx;
};

template <typename State, typename... Arguments>
uint32_t CreateState(void** handle, Arguments... arguments)
{
    if (!handle)
        return ERR_AMR_NULL_STATE;
    std::unique_ptr<State> state(new (std::nothrow) State(arguments...));
    if (!state || !state->Reset())
        return ERR_AMR_INIT;
    *handle = state.release();
    return 0;
}

template <typename State>
void DestroyState(void** handle)
{
    if (handle)
        delete static_cast<State*>(std::exchange(*handle, nullptr));
}

/// A result code as the functions that otherwise return a length give it.
constexpr int32_t Refusal(uint32_t code)
{
    return static_cast<int32_t>(code);
}

} // namespace
} // namespace zt

using namespace zt;

uint32_t AMR_Decode_Init(void** state)
{
    return CreateState<CAmrDecoderState>(state);
}

uint32_t AMR_Decode_Frame(void* state, const uint8_t* frame, int16_t* pcm, int32_t format)
{
    if (!state)
        return ERR_AMR_NULL_STATE;
    if (!frame)
        return ERR_AMR_NULL_INPUT;
    if (!pcm)
        return ERR_AMR_NULL_OUTPUT;
    if (!IsFormat(format))
        return ERR_AMR_FORMAT;

    const auto frameFormat = static_cast<AmrFrameFormat>(format);
    const AmrFrame unpacked = Translate(AMR_Unpack(frameFormat, frame), frameFormat);
    auto& decoder = *static_cast<CAmrDecoderState*>(state);
    return decoder.Decode(unpacked, FramePcm(pcm, AMR_FRAME_SAMPLES)) ? 0 : ERR_AMR_DECODE;
}

void AMR_Decode_Exit(void** state)
{
    DestroyState<CAmrDecoderState>(state);
}

int32_t AMR_Get_Length(int32_t format, uint8_t firstByte)
{
    const size_t size = IsFormat(format) ? AMR_FrameSize(static_cast<AmrFrameFormat>(format), firstByte) : 0;
    return size == 0 ? Refusal(ERR_AMR_FORMAT) : static_cast<int32_t>(size - 1);
}

uint32_t AMR_Encode_Init(void** state, uint16_t dtx)
{
    return CreateState<CAmrEncoderState>(state, dtx != 0);
}

int32_t AMR_Encode_Frame(void* state, int16_t* pcm, uint8_t* out, int32_t mode, int32_t format)
{
    if (!state)
        return Refusal(ERR_AMR_NULL_STATE);
    if (!pcm)
        return Refusal(ERR_AMR_NULL_INPUT);
    if (!out)
        return Refusal(ERR_AMR_NULL_OUTPUT);
    if (mode < AMR_MODE_MR475 || mode > AMR_MODE_MRDTX)
        return Refusal(ERR_AMR_MODE);
    if (!IsFormat(format))
        return Refusal(ERR_AMR_FORMAT);

    auto& encoder = *static_cast<CAmrEncoderState*>(state);
    AmrFrame frame;
    if (!encoder.Encode(FramePcm(pcm, AMR_FRAME_SAMPLES), static_cast<AmrMode>(mode), frame))
        return Refusal(ERR_AMR_ENCODE);
    const auto frameFormat = static_cast<AmrFrameFormat>(format);
    return static_cast<int32_t>(AMR_Pack(frameFormat, Translate(frame, frameFormat), mode, out));
}

void AMR_Encode_Exit(void** state)
{
    DestroyState<CAmrEncoderState>(state);
}
