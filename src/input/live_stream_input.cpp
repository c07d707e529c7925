#include "input/live_stream_input.h"

#include "audio/audio_decode_stage.h"
#include "audio/audio_reframer.h"
#include "base/bytes.h"
#include "base/frame_desc.h"
#include "input/h264_frame_parser.h"
#include "input/jpeg_frame_parser.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

/// A recorder puts a head of its own before each audio packet.
constexpr size_t kAudioPacketHeadBytes = 4;

/// A ring that grows for frames longer than it was made for holds this many of them, as the rings chosen by width
/// do of the frames that they were chosen for.
constexpr uint64_t kLargeFramesPerRing = 4;
constexpr uint32_t kRingGrowthStep = 64 << 10;

std::unique_ptr<IStreamParser> MakeParser(uint32_t videoType)
{
    switch (videoType)
    {
    case VIDEO_TYPE_H264:
        return std::make_unique<CH264FrameParser>();
    case VIDEO_TYPE_MJPEG:
        return std::make_unique<CJpegFrameParser>();
    case VIDEO_TYPE_MPEG4:
        return std::make_unique<CNullFrameParser>();
    default:
        return nullptr;
    }
}

} // namespace

CLiveStreamInput::CLiveStreamInput() = default;
CLiveStreamInput::~CLiveStreamInput() = default;

uint32_t CLiveStreamInput::SetVideoRing(CPacketRing* ring)
{
    if (!ring)
        return ERR_NULL_POINTER;
    m_ring = ring;
    return 0;
}

uint32_t CLiveStreamInput::SetRecordHook(IRecordHook* hook)
{
    if (!hook)
        return ERR_NULL_POINTER;
    m_hook = hook;
    return 0;
}

uint32_t CLiveStreamInput::SetAudioDecodeStage(CAudioDecodeStage* stage)
{
    m_audioStage = stage;
    return 0;
}

uint32_t CLiveStreamInput::SetStreamFormat(const VideoInfo* video, const AudioFormat* audio)
{
    if (!video)
        return ERR_NULL_POINTER;
    std::unique_ptr<IStreamParser> parser = MakeParser(video->u32VideoType);
    if (!parser)
        return ERR_INVALID_PARAM;

    Reset();
    if (const uint32_t result = parser->Init(video->u32Width))
        return result;
    m_ordinaryFrameBytes = OrdinaryFrameBytes(*video);
    if (video->u32VideoType == VIDEO_TYPE_H264)
    {
        m_buffer = CParseBuffer(CH264FrameParser::WindowBytes(video->u32Width));
        if (m_buffer.Capacity() == 0)
            return ERR_NULL_POINTER;
    }
    m_parser = std::move(parser);

    // Sound that cannot be framed must not stop the picture: the re-framer then refuses every packet.
    m_reframer = std::make_unique<CAudioReframer>();
    m_reframer->Setup(audio);
    return 0;
}

uint32_t CLiveStreamInput::OrdinaryFrameBytes(const VideoInfo& video)
{
    return video.u32VideoType == VIDEO_TYPE_H264 ? CH264FrameParser::OrdinaryFrameBytes(video.u32Width)
                                                 : kMaxFrameBytes;
}

void CLiveStreamInput::SetAudioRawMode(uint32_t raw)
{
    m_audioRaw = raw != 0;
}

uint32_t CLiveStreamInput::SetDropThreshold(int32_t threshold)
{
    m_dropThreshold = threshold;
    return 0;
}

uint32_t CLiveStreamInput::SetFlowControlOff(uint32_t off)
{
    m_flowControlOff = off;
    return 0;
}

uint32_t CLiveStreamInput::GetFlowControlOff(uint32_t* off) const
{
    if (!off)
        return ERR_NULL_POINTER;
    *off = m_flowControlOff;
    return 0;
}

uint32_t CLiveStreamInput::Reset()
{
    m_parser.reset();
    m_buffer = {};
    m_gate = {};
    m_reframer.reset();
    return 0;
}

uint32_t CLiveStreamInput::PushVideo(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh)
{
    if (!data || !m_ring)
        return ERR_NULL_POINTER;
    if (length < 1 || length > kMaxVideoPush)
        return ERR_INVALID_PARAM;
    const std::span bytes(data, static_cast<size_t>(length));
    if (sizeof(RingRecord) + bytes.size() > m_ring->FreeBytes())
        return ERR_INPUT_BUFFER_FULL;
    if (!m_parser)
        return ERR_NULL_POINTER;

    uint32_t recordState = RECORD_STOPPED;
    if (m_hook)
        m_hook->GetState(&recordState);
    m_recording = recordState == RECORD_RUNNING;
    FlowControl();

    if (m_buffer.Capacity() > 0)
        CutThroughBuffer(bytes, JoinWords(timeLow, timeHigh));
    else
        CutFrames(bytes, JoinWords(timeLow, timeHigh));
    return 0;
}

