#include "asf/stream_writer.h"

#include "asf/codec_id.h"
#include "asf/muxer.h"
#include "asf/result.h"
#include "base/frame_desc.h"
#include "base/mem_util.h"

namespace zt
{

void CAsfStreamWriter::Start(uint64_t firstTime)
{
    m_started = true;
    m_firstTime = firstTime;
}

uint32_t CAsfStreamWriter::Send(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey)
{
    if (!m_muxer)
        return ASF_ERR_SDK_FAILED;
    return m_muxer->WriteSample(stream, ToSampleTime(timeMs), bytes, isKey) ? 0 : ASF_ERR_WRITE_FAILED;
}

// A clock that steps back, or leaps beyond what the file can hold, is rebased: the stream goes on from where it was.
// A time before the first one wraps, and counts as such a leap.
uint64_t CAsfStreamWriter::ToSampleTime(uint64_t timeMs)
{
    const uint64_t sampleTime = m_timeBase - m_firstTime + timeMs;
    if (sampleTime >= m_lastTime && sampleTime <= asf::CMuxer::kMaxTimeMs)
    {
        m_lastTime = sampleTime;
    }
    else
    {
        m_timeBase = m_lastTime;
        m_firstTime = timeMs;
    }
    return m_lastTime * kTicksPerMs;
}

uint32_t CAsfVideoStreamWriter::Write(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey)
{
    if (!HasStarted())
    {
        if (!isKey)
            return 0;
        Start(timeMs);
    }
    return Send(stream, timeMs, bytes, isKey);
}

uint32_t CAsfAudioStreamWriter::Write(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey)
{
    if (!HasStarted())
    {
        if (m_partner && !m_partner->HasStarted())
            return 0;
        Start(m_partner ? m_partner->FirstTime() : timeMs);
    }
    return Send(stream, timeMs, bytes, isKey);
}

uint32_t CAsfAmrStreamWriter::Write(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> bytes, bool isKey)
{
    m_padded.assign(bytes.begin(), bytes.end());
    m_padded.resize(RoundUp(bytes.size(), m_blockAlign));
    return CAsfAudioStreamWriter::Write(stream, timeMs, m_padded, isKey);
}

CAsfStreamWriterPair::CAsfStreamWriterPair(const asf::Profile& profile, asf::CMuxer& muxer)
{
    if (profile.videoStream != 0)
    {
        m_video = std::make_unique<CAsfVideoStreamWriter>();
        m_video->AttachWriter(&muxer);
    }
    if (profile.audioStream != 0)
    {
        if (profile.audio.codecId == ASF_CODEC_AMR)
            m_audio = std::make_unique<CAsfAmrStreamWriter>(profile.audio.blockAlign);
        else
            m_audio = std::make_unique<CAsfAudioStreamWriter>();
        m_audio->AttachWriter(&muxer);
        m_audio->SetPartner(m_video.get());
    }
}

} // namespace zt
