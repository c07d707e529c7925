#include "record/asf_record_sink.h"

#include <new>

#include "asf/codec_id.h"
#include "asf/result.h"
#include "base/code_table.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr uint32_t kBitsPerPixel = 16;

constexpr CodeRow<AsfCodecId, uint32_t> kVideoCodecs[] = {{ASF_CODEC_H264, VIDEO_TYPE_H264},
                                                          {ASF_CODEC_MJPEG, VIDEO_TYPE_MJPEG}};

/// Existing recordings declare A-law under the id of G.726, and the file source reads it back as A-law.
constexpr CodeRow<AsfCodecId, uint32_t> kAudioCodecs[] = {{ASF_CODEC_G726, AUDIO_TYPE_G711A},
                                                          {ASF_CODEC_G711U, AUDIO_TYPE_G711U},
                                                          {ASF_CODEC_G726, AUDIO_TYPE_G726},
                                                          {ASF_CODEC_AMR, AUDIO_TYPE_AMR},
                                                          {ASF_CODEC_PCM, AUDIO_TYPE_PCM}};

} // namespace

uint32_t CAsfRecordSink::Open(const char* path)
{
    return m_writer ? ERR_NOT_ALLOWED : ASF_MapResult(ASFW_Open(&m_writer, path, m_files));
}

uint32_t CAsfRecordSink::Close()
{
    m_writer.reset();
    m_videoStream = 0;
    m_isH264 = false;
    m_lead.Clear();
    return 0;
}

uint32_t CAsfRecordSink::SetVideoFormat(const VideoInfo* format, uint32_t* stream)
{
    if (!format)
        return ERR_NULL_POINTER;
    const AsfVideoParams params{.codecId = FindCode(kVideoCodecs, format->u32VideoType, ASF_CODEC_NONE),
                                .width = format->u32Width,
                                .height = format->u32Height,
                                .bitCount = kBitsPerPixel,
                                .bitRate = format->u32BitRate,
                                .frameRate = format->u32FrameRate};
    if (params.codecId == ASF_CODEC_NONE)
        return ERR_INVALID_PARAM;
    const uint32_t result = ASF_MapResult(ASFW_AddVideoStream(m_writer.get(), &m_videoStream, &params));
    if (result == 0)
    {
        m_isH264 = params.codecId == ASF_CODEC_H264;
        if (stream)
            *stream = m_videoStream;
    }
    return result;
}

uint32_t CAsfRecordSink::SetAudioFormat(const AudioFormat* format, uint32_t* stream)
{
    if (!format)
        return ERR_NULL_POINTER;
    const AsfAudioParams params{.codecId = FindCode(kAudioCodecs, format->u32AudioType, ASF_CODEC_NONE),
                                .channels = format->u32Channels,
                                .sampleRate = format->u32SampleRate,
                                .bytesPerSecond = format->u32BitRate / 8,
                                .blockAlign = static_cast<uint16_t>(format->u32BlockAlign),
                                .bitsPerSample = static_cast<uint16_t>(format->u32BitsPerSample)};
    if (params.codecId == ASF_CODEC_NONE)
        return ERR_INVALID_PARAM;
    uint32_t unwanted = 0;
    return ASF_MapResult(ASFW_AddAudioStream(m_writer.get(), stream ? stream : &unwanted, &params));
}

uint32_t CAsfRecordSink::Begin()
{
    return m_writer ? ASF_MapResult(ASFW_Begin(m_writer.get())) : ERR_NOT_ALLOWED;
}

uint32_t CAsfRecordSink::Write(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length, uint32_t keyFlag)
{
    // A frame that the writer refuses goes to it as it is, so that it tells why.
    const bool wellFormed = data && length != 0 && keyFlag <= 1;
    if (wellFormed && TakesPictures(stream))
        return WriteVideo(timeMs, {data, length}, keyFlag);
    return ASF_MapResult(ASFW_WriteSample(m_writer.get(), stream, timeMs, data, length, keyFlag));
}

bool CAsfRecordSink::TakesPictures(uint32_t stream) const
{
    return m_isH264 && stream == m_videoStream && m_writer->GetState() == CAsfWriter::State::Writing;
}

// Players refuse a sample that holds no picture, and the delimiter of a picture that never came would end the
// recording with one.
uint32_t CAsfRecordSink::WriteVideo(uint64_t timeMs, std::span<const uint8_t> unit, uint32_t keyFlag)
{
    if (CPictureLead::LacksAPicture(unit))
    {
        if (m_lead.Hold(unit))
            return 0;
        keyFlag = 0;
    }
    if (!m_lead.FitsBefore(unit))
    {
        // Rather than make a sample that a reader refuses, the units held go as one of their own.
        const uint32_t result = WriteVideoSample(timeMs, m_lead.Bytes(), 0);
        m_lead.Clear();
        const uint32_t written = WriteVideoSample(timeMs, unit, keyFlag);
        return result != 0 ? result : written;
    }
    if (m_lead.Bytes().empty())
        return WriteVideoSample(timeMs, unit, keyFlag);

    const std::span<const uint8_t> lead = m_lead.Bytes();
    try
    {
        m_sample.assign(lead.begin(), lead.end());
        m_sample.insert(m_sample.end(), unit.begin(), unit.end());
    }
    catch (const std::bad_alloc&)
    {
        m_lead.Clear();
        return ASF_MapResult(ASF_ERR_NO_MEMORY);
    }
    m_lead.Clear();
    return WriteVideoSample(timeMs, m_sample, keyFlag);
}

uint32_t CAsfRecordSink::WriteVideoSample(uint64_t timeMs, std::span<const uint8_t> bytes, uint32_t keyFlag)
{
    const auto length = static_cast<uint32_t>(bytes.size());
    return ASF_MapResult(ASFW_WriteSample(m_writer.get(), m_videoStream, timeMs, bytes.data(), length, keyFlag));
}

uint32_t CAsfRecordSink::End()
{
    return m_writer ? ASF_MapResult(ASFW_End(m_writer.get())) : ERR_NOT_ALLOWED;
}

} // namespace zt
