/*
 * Encodes PCM into framed payloads, decodes them, and turns frames of one mode into another. The
 * first word of a state block is its mode, which LayoutOf looks up for each frame it codes, so a
 * block must be reset first. Between PCM and payload the samples pass through a buffer of one code
 * per byte, which the packing functions join or split. Codec history stays in the caller's block
 * from frame to frame, so frames must be handled in order.
 */
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <optional>
#include <span>

#include "base/bytes.h"
#include "codecs/adpcm.h"
#include "codecs/code_packing.h"
#include "codecs/g711.h"
#include "codecs/g726.h"
#include "codecs/g726_compact.h"
#include "codecs/voice_frame.h"
#include "ztplayer/voice.h"

namespace zt
{
namespace
{

/// The layout of the transcoder's block: two ordinary state blocks.
struct VoiceTransState
{
    // At offset 0, so the block's first word is the outgoing mode, which VN_VOICE_TransCodeFrame
    // switches on.
    uint8_t au8Encoder[2048];
    uint8_t au8Decoder[std::max(sizeof(VoiceAdpcmState), sizeof(VoiceG726sState))];
};

// State blocks are loaded and stored whole, so a struct larger than its public size would run past
// the caller's memory.
static_assert(sizeof(VoiceG711State) == VOICE_G711_STATE_SIZE);
static_assert(sizeof(VoiceAdpcmState) == VOICE_ADPCM_STATE_SIZE);
static_assert(sizeof(VoiceG726sState) == VOICE_G726S_STATE_SIZE);
static_assert(sizeof(VoiceG726State) == VOICE_STATE_SIZE);
static_assert(sizeof(VoiceTransState) == VOICE_TRANS_STATE_SIZE);

enum class Codec
{
    Alaw,
    Ulaw,
    Adpcm,
    G726,
    Compact
};

/// What an IMA ADPCM payload has ahead of its codes: a sample and the step index, one word each.
enum class Preamble
{
    None,
    Predictor,  ///< The sample is the last of the frame before.
    FirstSample ///< The sample is the first of this frame, and has no code.
};

/// All that a VoiceMode stands for.
struct Layout
{
    VoiceMode mode;
    Codec codec;
    unsigned bits;
    CodeOrder order;
    Preamble preamble = Preamble::None;

    size_t PreambleBytes() const { return preamble == Preamble::None ? 0 : 2 * kVoiceWordBytes; }
    size_t UncodedSamples() const { return preamble == Preamble::FirstSample ? 1 : 0; }

    /// Only whole words are sent.
    size_t CodeBytes(size_t samples) const
    {
        // Rounds down to 16-bit words: 90 samples of 3 bits are 270 bits, sent as 16 words or 32
        // bytes, and the last 14 bits are dropped. At least one sample is needed, or the IMA
        // subtraction would wrap.
        return (samples - UncodedSamples()) * bits / (kVoiceWordBytes * CHAR_BIT) * kVoiceWordBytes;
    }

