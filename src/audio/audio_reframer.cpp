/*
 * Collects chunks of coded audio and gives them out one decoder frame at a time. Setup derives the
 * frame size, duration and buffer capacity from the format. Feed then appends a chunk behind the
 * held bytes and emits one frame from their front. m_held is a view into m_buffer that shrinks
 * from the front with each frame, and the next chunk moves what is left back to the start.
 */
#include "audio/audio_reframer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "audio/coded_format.h"
#include "audio/pcm_ring.h"
#include "codecs/voice_frame.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

using Framing = CAudioReframer::Framing;

constexpr uint32_t kFramesPerSecond = 25;
constexpr uint32_t kFrameDuration = kTicksPerSecond / kFramesPerSecond;
constexpr uint32_t kBufferedFrames = 100;
constexpr uint32_t kAdpcmFrameBytes = 168;
constexpr uint32_t kMaxVoicePayloadBytes = VOICE_MAX_INPUT_FRAME_SIZE - kVoiceHeadBytes;

/// Frames of 40 ms where the decoder takes them: a multiple of step, and at most limit. Otherwise 40 ms are cut into
/// the fewest equal parts that are not too long, and the part is rounded down to a step.
Framing CutByBitRate(uint32_t bitRate, uint32_t step, uint32_t limit, bool hasVoiceHead)
{
    const uint32_t nominal = bitRate / (CHAR_BIT * kFramesPerSecond);
    // PCM without channels gives a step of 0, which would be a divisor below. The empty Framing
    // has capacity 0, which Setup reports as ERR_INVALID_PARAM.
    if (nominal == 0 || step == 0 || step > limit)
        return {};
    // Rounded up, so that no part exceeds the limit. PCM at 3072000 bit/s has a nominal 15360
    // bytes; with a limit of 7680 that makes 2 parts of 7680 bytes, each lasting half of
    // kFrameDuration.
    const uint32_t parts = (nominal + limit - 1) / limit;
    // A rate too low to fill one step still gets a whole step, which fits because step is at most
    // limit.
    const uint32_t size = std::max(nominal / parts / step, 1u) * step;
    return {size, static_cast<uint32_t>(uint64_t{kFrameDuration} * size / nominal),
            kBufferedFrames * std::clamp(nominal, size, kMaxAudioFrameBytes), hasVoiceHead};
}

Framing CutAmr(uint32_t blockAlign)
{
    constexpr uint32_t kAmrFramesPerCut = 2;
    // With another block size the cut is one frame, not two, and lasts half as long; frameSize 0
    // has NextFrameSize read each frame's first byte. A block size of 32 gives cuts of 64 bytes.
    if (!IsAmrSpeechFrameSize(blockAlign))
        return {0, kFrameDuration / kAmrFramesPerCut, kBufferedFrames * kAmrFramesPerCut * AMR_MAX_FRAME_SIZE};
    const uint32_t size = kAmrFramesPerCut * blockAlign;
    return {size, kFrameDuration, kBufferedFrames * size};
}

/// Nothing for a type that is not decoded; no capacity for a format that gives no frame size.
std::optional<Framing> FramingOf(const AudioFormat& format)
{
    constexpr uint32_t kMaxG711Bytes = VOICE_MAX_SAMPLES / kVoiceSampleStep * kVoiceSampleStep;
    switch (format.u32AudioType)
    {
    case AUDIO_TYPE_G711A:
    case AUDIO_TYPE_G711U:
        return CutByBitRate(format.u32BitRate, kVoiceSampleStep, kMaxG711Bytes, true);
    case AUDIO_TYPE_G726:
        return CutByBitRate(format.u32BitRate, kVoiceWordBytes, kMaxVoicePayloadBytes, true);
    case AUDIO_TYPE_PCM:
        return CutByBitRate(format.u32BitRate, PcmFormatOf(format).u32BlockAlign, kMaxAudioFrameBytes, false);
    case AUDIO_TYPE_ADPCM:
        // With duration 0 the clock does not advance by itself: frames that start in the same
        // chunk all carry that chunk's time.
        return Framing{kAdpcmFrameBytes, 0, kBufferedFrames * kAdpcmFrameBytes, true};
    case AUDIO_TYPE_AMR:
        return CutAmr(format.u32BlockAlign);
    default:
        return std::nullopt;
    }
}

} // namespace

