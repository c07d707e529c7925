#include "record/avi_record_sink.h"

#include "ztplayer/result.h"

namespace zt
{

uint32_t CAviRecordSink::Open(const char* path)
{
    m_path = path ? path : "";
    return 0;
}

uint32_t CAviRecordSink::Close()
{
    m_lead.Clear();
    m_hasKeyPicture = false;
    return AVIW_Close(m_writer.release()) == 0 ? 0 : ERR_OPERATE_FAILED;
}

uint32_t CAviRecordSink::SetVideoFormat(const VideoInfo* format, uint32_t* stream)
{
    if (!format || !stream)
        return ERR_NULL_POINTER;
    m_video = ToContainerInfo(*format);
    *stream = kAviWriterVideoStream;
    return 0;
}

uint32_t CAviRecordSink::SetAudioFormat(const AudioFormat* format, uint32_t* stream)
{
    if (!format || !stream)
        return ERR_NULL_POINTER;
    m_audio = ToContainerInfo(*format);
    *stream = kAviWriterAudioStream;
    return 0;
}

uint32_t CAviRecordSink::Begin()
{
    End();
    m_writer.reset(AVIW_Create(m_path.c_str(), &m_video, &m_audio, m_files));
    return m_writer ? 0 : ERR_NULL_POINTER;
}

uint32_t CAviRecordSink::Write(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length, uint32_t keyFlag)
{
    if (!data || !m_writer)
        return ERR_NULL_POINTER;
    const std::span unit(data, length);
    if (stream != kAviWriterVideoStream || m_video.eClass != AVI_VIDEO_H264)
        return WriteChunk(stream, timeMs, {}, unit, keyFlag);
    return WriteH264(timeMs, unit, keyFlag);
}

// Each chunk of the video stream lasts a frame period, so one that holds no picture would slow the recording down;
// and a picture before the first key picture refers to parameter sets and pictures that the file does not hold.
uint32_t CAviRecordSink::WriteH264(uint64_t timeMs, std::span<const uint8_t> unit, uint32_t keyFlag)
{
    if (CPictureLead::LacksAPicture(unit))
    {
        if (m_lead.Hold(unit))
            return 0;
        keyFlag = 0;
    }
    uint32_t result = 0;
    if (!m_lead.FitsBefore(unit))
    {
        // Rather than make a chunk that a reader refuses, the units held go in one of their own.
        if (m_hasKeyPicture)
            result = WriteChunk(kAviWriterVideoStream, timeMs, {}, m_lead.Bytes(), 0);
        m_lead.Clear();
    }
    m_hasKeyPicture = m_hasKeyPicture || keyFlag == 1;
    if (m_hasKeyPicture)
    {
        const uint32_t written = WriteChunk(kAviWriterVideoStream, timeMs, m_lead.Bytes(), unit, keyFlag);
        result = result != 0 ? result : written;
    }
    m_lead.Clear();
    return result;
}

uint32_t CAviRecordSink::WriteChunk(uint32_t stream, uint64_t timeMs, std::span<const uint8_t> lead,
                                    std::span<const uint8_t> payload, uint32_t keyFlag)
{
    const ChunkFrame frame{.s64Time = static_cast<int64_t>(timeMs),
                           .pu8Data = payload.data(),
                           .u32Length = static_cast<uint32_t>(payload.size()),
                           .u32Stream = stream,
                           .u32KeyFlag = keyFlag};
    return AVIW_WriteFrame(m_writer.get(), &frame, lead) == 0 ? 0 : ERR_UNSPECIFIED;
}

uint32_t CAviRecordSink::End()
{
    return Close();
}

} // namespace zt