    /// G.726 goes out from the highest bit only when its codes end with the payload.
    CodeOrder OrderFor(size_t codeBytes) const
    {
        // With 3-bit codes, 30 bytes hold exactly 80 codes and keep the mode's order, while 32
        // bytes leave one bit over and start from the lowest bit. Encoder and decoder both pass
        // the packed size, so they choose alike.
        return codeBytes * CHAR_BIT % bits == 0 ? order : CodeOrder::LsbFirst;
    }
};

constexpr Layout kLayouts[] = {
    {VOICE_MODE_G711A, Codec::Alaw, 8, CodeOrder::MsbFirst},
    {VOICE_MODE_G711U, Codec::Ulaw, 8, CodeOrder::MsbFirst},
    {VOICE_MODE_G711A_SWAP, Codec::Alaw, 8, CodeOrder::WordMsbFirst},
    {VOICE_MODE_G711U_SWAP, Codec::Ulaw, 8, CodeOrder::WordMsbFirst},
    {VOICE_MODE_DVI4, Codec::Adpcm, 4, CodeOrder::MsbFirst, Preamble::Predictor},
    {VOICE_MODE_IMA, Codec::Adpcm, 4, CodeOrder::LsbFirst, Preamble::FirstSample},
    {VOICE_MODE_ADPCM_RAW, Codec::Adpcm, 4, CodeOrder::MsbFirst},
    {VOICE_MODE_G726_16, Codec::G726, 2, CodeOrder::LsbFirst},
    {VOICE_MODE_G726_24, Codec::G726, 3, CodeOrder::LsbFirst},
    {VOICE_MODE_G726_32, Codec::G726, 4, CodeOrder::LsbFirst},
    {VOICE_MODE_G726_40, Codec::G726, 5, CodeOrder::LsbFirst},
    {VOICE_MODE_G726_16_MSB, Codec::G726, 2, CodeOrder::MsbFirst},
    {VOICE_MODE_G726_24_MSB, Codec::G726, 3, CodeOrder::MsbFirst},
    {VOICE_MODE_G726_32_MSB, Codec::G726, 4, CodeOrder::MsbFirst},
    {VOICE_MODE_G726_40_MSB, Codec::G726, 5, CodeOrder::MsbFirst},
    {VOICE_MODE_G726_16_WORD, Codec::Compact, 2, CodeOrder::WordMsbFirst},
};

struct Transcoding
{
    VoiceTransMode mode;
    VoiceMode from;
    VoiceMode to;
};

// A new row needs its outgoing mode in the switch of VN_VOICE_TransCodeFrame, and its incoming
// state must fit au8Decoder.
constexpr Transcoding kTranscodings[] = {
    {VOICE_TRANS_G711A, VOICE_MODE_G711A_SWAP, VOICE_MODE_G711A},
    {VOICE_TRANS_G711U, VOICE_MODE_G711U_SWAP, VOICE_MODE_G711U},
    {VOICE_TRANS_ADPCM, VOICE_MODE_ADPCM_RAW, VOICE_MODE_DVI4},
    {VOICE_TRANS_G726_16, VOICE_MODE_G726_16_WORD, VOICE_MODE_G726_16},
};

using CodeBuffer = std::array<uint8_t, VOICE_MAX_SAMPLES>;

/// Null when the block's first word is no mode.
const Layout* LayoutOf(const void* block)
{
    const int mode = LoadLe<uint16_t>(block);
    const Layout* found = std::ranges::find(kLayouts, mode, &Layout::mode);
    return found != std::end(kLayouts) ? found : nullptr;
}

/// An aligned copy of a caller's state block, written back at the end of its scope.
template <typename State>
class CStateCopy
{
public:
    explicit CStateCopy(void* block) : m_block(block), m_state(LoadLe<State>(block)) {}
    // A temporary copy passed to a codec lives until the end of that statement, so this stores the
    // state after the codec has changed it.
    ~CStateCopy() { StoreLe(m_block, m_state); }

    CStateCopy(const CStateCopy&) = delete;
    CStateCopy& operator=(const CStateCopy&) = delete;

