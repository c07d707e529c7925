/*
 * Presents a container reader to the player in the player's own records. Open has the derived
 * class open the file and keeps the description it returns; the getters answer from that copy, and
 * only ReadFrame goes back to the reader. They describe a file only after a successful Open.
 */
#include "input/container_source.h"

#include "base/fixed_text.h"

namespace zt
{

uint32_t CContainerSource::Open(const char* path)
{
    const std::optional<Description> description = OpenReader(path, m_files);
    // A failed open keeps the earlier description and path, although no reader is open by then.
    if (!description)
        return ERR_UNSPECIFIED;
    m_description = *description;
    m_path = path;
    return 0;
}

uint32_t CContainerSource::GetFileAttr(FileAttr& attr, const PlayBackAttr& /*playBack*/)
{
    const ContainerFileInfo& file = m_description.file;
    attr = {};
    CopyText(attr.s8Name, file.s8Name);
    CopyText(attr.s8Path, file.s8Path);
    // The duration is in whole seconds: 3725 becomes 1 hour, 62 % 60 = 2 minutes and 5 seconds.
    attr.u32Hours = file.u32Duration / 3600;
    attr.u32Minutes = file.u32Duration / 60 % 60;
    attr.u64Seconds = file.u32Duration % 60;
    attr.u32StreamCount = file.u32StreamCount;
    attr.u32VideoStream = file.u32VideoStream;
    attr.u32AudioStream = file.u32AudioStream;
    attr.u32Seekable = file.u32Seekable;
    return 0;
}

uint32_t CContainerSource::ReadFrame(FrameInfo& frame)
{
    ChunkFrame chunk;
    // The caller's frame is left unchanged at the end of the file and on an error.
    if (const ChunkResult result = ReadChunk(chunk); result != CHUNK_READ)
        return result == CHUNK_END ? ERR_END_OF_FILE : ERR_READ_FAILED;
    frame = {.s64Time = chunk.s64Time,
             .s64Time2 = chunk.s64Time2,
             .pu8Data = const_cast<uint8_t*>(chunk.pu8Data),
             .u32Length = chunk.u32Length,
             .u32StreamKind = chunk.u32Stream,
             .u32KeyFlag = 1,
             .u32Duration = chunk.u32Duration,
             .u32Show = chunk.u32Valid};
    return 0;
}

uint32_t CContainerSource::IsSeekable(uint32_t& seekable)
{
    seekable = m_description.file.u32Seekable;
    return 0;
}

uint32_t CContainerSource::GetVideoInfo(VideoInfo& video)
{
    video = ToVideoInfo(m_description.video);
    return 0;
}

uint32_t CContainerSource::GetAudioFormat(AudioFormat& audio)
{
    CopyAudio(m_description.audio, audio);
    return 0;
}

void CContainerSource::CopyAudio(const ContainerAudioInfo& from, AudioFormat& to)
{
    // The assignment below replaces the whole record, so the caller's word is saved and put back.
    const uint32_t callersWord = to.u32Reserved2;
    to = ToAudioFormat(from);
    to.u32Reserved2 = callersWord;
}

uint32_t CContainerSource::Rewind()
{
    // Open assigns to m_path, so it is given a copy and not the string that it overwrites.
    const std::string path = m_path;
    return Open(path.c_str());
}

} // namespace zt
