/*
 * Serves a device recording through the container-source interface by passing each request to the
 * RECF_ functions on one reader handle. OpenReader fills the handle and Close empties it; the
 * other calls test it before use, so without a reader they give an error, a zero or kNoStream.
 */
#include "input/rec_file_source.h"

namespace zt
{

std::optional<CContainerSource::Description> CRecFileSource::OpenReader(const char* path, IFileSystem& files)
{
    m_reader = RECF_Open(path, files);
    if (!m_reader)
        return std::nullopt;
    return Description{RECF_GetFileInfo(*m_reader), RECF_GetVideoInfo(*m_reader), RECF_GetAudioInfo(*m_reader)};
}

uint32_t CRecFileSource::Close()
{
    m_reader.reset();
    return 0;
}

uint32_t CRecFileSource::GetFileAttr(FileAttr& attr, const PlayBackAttr& playBack)
{
    // Runs before the assignments below, so that these have the last word.
    CContainerSource::GetFileAttr(attr, playBack);
    attr.u32Hours = 0;
    attr.u32Minutes = 0;
    // A seek goes to a key video chunk.
    attr.u32Seekable = attr.u32VideoStream != kNoStream;
    // u64Seconds receives a byte count here, the same unit that SeekPosition and GetPosition use.
    return GetFileSize(attr.u64Seconds);
}

ChunkResult CRecFileSource::ReadChunk(ChunkFrame& chunk)
{
    return m_reader ? RECF_ReadChunk(*m_reader, chunk) : CHUNK_FAILED;
}

uint32_t CRecFileSource::GetAudioStream(AudioFormat& audio)
{
    const uint32_t stream = m_reader ? RECF_GetFileInfo(*m_reader).u32AudioStream : kNoStream;
    if (stream != kNoStream)
        CopyAudio(RECF_GetAudioInfo(*m_reader), audio);
    return stream;
}

uint32_t CRecFileSource::SeekPosition(uint64_t& position)
{
    return m_reader && RECF_SeekPosition(*m_reader, position) ? 0 : ERR_UNSPECIFIED;
}

uint32_t CRecFileSource::GetFileSize(uint64_t& size)
{
    size = m_reader ? RECF_GetFileSize(*m_reader) : 0;
    return m_reader ? 0 : ERR_NULL_POINTER;
}

uint32_t CRecFileSource::GetPosition(uint64_t& position)
{
    position = m_reader ? RECF_GetPosition(*m_reader) : 0;
    return m_reader ? 0 : ERR_NULL_POINTER;
}

} // namespace zt