    State& operator*() { return m_state; }
    State* operator->() { return &m_state; }

private:
    void* m_block;
    State m_state;
};

uint32_t Reset(void* block, uint16_t mode, uint32_t modeError)
{
    if (!block)
        return ERR_VOICE_NULL_STATE;
    // Stored ahead of the lookup, which reads it from the block, and of the codec's reset, which
    // loads it with the state. A refused mode stays there, so later frame calls refuse it too.
    StoreLe(block, mode);
    const Layout* layout = LayoutOf(block);
    if (!layout)
        return modeError;

    if (layout->codec == Codec::Adpcm)
        VOICE_ADPCM_Reset(*CStateCopy<VoiceAdpcmState>(block));
    else if (layout->codec == Codec::G726)
        VOICE_G726_Reset(*CStateCopy<VoiceG726State>(block), layout->bits);
    else if (layout->codec == Codec::Compact)
        VOICE_G726S_Reset(*CStateCopy<VoiceG726sState>(block));
    return 0;
}

void WritePreamble(const Layout& layout, void* block, int16_t firstSample, uint8_t* payload)
{
    CStateCopy<VoiceAdpcmState> state(block);
    if (layout.preamble == Preamble::FirstSample)
        state->s16Predictor = firstSample;
    StoreLe<int16_t>(payload, state->s16Predictor);
    StoreLe<uint16_t>(payload + kVoiceWordBytes, state->u8StepIndex);
}

void ReadPreamble(const Layout& layout, void* block, const uint8_t* payload, int16_t* firstSample)
{
    CStateCopy<VoiceAdpcmState> state(block);
    // Each frame restarts the decoder from its own preamble, so errors from an earlier lost frame
    // do not carry on.
    state->s16Predictor = LoadLe<int16_t>(payload);
    state->u8StepIndex = payload[kVoiceWordBytes];
    if (layout.preamble == Preamble::FirstSample)
        *firstSample = state->s16Predictor;
}

void EncodeSamples(Codec codec, void* block, std::span<const int16_t> pcm, std::span<uint8_t> codes)
{
    switch (codec)
    {
    case Codec::Alaw:
        return VOICE_G711_AlawCompress(pcm, codes);
    case Codec::Ulaw:
        return VOICE_G711_UlawCompress(pcm, codes);
    case Codec::Adpcm:
        return VOICE_ADPCM_Encode(pcm, codes, *CStateCopy<VoiceAdpcmState>(block));
    case Codec::G726:
        // It takes samples in pairs: an odd last one does not move the state on.
        return VOICE_G726_Encode(pcm.first(pcm.size() / 2 * 2), codes, *CStateCopy<VoiceG726State>(block));
    case Codec::Compact:
        return VOICE_G726S_Encode(pcm, codes, *CStateCopy<VoiceG726sState>(block));
    }
}

void DecodeSamples(Codec codec, void* block, std::span<const uint8_t> codes, std::span<int16_t> pcm)
{
    switch (codec)
    {
    case Codec::Alaw:
        return VOICE_G711_AlawExpand(codes, pcm);
    case Codec::Ulaw:
        return VOICE_G711_UlawExpand(codes, pcm);
    case Codec::Adpcm:
        return VOICE_ADPCM_Decode(codes, pcm, *CStateCopy<VoiceAdpcmState>(block));
    case Codec::G726:
        return VOICE_G726_Decode(codes, pcm, *CStateCopy<VoiceG726State>(block));
    case Codec::Compact:
        return VOICE_G726S_Decode(codes, pcm, *CStateCopy<VoiceG726sState>(block));
    }
}

/// The samples are all read before the frame is written, so the two may share their memory.
void Encode(const Layout& layout, void* block, std::span<const int16_t> pcm, uint8_t* frame)
{
    std::array<uint8_t, VOICE_MAX_FRAME_SIZE> scratch;
    uint8_t* payload = scratch.data() + kVoiceHeadBytes;
    const std::span packed(payload + layout.PreambleBytes(), layout.CodeBytes(pcm.size()));

    VOICE_WriteHead(scratch.data(), layout.PreambleBytes() + packed.size());
    // Must precede EncodeSamples, which moves the predictor and step index on; the decoder needs
    // them as they were before the first code.
    if (layout.preamble != Preamble::None)
        WritePreamble(layout, block, pcm.front(), payload);

    // Zeroed because G.726 can leave a last code unwritten that is still packed in part: 11
    // samples of 3 bits give 32 bits, of which the ten coded samples fill 30.
    CodeBuffer codes{};
    EncodeSamples(layout.codec, block, pcm.subspan(layout.UncodedSamples()), codes);
    PackCodes(codes, layout.bits, layout.OrderFor(packed.size()), packed);
    std::copy_n(scratch.data(), VOICE_FrameBytes(scratch.data()), frame);
}

/// The samples in a payload of this length; nothing when the mode refuses it.
std::optional<size_t> SampleCount(const Layout& layout, size_t payloadBytes)
{
    // Keeps the unsigned subtraction below from wrapping.
    if (payloadBytes < layout.PreambleBytes())
        return std::nullopt;
    // An IMA payload of 84 bytes gives 80 * 8 / 4 + 1 = 161 samples, which is why ADPCM is exempt
    // from the step of 80. A G.726 payload of 32 bytes at 3 bits gives 85 and is refused.
    const size_t count = (payloadBytes - layout.PreambleBytes()) * CHAR_BIT / layout.bits + layout.UncodedSamples();
    if (count > VOICE_MAX_SAMPLES || (layout.codec != Codec::Adpcm && count % kVoiceSampleStep != 0))
        return std::nullopt;
    return count;
}

void Decode(const Layout& layout, void* block, std::span<uint8_t> payload, std::span<int16_t> pcm)
{
    const auto packed = payload.subspan(layout.PreambleBytes());
    const auto coded = pcm.subspan(layout.UncodedSamples());

    CodeBuffer buffer;
    const auto codes = std::span(buffer).first(coded.size());
    // The codes leave the payload before it may be repacked in place.
    UnpackCodes(packed, layout.bits, layout.OrderFor(packed.size()), codes);

    // Callers may rely on finding such a frame repacked.
    if (layout.codec == Codec::G726 && layout.OrderFor(packed.size()) == CodeOrder::MsbFirst)
        PackCodes(codes, layout.bits, CodeOrder::LsbFirst, packed);

    if (layout.preamble != Preamble::None)
        ReadPreamble(layout, block, payload.data(), pcm.data());
    DecodeSamples(layout.codec, block, codes, coded);
}

void SwapPayloadBytes(uint8_t* frame)
{
    // The two G.711 orders differ just in which byte of a word comes first, so bytes 1 2 3 4
    // become 2 1 4 3. The length counts words, so offset + 1 stays in the payload.
    for (size_t offset = kVoiceHeadBytes; offset < VOICE_FrameBytes(frame); offset += kVoiceWordBytes)
        std::swap(frame[offset], frame[offset + 1]);
}

void* TransDecoder(void* block)
{
    return static_cast<uint8_t*>(block) + offsetof(VoiceTransState, au8Decoder);
}

// A failed decode returns before the encoder's state or the frame changes. The frame can grow: 160
// raw ADPCM samples take 80 payload bytes, but 84 as DVI4 with its preamble, so the caller's
// buffer needs that room.
uint32_t Recode(void* block, uint8_t* frame)
{
    std::array<int16_t, VOICE_MAX_SAMPLES> pcm;
    uint16_t samples = 0;
    if (const uint32_t result = VN_VOICE_DecodeFrame(TransDecoder(block), frame, pcm.data(), &samples))
        return result;
    return VN_VOICE_EncodeFrame(block, pcm.data(), frame, static_cast<int16_t>(samples));
}

} // namespace
} // namespace zt