void CLiveStreamInput::FlowControl()
{
    if (m_flowControlOff != 0)
        m_gate.Open();
    else if (m_gate.BeginPush(static_cast<int32_t>(m_ring->UsedPercent()), m_dropThreshold))
        m_ring->Reset();
}

// When memory is short the ring stays as it was, and the frame may find no room in it.
void CLiveStreamInput::MakeRingHold(size_t frameBytes)
{
    const uint64_t recordBytes = sizeof(RingRecord) + RoundUp<uint64_t>(frameBytes, sizeof(uint32_t));
    const uint64_t ringBytes = RoundUp(kLargeFramesPerRing * recordBytes, kRingGrowthStep);
    if (ringBytes > m_ring->Size())
        m_ring->Grow(static_cast<uint32_t>(ringBytes));
}

// Every round makes room: the parser consumes from the buffer, or it grows, or the unit that fills it is given up.
void CLiveStreamInput::CutThroughBuffer(std::span<const uint8_t> bytes, uint64_t time)
{
    while (!bytes.empty())
    {
        bytes = bytes.subspan(m_buffer.Append(bytes));
        size_t consumed = CutFrames(m_buffer.Held(), time);
        if (consumed == 0 && m_buffer.Full() && !GrowBuffer())
        {
            m_gate.NoteEmptyUnit();
            consumed = m_parser->Discard().advance;
        }
        m_buffer.Consume(consumed);
    }
}

// A unit longer than the window is held whole as far as kMaxFrameBytes and memory allow; beyond, it is lost.
bool CLiveStreamInput::GrowBuffer()
{
    constexpr size_t kMostBytes = CH264FrameParser::kMaxHeldBytes;
    const size_t capacity = m_buffer.Capacity();
    return capacity < kMostBytes && m_buffer.Grow(GrownSize(capacity, capacity + 1, kMostBytes));
}

size_t CLiveStreamInput::CutFrames(std::span<const uint8_t> bytes, uint64_t time)
{
    size_t consumed = 0;
    while (consumed < bytes.size())
    {
        const std::optional<ParsedUnit> unit = m_parser->Parse(bytes.subspan(consumed));
        if (!unit)
            break;
        if (unit->frame.empty())
            m_gate.NoteEmptyUnit();
        else
            DeliverVideo(*unit, time);
        consumed += unit->advance;
    }
    return consumed;
}

// The recording comes before the gate: a slow display must not cost it a frame.
void CLiveStreamInput::DeliverVideo(const ParsedUnit& unit, uint64_t time)
{
    const auto length = static_cast<uint32_t>(unit.frame.size());
    if (m_recording)
    {
        const std::span<const uint8_t> recorded = unit.frame.subspan(unit.decoderLead);
        m_hook->WriteVideo(recorded.data(), static_cast<uint32_t>(recorded.size()), LowWord(time), HighWord(time),
                           unit.key);
    }
    if (!(unit.delimiter ? m_gate.AdmitsDelimiter() : m_gate.Admit(unit.key)))
        return;
    if (length > m_ordinaryFrameBytes)
        MakeRingHold(length);
    m_ring->Put(unit.frame.data(), length, LowWord(time), unit.key);
}

uint32_t CLiveStreamInput::PushAudio(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh)
{
    if (!data || !m_reframer)
        return ERR_NULL_POINTER;
    if (length < 1 || length > kMaxAudioPush)
        return ERR_INVALID_PARAM;

    const std::span packet(data, static_cast<size_t>(length));
    const uint64_t time = JoinWords(timeLow, timeHigh);
    if (m_audioRaw)
        return DeliverAudio(packet, time);
    return packet.size() > kAudioPacketHeadBytes ? ReframeAudio(packet.subspan(kAudioPacketHeadBytes), time) : 0;
}

uint32_t CLiveStreamInput::ReframeAudio(std::span<const uint8_t> packet, uint64_t time)
{
    CFrameDesc chunk;
    chunk.info.s64Time = static_cast<int64_t>(time);
    chunk.info.pu8Data = const_cast<uint8_t*>(packet.data());
    chunk.info.u32Length = static_cast<uint32_t>(packet.size());

    // The frames behind a failed one are taken too: while it holds a whole frame the re-framer refuses all input.
    uint32_t firstFailure = 0;
    CFrameDesc frame;
    for (uint32_t fed = m_reframer->Feed(&chunk, &frame); fed == 0; fed = m_reframer->Feed(nullptr, &frame))
    {
        const uint32_t result = DeliverAudio(frame.info.Bytes(), static_cast<uint64_t>(frame.info.s64Time));
        if (firstFailure == 0)
            firstFailure = result;
    }
    return firstFailure;
}

uint32_t CLiveStreamInput::DeliverAudio(std::span<const uint8_t> frame, uint64_t time)
{
    const auto length = static_cast<uint32_t>(frame.size());
    if (m_recording)
        m_hook->WriteAudio(frame.data(), length, LowWord(time), HighWord(time), 0);
    if (!m_audioStage)
        return ERR_NULL_POINTER;
    return m_audioStage->DecodeAndQueue(frame.data(), length, LowWord(time), HighWord(time));
}

} // namespace zt
