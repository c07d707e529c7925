#include "input/rec_file_reader.h"

#include <algorithm>

#include "base/fixed_text.h"
#include "base/frame_desc.h"
#include "input/chunk_stream.h"
#include "input/rec_file_header.h"

namespace zt
{

struct RecFileReader
{
    CReadOnlyFileStream file;
    uint64_t next = RecFileHeader::kBytes;
    std::optional<uint64_t> firstTimeStamp; ///< Unknown while the header of the first video chunk is cut off.
    ContainerFileInfo fileInfo;
    ContainerVideoInfo video;
    ContainerAudioInfo audio;
};

namespace
{

constexpr uint32_t kVideoStream = 0;
constexpr uint32_t kAudioStream = 1;
constexpr uint32_t kMaxPayloadBytes = 1024 * 1024;
constexpr uint64_t kTicksPerMicrosecond = kTicksPerMs / 1000;

/// A seek looks for a key frame from this far before its target.
constexpr uint64_t kSeekLeadBytes = 563;

/// By the codec digit of a chunk, from 1 on.
constexpr AviAudioCode kAudioCodes[] = {AVI_AUDIO_AMR, AVI_AUDIO_G726, AVI_AUDIO_ADPCM, AVI_AUDIO_G711A,
                                        AVI_AUDIO_G711U};

bool IsKnownAudio(uint32_t codec)
{
    return codec >= 1 && codec <= std::size(kAudioCodes);
}

AviAudioCode AudioCodeOf(uint32_t codec)
{
    return kAudioCodes[codec - 1];
}

bool IsKnown(const ChunkStream::Id& id)
{
    return id.video || IsKnownAudio(id.audioCodec);
}

bool IsChunk(ChunkStream::Tag tag)
{
    return ChunkStream::IsVideo(tag) || IsKnownAudio(ChunkStream::AudioCodec(tag));
}

/// Unlike a raw stream, a recording is taken to have no padding behind the extension.
uint64_t LeadBytes(const ChunkStream::Header& header)
{
    return header.headerBytes + header.extensionBytes;
}

uint64_t ChunkBytes(const ChunkStream::Header& header)
{
    return LeadBytes(header) + ChunkStream::Padded(header.payloadBytes);
}

/// What the first chunk of each kind tells.
struct Survey
{
    bool hasVideo = false;
    std::optional<uint64_t> firstTimeStamp;
    std::optional<AviAudioCode> audioCode;
    uint32_t channel = 0;
};

/// Hops from header to header until it has met both kinds of chunk, or the data end.
Survey SurveyChunks(CReadOnlyFileStream& file, uint64_t offset)
{
    Survey survey;
    while (!survey.hasVideo || !survey.audioCode)
    {
        uint8_t buffer[ChunkStream::kVideoHeaderBytes];
        const auto head = file.Sample(offset, buffer);
        const std::optional<ChunkStream::Id> id = ChunkStream::ReadId(head);
        if (!id || !IsKnown(*id))
            break;
        if (id->video ? !survey.hasVideo : !survey.audioCode)
        {
            survey.channel = id->channel % RecFileHeader::kChannels;
            if (id->video)
                survey.hasVideo = true;
            else
                survey.audioCode = AudioCodeOf(id->audioCodec);
        }

        const std::optional<ChunkStream::Header> header = ChunkStream::ReadHeader(head);
        if (!header)
            break;
        if (id->video && !survey.firstTimeStamp)
            survey.firstTimeStamp = header->timeStamp;
        offset += ChunkBytes(*header);
    }
    return survey;
}

void Describe(RecFileReader& reader, const char* path, const RecFileHeader& header, const Survey& survey)
{
    ContainerFileInfo& info = reader.fileInfo;
    CopyText(info.s8Name, "KQ264");
    CopyText(info.s8Path, path);
    info.u32Duration = header.u32Duration;
    info.u32StreamCount = uint32_t{survey.hasVideo} + uint32_t{survey.audioCode.has_value()};
    info.u32VideoStream = survey.hasVideo ? kVideoStream : kNoStream;
    info.u32AudioStream = survey.audioCode ? kAudioStream : kNoStream;

    reader.firstTimeStamp = survey.firstTimeStamp;
    reader.video = survey.hasVideo ? header.astVideo[survey.channel] : kNoVideo;
    reader.audio = header.stAudio;
    reader.audio.eCode = survey.audioCode.value_or(AVI_AUDIO_G711U);
}

// A recording that is still being written may have had no sound yet when it was opened. Its first audio chunk tells
// what the survey would have told of it then; the picture is described already.
void NoteAudio(RecFileReader& reader, uint32_t codec)
{
    ContainerFileInfo& info = reader.fileInfo;
    if (info.u32AudioStream != kNoStream)
        return;
    info.u32AudioStream = kAudioStream;
    ++info.u32StreamCount;
    reader.audio.eCode = AudioCodeOf(codec);
}

int64_t VideoTime(RecFileReader& reader, uint64_t timeStamp)
{
    const uint64_t first = reader.firstTimeStamp.value_or(timeStamp);
    reader.firstTimeStamp = first;
    return static_cast<int64_t>((timeStamp - first) * kTicksPerMicrosecond);
}

} // namespace

RecFileHandle RECF_Open(const char* path, IFileSystem& files)
{
    RecFileHandle reader(new RecFileReader);
    if (!reader->file.Open(path, files))
        return nullptr;
    uint8_t buffer[RecFileHeader::kBytes];
    const std::optional<RecFileHeader> header = RecFileHeader::Read(reader->file.Sample(0, buffer));
    if (!header || !ChunkStream::Find(reader->file, reader->next, IsChunk))
        return nullptr;
    Describe(*reader, path, *header, SurveyChunks(reader->file, reader->next));
    return reader;
}

void RECF_Close(RecFileReader* reader)
{
    delete reader;
}

const ContainerFileInfo& RECF_GetFileInfo(const RecFileReader& reader)
{
    return reader.fileInfo;
}

const ContainerVideoInfo& RECF_GetVideoInfo(const RecFileReader& reader)
{
    return reader.video;
}

const ContainerAudioInfo& RECF_GetAudioInfo(const RecFileReader& reader)
{
    return reader.audio;
}

ChunkResult RECF_ReadChunk(RecFileReader& reader, ChunkFrame& frame)
{
    const auto header = ChunkStream::ReadHeader(reader.file.View(reader.next, ChunkStream::kVideoHeaderBytes));
    if (!header || !IsKnown(header->id))
        return EndOrFailure(reader.file);
    if (header->payloadBytes > kMaxPayloadBytes)
        return CHUNK_FAILED;
    const auto payload = reader.file.View(reader.next + LeadBytes(*header), header->payloadBytes);
    if (payload.size() < header->payloadBytes)
        return EndOrFailure(reader.file);

    reader.next += ChunkBytes(*header);
    const bool video = header->id.video;
    if (!video)
        NoteAudio(reader, header->id.audioCodec);
    frame = {.s64Time = video ? VideoTime(reader, header->timeStamp) : 0,
             .pu8Data = payload.data(),
             .u32Length = header->payloadBytes,
             .eKind = video ? CHUNK_KIND_VIDEO : CHUNK_KIND_AUDIO,
             .u32Stream = video ? kVideoStream : kAudioStream,
             .u32KeyFlag = !video || header->id.key,
             .u32Valid = 1};
    return CHUNK_READ;
}

bool RECF_SeekPosition(RecFileReader& reader, uint64_t& position)
{
    const uint64_t from = position < kSeekLeadBytes ? RecFileHeader::kBytes : position - kSeekLeadBytes;
    const std::optional<uint64_t> key = ChunkStream::FindKeyFrame(reader.file, from);
    if (!key)
        return false;
    reader.next = *key;
    position = *key;
    return true;
}

uint64_t RECF_GetFileSize(RecFileReader& reader)
{
    return reader.file.Size();
}

// The padding of the last chunk read may not have been written yet.
uint64_t RECF_GetPosition(RecFileReader& reader)
{
    return std::min(reader.next, reader.file.Size());
}

} // namespace zt