using namespace zt;

uint32_t VN_VOICE_EncReset(void* state, uint16_t mode)
{
    return Reset(state, mode, ERR_VOICE_ENC_MODE);
}

uint32_t VN_VOICE_DecReset(void* state, uint16_t mode)
{
    return Reset(state, mode, ERR_VOICE_DEC_MODE);
}

uint32_t VN_VOICE_EncodeFrame(void* state, const int16_t* pcm, uint8_t* frame, int16_t samples)
{
    if (!state)
        return ERR_VOICE_NULL_STATE;
    if (!pcm)
        return ERR_VOICE_NULL_INPUT;
    if (!frame)
        return ERR_VOICE_NULL_OUTPUT;
    // The lower bound also lets Encode take pcm.front() and subtract an uncoded sample.
    if (samples < 1 || samples > VOICE_MAX_SAMPLES)
        return ERR_VOICE_ENC_LENGTH;
    const Layout* layout = LayoutOf(state);
    if (!layout)
        return ERR_VOICE_ENC_MODE;

    Encode(*layout, state, {pcm, static_cast<size_t>(samples)}, frame);
    return 0;
}

// Zeroes the sample count once the pointers are checked, so each later error leaves it at 0. The
// frame is not const because Decode may repack it.
uint32_t VN_VOICE_DecodeFrame(void* state, uint8_t* frame, int16_t* pcm, uint16_t* samples)
{
    if (!state)
        return ERR_VOICE_NULL_STATE;
    if (!frame)
        return ERR_VOICE_NULL_INPUT;
    if (!pcm || !samples)
        return ERR_VOICE_NULL_OUTPUT;
    *samples = 0;

    if ((LoadLe<VoiceFrameHead>(frame).u8Kind & kVoiceKindMask) != kVoiceFrameKind)
        return ERR_VOICE_DEC_HEAD;
    const std::span payload(frame + kVoiceHeadBytes, VOICE_PayloadBytes(frame));
    if (payload.empty())
        return ERR_VOICE_DEC_LENGTH;
    const Layout* layout = LayoutOf(state);
    if (!layout)
        return ERR_VOICE_DEC_MODE;
    const std::optional<size_t> count = SampleCount(*layout, payload.size());
    if (!count)
        return ERR_VOICE_DEC_LENGTH;

    Decode(*layout, state, payload, {pcm, *count});
    *samples = static_cast<uint16_t>(*count);
    return 0;
}

uint32_t VN_VOICE_TransCodeReset(void* state, int16_t mode)
{
    if (!state)
        return ERR_VOICE_TRANS_NULL;
    const Transcoding* found = std::ranges::find(kTranscodings, int{mode}, &Transcoding::mode);
    if (found == std::end(kTranscodings))
        return ERR_VOICE_TRANS_MODE;

    // Both results can be dropped because each mode in kTranscodings has a row in kLayouts.
    VN_VOICE_DecReset(TransDecoder(state), found->from);
    VN_VOICE_EncReset(state, found->to);
    return 0;
}

uint32_t VN_VOICE_TransCodeFrame(void* state, uint8_t* frame)
{
    if (!state)
        return ERR_VOICE_TRANS_NULL;
    if (!frame)
        return ERR_VOICE_NULL_INPUT;

    switch (LoadLe<uint16_t>(state))
    {
    // Both sides use the same G.711 law, so swapping bytes is enough and neither codec runs.
    case VOICE_MODE_G711A:
    case VOICE_MODE_G711U:
        SwapPayloadBytes(frame);
        return 0;
    case VOICE_MODE_DVI4:
    case VOICE_MODE_G726_16:
        return Recode(state, frame);
    default:
        return ERR_VOICE_TRANS_MODE;
    }
}
