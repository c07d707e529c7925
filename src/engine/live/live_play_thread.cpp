#include "engine/live/live_play_thread.h"

#include <new>

#include "base/bytes.h"
#include "base/stream_formats.h"
#include "decode/video_decode_stage.h"
#include "display/video_renderer.h"
#include "engine/live/live_pacing.h"
#include "input/live_stream_input.h"
#include "platform/clock.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr uint32_t kFirstPeriod = 5;
constexpr uint32_t kDropPeriod = 100;
constexpr uint32_t kPacketsPerStep = 3;
constexpr uint32_t kEmptyTicksPerRepaint = 9;

} // namespace

CLivePlayThread::CLivePlayThread(const Setup& setup, uint32_t streamMode)
    : m_setup(setup), m_packetBuffer(setup.packetBytes), m_streamMode(streamMode)
{
    if (!m_packetBuffer || setup.components.decodeStage.GetDecoder(&m_decoder) != 0)
        throw std::bad_alloc();
    m_thread = std::thread(&CLivePlayThread::Run, this);
}

CLivePlayThread::~CLivePlayThread()
{
    m_quit = true;
    m_timer.Interrupt();
    m_thread.join();
}

void CLivePlayThread::Run()
{
    uint32_t sleep = kFirstPeriod;
    while (m_timer.Wait(std::chrono::milliseconds(sleep)) && !m_quit)
    {
        const uint32_t start = TickCountMs();
        const uint32_t period = Tick(m_streamMode);
        const uint32_t spent = TickCountMs() - start + 1;
        sleep = period > spent ? period - spent : 1;
    }
}

uint32_t CLivePlayThread::Tick(uint32_t mode)
{
    if (mode == STREAM_MODE_DROP)
    {
        m_setup.ring.DropHead();
        return kDropPeriod;
    }

    const bool show = mode != STREAM_MODE_DECODE;
    if (m_fieldSignal == FIELD_SIGNAL_FIRST)
        DecodeStep(show);
    DecodeStep(show);
    return NextPeriod();
}

uint32_t CLivePlayThread::NextPeriod() const
{
    uint32_t flowControlOff = 0;
    m_setup.input.GetFlowControlOff(&flowControlOff);
    if (flowControlOff)
        return m_setup.nominalInterval;
    return PacingPeriod(m_previousTime, m_lastTime, m_setup.nominalInterval, m_setup.ring.RecordCount());
}

void CLivePlayThread::DecodeStep(bool show)
{
    // A frame without data asks for a picture that the decoder still holds.
    bool decoded = DecodeAndDraw(CFrameDesc(), show);
    for (uint32_t round = 0; !decoded && round < kPacketsPerStep; ++round)
    {
        if (!TakePacket())
        {
            OnEmptyRing(show);
            break;
        }
        decoded = DecodeAndDraw(m_packet, show);
    }
    m_setup.statistics.CountFrame(decoded ? 1 : 0, TickCountMs());
}

bool CLivePlayThread::TakePacket()
{
    uint32_t length = 0;
    uint32_t result = 0;
    while ((result = m_setup.ring.Get(m_packetBuffer.Data(), static_cast<uint32_t>(m_packetBuffer.Size()), &length)) ==
           ERR_OPERATE_FAILED)
    {
        // Without the memory for it the frame is lost, and the stream goes on with the next.
        if (!m_packetBuffer.Reserve(length, kMaxFrameBytes + RingRecord::kAttributeBytes))
            m_setup.ring.DropHead();
    }
    const bool taken = result == 0;
    m_setup.statistics.CountBytes(taken ? length : 0, TickCountMs());
    if (!taken)
        return false;

    const std::span<uint8_t> buffer = m_packetBuffer.Span();
    CByteReader attributes(buffer);
    m_packet.info.s64Time = attributes.U32();
    m_packet.info.u32KeyFlag = attributes.U32();
    m_packet.info.pu8Data = buffer.data() + RingRecord::kAttributeBytes;
    m_packet.info.u32Length = length - RingRecord::kAttributeBytes;
    return true;
}

// While the stream stalls, the window is kept from going blank when something has covered it.
void CLivePlayThread::OnEmptyRing(bool show)
{
    if (m_emptyTicks >= kEmptyTicksPerRepaint)
    {
        if (show)
            m_setup.components.renderer.Repaint();
        m_emptyTicks = 0;
    }
    ++m_emptyTicks;
}

bool CLivePlayThread::DecodeAndDraw(const CFrameDesc& frame, bool show)
{
    m_picture.Reset();
    if (m_decoder->Decode(&frame, &m_picture, DECODE_FLAG_NONE) != 0)
        return false;

    m_previousTime = std::exchange(m_lastTime, JoinWords(m_picture.picture.u32TimeLow, m_picture.picture.u32TimeHigh));
    m_emptyTicks = 0;
    m_fieldSignal = show ? m_picture.info.u32KeyFlag : FIELD_SIGNAL_FRAME;
    if (show)
        Draw();
    return true;
}

void CLivePlayThread::Draw()
{
    const PlayComponents& components = m_setup.components;
    if (m_fieldSignal == FIELD_SIGNAL_FRAME)
        components.renderer.Draw(m_picture.picture);
    else if (components.decodeStage.DeinterlacePicture(&m_picture, &m_merged) == 0 &&
             m_fieldSignal == FIELD_SIGNAL_SECOND)
        components.renderer.Draw(m_merged.picture);
}

} // namespace zt
