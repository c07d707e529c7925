/*
 * Plugs the AVIR_ functions into CContainerSource: OpenReader fills m_reader and hands over the
 * three descriptions, while reads and seeks report failure as long as m_reader is empty, as it is
 * after Close or a failed open.
 */
#include "input/avi_file_source.h"

namespace zt
{

std::optional<CContainerSource::Description> CAviFileSource::OpenReader(const char* path, IFileSystem& files)
{
    m_reader = AVIR_Open(path, files);
    if (!m_reader)
        return std::nullopt;
    return Description{AVIR_GetFileInfo(*m_reader), AVIR_GetVideoInfo(*m_reader), AVIR_GetAudioInfo(*m_reader)};
}

uint32_t CAviFileSource::Close()
{
    m_reader.reset();
    return 0;
}

ChunkResult CAviFileSource::ReadChunk(ChunkFrame& chunk)
{
    return m_reader ? AVIR_ReadChunk(*m_reader, chunk) : CHUNK_FAILED;
}

uint32_t CAviFileSource::SeekTime(uint32_t /*mode*/, uint64_t milliseconds)
{
    return m_reader && AVIR_SeekTime(*m_reader, milliseconds) ? 0 : ERR_UNSPECIFIED;
}

} // namespace zt
