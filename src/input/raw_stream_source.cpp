#include "input/raw_stream_source.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/fixed_text.h"
#include "input/chunk_stream.h"

namespace zt
{
namespace
{

constexpr uint32_t kVideoStream = 1;

/// The FileAttr names stream 0 as the audio, so that this one is never played.
constexpr uint32_t kAudioStream = 2;

/// A chunk that claims this length or more ends the stream.
constexpr uint64_t kChunkLimit = 589'824;

/// A seek looks for a key frame from this far before its target.
constexpr uint64_t kSeekLeadBytes = 50;

bool IsChunk(ChunkStream::Tag tag)
{
    return ChunkStream::IsVideo(tag) || ChunkStream::AudioCodec(tag) != 0;
}

} // namespace

uint32_t CRawStreamSource::Open(const char* path)
{
    Close();
    if (!m_file.Open(path, m_files))
        return ERR_OPEN_FAILED;
    m_path = path;
    return 0;
}

uint32_t CRawStreamSource::Close()
{
    m_file.Close();
    m_path.clear();
    m_next = 0;
    return 0;
}

uint32_t CRawStreamSource::GetFileAttr(FileAttr& attr, const PlayBackAttr& playBack)
{
    attr = {};
    CopyText(attr.s8Name, "Raw video data");
    CopyText(attr.s8Path, m_path);
    attr.u64Seconds = playBack.u32UseTotal ? JoinWords(playBack.u32TotalLow, playBack.u32TotalHigh) : m_file.Size();
    attr.u32StreamCount = 1;
    attr.u32VideoStream = kVideoStream;
    attr.u32Seekable = 1;
    return 0;
}

// A chunk that is cut off stays the next one, for the time when the file has grown.
uint32_t CRawStreamSource::ReadFrame(FrameInfo& frame)
{
    if (!m_file.IsOpen())
        return ERR_NULL_POINTER;
    if (!ChunkStream::Find(m_file, m_next, IsChunk))
        return ERR_END_OF_FILE;
    const auto head = m_file.View(m_next, ChunkStream::kVideoHeaderBytes);
    const std::optional<ChunkStream::Header> header = ChunkStream::ReadHeader(head);
    if (!header || head.size() < ChunkStream::kVideoHeaderBytes)
        return ERR_END_OF_FILE;

    const uint64_t leadBytes = header->headerBytes + ChunkStream::Padded(header->extensionBytes);
    const uint64_t chunkBytes = leadBytes + ChunkStream::Padded(header->payloadBytes);
    if (chunkBytes >= kChunkLimit)
        return ERR_END_OF_FILE;
    const auto payload = m_file.View(m_next + leadBytes, header->payloadBytes);
    if (payload.size() < header->payloadBytes)
        return ERR_END_OF_FILE;

    m_next += chunkBytes;
    frame = {.pu8Data = const_cast<uint8_t*>(payload.data()),
             .u32Length = header->payloadBytes,
             .u32StreamKind = header->id.video ? kVideoStream : kAudioStream,
             .u32Show = 1};
    return 0;
}

uint32_t CRawStreamSource::SeekPosition(uint64_t& position)
{
    if (!m_file.IsOpen())
        return ERR_NULL_POINTER;
    if (position == 0)
        return Rewind();

    const auto key = ChunkStream::FindKeyFrame(m_file, position - std::min(position, kSeekLeadBytes));
    if (!key)
        return ERR_UNSPECIFIED;
    MoveTo(*key);
    position = *key;
    return 0;
}

uint32_t CRawStreamSource::IsSeekable(uint32_t& seekable)
{
    seekable = 1;
    return 0;
}

uint32_t CRawStreamSource::GetVideoInfo(VideoInfo& /*video*/)
{
    return 0;
}

uint32_t CRawStreamSource::GetAudioFormat(AudioFormat& audio)
{
    audio.u32AudioType = AUDIO_TYPE_NONE;
    return 0;
}

uint32_t CRawStreamSource::Rewind()
{
    MoveTo(0);
    return m_file.IsOpen() ? 0 : ERR_NULL_POINTER;
}

void CRawStreamSource::MoveTo(uint64_t offset)
{
    m_next = offset;
    m_file.MoveTo(offset);
}

uint32_t CRawStreamSource::GetFileSize(uint64_t& size)
{
    size = m_file.Size();
    return m_file.IsOpen() ? 0 : ERR_NULL_POINTER;
}

uint32_t CRawStreamSource::GetPosition(uint64_t& position)
{
    position = std::min(m_file.ReadAheadEnd(), m_file.Size());
    return m_file.IsOpen() ? 0 : ERR_NULL_POINTER;
}

} // namespace zt
