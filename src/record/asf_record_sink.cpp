#include "record/asf_record_sink.h"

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
    uint32_t unwanted = 0;
    return ASF_MapResult(ASFW_AddVideoStream(m_writer.get(), stream ? stream : &unwanted, &params));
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
    return ASF_MapResult(ASFW_WriteSample(m_writer.get(), stream, timeMs, data, length, keyFlag));
}

uint32_t CAsfRecordSink::End()
{
    return m_writer ? ASF_MapResult(ASFW_End(m_writer.get())) : ERR_NOT_ALLOWED;
}

} // namespace zt