uint32_t CAudioReframer::Setup(const AudioFormat* format)
{
    if (!format)
        return ERR_NULL_POINTER;
    // Done before the format is judged, so a failure below leaves no buffer, and Feed refuses
    // chunks without one.
    Release();

    const std::optional<Framing> framing = FramingOf(*format);
    if (!framing)
        return ERR_UNSUPPORTED_CODEC;
    if (framing->capacity == 0)
        return ERR_INVALID_PARAM;
    m_buffer = CAlignedBuffer<>(framing->capacity);
    if (!m_buffer)
        return ERR_NULL_POINTER;
    m_framing = *framing;
    return 0;
}

uint32_t CAudioReframer::Release()
{
    m_framing = {};
    m_buffer = {};
    // Drop also clears m_held, which would otherwise still point into the buffer just given up.
    return Drop();
}

uint32_t CAudioReframer::Drop()
{
    m_held = {};
    m_clock = 0;
    return 0;
}

uint32_t CAudioReframer::Feed(const CFrameDesc* in, CFrameDesc* out)
{
    if (!out)
        return ERR_NULL_POINTER;

    const size_t pending = m_held.size();
    const uint64_t chunkTime = in ? in->info.s64Time : 0;
    if (in)
    {
        // A refusal changes neither the held bytes nor the clock, so the caller can drain the
        // whole frames and offer the same chunk again.
        if (!m_buffer || HoldsFrame() || in->info.u32Length > m_buffer.Size() - pending)
            return ERR_OPERATE_FAILED;
        Append(in->info.Bytes());
        if (pending == 0)
            m_clock = chunkTime;
    }
    if (!HoldsFrame())
        return ERR_NEED_MORE_DATA;

    // Read before Emit moves m_held past this frame. If 120 of 320 bytes were pending, the chunk
    // supplied 200, so the next frame starts 200/320 of a duration after the chunk's time: 25 ms
    // of 40.
    const size_t frameSize = NextFrameSize();
    Emit(*out);
    // A frame that the chunk completed keeps the running clock; the next is timed by its place in the chunk.
    if (in && pending != 0)
        m_clock = chunkTime + uint64_t{m_framing.duration} * (frameSize - pending) / frameSize;
    return 0;
}

uint32_t CAudioReframer::AddVoiceHead(CFrameDesc* frame)
{
    if (!frame)
        return ERR_NULL_POINTER;
    if (!m_framing.hasVoiceHead)
        return 0;
    FrameInfo& info = frame->info;
    if (info.u32Length > kMaxVoicePayloadBytes)
        return ERR_INVALID_PARAM;

    // The copy comes before info is changed, because Bytes() still reads the old pointer and
    // length.
    std::ranges::copy(info.Bytes(), m_voiceFrame.begin() + kVoiceHeadBytes);
    VOICE_WriteHead(m_voiceFrame.data(), info.u32Length);
    info.pu8Data = m_voiceFrame.data();
    info.u32Length += kVoiceHeadBytes;
    return 0;
}

// AMR_Get_Length leaves out the first byte, hence the 1. With frameSize 0 this reads
// m_held.front(), so bytes must be held; HoldsFrame checks that first.
size_t CAudioReframer::NextFrameSize() const
{
    if (m_framing.frameSize != 0)
        return m_framing.frameSize;
    // A byte that starts no AMR frame goes out alone, for the decoder to refuse.
    return 1 + std::max(AMR_Get_Length(AMR_FORMAT_MMS, m_held.front()), 0);
}

bool CAudioReframer::HoldsFrame() const
{
    return !m_held.empty() && m_held.size() >= NextFrameSize();
}

void CAudioReframer::Append(std::span<const uint8_t> chunk)
{
    // The ranges may overlap, hence memmove. Closing the gap at the front is what lets Feed check
    // room by the number of held bytes alone.
    if (!m_held.empty())
        std::memmove(m_buffer.Data(), m_held.data(), m_held.size());
    std::ranges::copy(chunk, m_buffer.Data() + m_held.size());
    m_held = m_buffer.Span().first(m_held.size() + chunk.size());
}

void CAudioReframer::Emit(CFrameDesc& out)
{
    const size_t frameSize = NextFrameSize();
    out.info.s64Time = static_cast<int64_t>(m_clock);
    out.info.pu8Data = m_held.data();
    out.info.u32Length = static_cast<uint32_t>(frameSize);
    out.info.u32Duration = m_framing.duration;
    AddVoiceHead(&out);

    m_held = m_held.subspan(frameSize);
    m_clock += m_framing.duration;
}

} // namespace zt
