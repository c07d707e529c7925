/*
 * Adapts the ASFR_ reader functions to IFileSource. Open creates the reader and fills m_info, and
 * the attribute, video and audio queries then answer from that copy without touching the file, so
 * they mean something only after a successful Open. ReadFrame and SeekTime go to the reader and
 * pass its result codes through MapResult.
 */
#include "input/asf_file_source.h"

#include "base/code_table.h"
#include "base/fixed_text.h"

namespace zt
{
namespace
{

constexpr CodeRow<AsfCodecId, uint32_t> kVideoTypes[] = {
    {ASF_CODEC_H264, VIDEO_TYPE_H264}, {ASF_CODEC_MPEG4, VIDEO_TYPE_MPEG4}, {ASF_CODEC_MJPEG, VIDEO_TYPE_MJPEG}};

constexpr CodeRow<AsfCodecId, uint32_t> kAudioTypes[] = {{ASF_CODEC_G711A, AUDIO_TYPE_G711A},
                                                         {ASF_CODEC_G711U, AUDIO_TYPE_G711U},
                                                         {ASF_CODEC_PCM, AUDIO_TYPE_PCM},
                                                         {ASF_CODEC_AMR, AUDIO_TYPE_AMR},
                                                         {ASF_CODEC_MPEG4_AUDIO, AUDIO_TYPE_MPEG4}};

uint32_t AudioTypeOf(const AsfMediaInfo& info)
{
    constexpr uint32_t kFewestG726Bits = 2;
    constexpr uint32_t kMostG726Bits = 5;
    // G.726 has to be told apart by its sample width, which is 2 to 5 bits. A width of 4 gives
    // AUDIO_TYPE_G726, while 0 or 8 falls back to AUDIO_TYPE_G711A.
    if (info.eAudioCodec != ASF_CODEC_G726)
        return FindValue(kAudioTypes, info.eAudioCodec, AUDIO_TYPE_NONE);
    const uint32_t bits = info.stAudio.u16BitsPerSample;
    return bits >= kFewestG726Bits && bits <= kMostG726Bits ? AUDIO_TYPE_G726 : AUDIO_TYPE_G711A;
}

} // namespace

uint32_t CAsfFileSource::Open(const char* path)
{
    if (!path)
        return ERR_NULL_POINTER;
    Close();
    const uint32_t result = ASFR_Open(m_reader, path, m_files);
    // The handle decides, not the result code: once a reader exists, a nonzero result is dropped
    // and the file counts as open.
    if (!m_reader)
        return MapResult(result);
    ASFR_GetInfo(m_reader.get(), m_info);
    m_path = path;
    // A trial seek to the start tells whether the file can be sought. Nothing has been read yet,
    // so it loses no position.
    m_seekable = ASFR_Seek(m_reader.get(), 0) == 0;
    return 0;
}

uint32_t CAsfFileSource::Close()
{
    m_reader.reset();
    m_seekable = false;
    return 0;
}

uint32_t CAsfFileSource::GetFileAttr(FileAttr& attr, const PlayBackAttr& /*playBack*/)
{
    attr = {};
    CopyText(attr.s8Name, m_info.s8Name);
    CopyText(attr.s8Path, m_info.s8Path);
    attr.u32Hours = m_info.u32Hours;
    attr.u32Minutes = m_info.u32Minutes;
    attr.u64Seconds = m_info.u32Seconds;
    attr.u32StreamCount = m_info.u32StreamCount;
    attr.u32VideoStream = m_info.u32VideoStream;
    attr.u32AudioStream = m_info.u32AudioStream;
    attr.u32Seekable = m_seekable;
    return 0;
}

uint32_t CAsfFileSource::ReadFrame(FrameInfo& frame)
{
    if (const uint32_t result = ASFR_ReadSample(m_reader.get(), frame))
        return MapResult(result);
    frame.u32Show = 1;
    return 0;
}

uint32_t CAsfFileSource::SeekTime(uint32_t /*mode*/, uint64_t milliseconds)
{
    return MapResult(ASFR_Seek(m_reader.get(), milliseconds));
}

uint32_t CAsfFileSource::IsSeekable(uint32_t& seekable)
{
    seekable = m_seekable;
    return 0;
}

uint32_t CAsfFileSource::GetVideoInfo(VideoInfo& video)
{
    // The initialisers go by position, height before width. A codec missing from the table gives
    // VIDEO_TYPE_NONE.
    video = {FindValue(kVideoTypes, m_info.eVideoCodec, VIDEO_TYPE_NONE), m_info.stVideo.u32Height,
             m_info.stVideo.u32Width, m_info.u32VideoBitRate, m_info.u32FrameRate};
    return 0;
}

uint32_t CAsfFileSource::GetAudioFormat(AudioFormat& audio)
{
    const WaveFormat& wave = m_info.stAudio;
    // The bit rate is derived from bytes per second: 8000 becomes 64000.
    audio = {.u32AudioType = AudioTypeOf(m_info),
             .u32SampleRate = wave.u32SampleRate,
             .u32BitsPerSample = wave.u16BitsPerSample,
             .u32BitRate = wave.u32BytesPerSecond * 8,
             .u32BlockAlign = wave.u16BlockAlign,
             .u32Channels = wave.u16Channels};
    return 0;
}

uint32_t CAsfFileSource::Rewind()
{
    if (m_seekable)
        return SeekTime(0, 0);
    // Open assigns m_path while it still uses its argument, so it gets a copy that does not point
    // into m_path.
    const std::string path = m_path;
    return Open(path.c_str());
}

} // namespace zt
