// The first byte chooses between the exported voice decoder, the exported AMR decoder, and the road of pushed audio
// through the re-framer and the decode stage. Frames and states get allocations of their exact size.

#include <cstdlib>
#include <vector>

#include "audio/audio_decode_stage.h"
#include "audio/audio_reframer.h"
#include "audio/playout_queue.h"
#include "base/bytes.h"
#include "ztplayer/amr.h"
#include "ztplayer/voice.h"

namespace
{

using namespace zt;
using Bytes = std::vector<uint8_t>;

// Copies the bytes out of the input, so that reading past a frame leaves its own allocation
// instead of running on into the bytes that follow. Callers check Ok() where the input may be too
// short.
Bytes Take(CByteReader& input, size_t count)
{
    const auto bytes = input.Bytes(count);
    return {bytes.begin(), bytes.end()};
}

// Runs each frame through the decoder and then the transcoder. Both keep their state from frame to
// frame, so one input can test how earlier frames affect later ones.
void FuzzVoice(CByteReader& input)
{
    const uint8_t mode = input.U8();
    Bytes decoder(VOICE_STATE_SIZE);
    Bytes transcoder(VOICE_TRANS_STATE_SIZE);
    VN_VOICE_DecReset(decoder.data(), mode);
    // The same byte picks one of four successive transcoding modes: 6 gives the one two after
    // VOICE_TRANS_G711A.
    VN_VOICE_TransCodeReset(transcoder.data(), VOICE_TRANS_G711A + mode % 4);

    std::vector<int16_t> pcm(VOICE_MAX_SAMPLES);
    while (input.Remaining() >= sizeof(VoiceFrameHead))
    {
        // The head is only peeked at to learn the length, which the loop condition makes possible.
        // With u8Words at 10, the head and 20 bytes are taken together.
        Bytes frame = Take(input, sizeof(VoiceFrameHead) + 2 * LoadLe<VoiceFrameHead>(input.Rest().data()).u8Words);
        if (!input.Ok())
            return;
        uint16_t samples = 0;
        VN_VOICE_DecodeFrame(decoder.data(), frame.data(), pcm.data(), &samples);

        constexpr size_t kTranscodingGrowth = 4;
        // Transcoding works in place and may lengthen the frame. The room is added only now, so
        // that the decoder has seen the frame at its exact size.
        frame.resize(frame.size() + kTranscodingGrowth);
        // Growing may have reserved more than was asked for, which would hide an overrun.
        frame.shrink_to_fit();
        VN_VOICE_TransCodeFrame(transcoder.data(), frame.data());
    }
}

void FuzzAmr(CByteReader& input)
{
    const int32_t format = input.U8() % 3;
    void* state = nullptr;
    AMR_Decode_Init(&state);
    std::vector<int16_t> pcm(AMR_FRAME_SAMPLES);
    while (input.Remaining() != 0)
    {
        // The first byte determines how many follow. A negative length counts as 0, so at least
        // that byte is taken and the loop moves on.
        const Bytes frame = Take(input, 1 + std::max(AMR_Get_Length(format, input.Rest()[0]), 0));
        // A complete frame has to decode whatever it contains, so an error from the decoder counts
        // as a finding. A frame cut short by the end of the input is not decoded.
        if (input.Ok() && AMR_Decode_Frame(state, frame.data(), pcm.data(), format) != 0)
            std::abort();
    }
    AMR_Decode_Exit(&state);
}

/// Plays whatever it is given at once.
class CInstantOutput final : public IPcmRing
{
public:
    uint32_t CheckRoom(size_t pcmBytes) const override { return m_queue.CheckRoom(pcmBytes); }

    // Empties the queue before returning, so that long inputs do not fill it up. A refusal aborts,
    // so whoever calls this must have made sure of the room.
    uint32_t Put(std::span<const uint8_t> pcm, uint64_t time) override
    {
        if (m_queue.Put(pcm, time) != 0)
            std::abort();
        while (m_queue.HasSound() && !m_queue.NextBlock(sizeof(int16_t)).empty())
            m_queue.SetPending(0);
        return 0;
    }

private:
    CPlayoutQueue m_queue;
};

void FuzzStream(CByteReader& input)
{
    // The fields are read in the order written, since braces evaluate from left to right. The
    // sample rate stays fixed.
    const AudioFormat format{.u32AudioType = input.U8(),
                             .u32SampleRate = 8000,
                             .u32BitRate = input.U32(),
                             .u32BlockAlign = input.U8(),
                             .u32Channels = input.U8()};
    // Declared before the stage, which is given its address, and so destroyed after it.
    CInstantOutput output;
    CAudioDecodeStage stage;
    CAudioReframer reframer;
    stage.SetOutputRing(&output);
    // The result is not looked at, so the stage is also fed after it has refused a format.
    stage.CreateDecoder(&format);
    reframer.Setup(&format);

    const auto decode = [&](const CFrameDesc& frame) {
        stage.DecodeAndQueue(frame.info.pu8Data, frame.info.u32Length, 0, 0);
    };
    while (input.Remaining() != 0)
    {
        const auto time = static_cast<int64_t>(input.U64());
        const size_t length = input.U16() % 1024;
        // The length is at most 1023 and is cut to what is left: with 11 bytes remaining, a length
        // of 500 takes 11.
        Bytes bytes = Take(input, std::min(length, input.Remaining()));
        CFrameDesc chunk;
        CFrameDesc frame;
        chunk.info = {.s64Time = time, .pu8Data = bytes.data(), .u32Length = static_cast<uint32_t>(bytes.size())};

        // The chunk is handed over once; the calls with null then fetch further frames until the
        // result is no longer 0.
        for (uint32_t result = reframer.Feed(&chunk, &frame); result == 0; result = reframer.Feed(nullptr, &frame))
            decode(frame);
        // The stage also gets the chunk directly, before and after AddVoiceHead(), and so meets
        // data that did not come out of Feed().
        decode(chunk);
        reframer.AddVoiceHead(&chunk);
        decode(chunk);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The order is part of the input format: a first byte of 7 leaves 1 and selects FuzzAmr.
    // Reordering or adding entries changes what stored inputs test.
    constexpr void (*kTargets[])(CByteReader&) = {FuzzVoice, FuzzAmr, FuzzStream};
    CByteReader input({data, size});
    kTargets[input.U8() % std::size(kTargets)](input);
    return 0;
}
