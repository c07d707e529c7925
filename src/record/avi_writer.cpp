#include "record/avi_writer.h"

#include <deque>
#include <memory>
#include <new>
#include <tuple>
#include <vector>

#include "base/avi_format.h"
#include "record/avi_header.h"

namespace zt
{
namespace
{

constexpr uint32_t kDefaultFrameRate = 25;
constexpr uint64_t kMaxFileBytes = UINT32_MAX;

/// Enough for nearly every chunk to reach the file in one write.
constexpr size_t kGatherBytes = size_t{64} * 1024;

/// What is remembered of a chunk until the index is written. Its offset follows from the sizes before it, so a day of
/// video needs 8 MiB in place of 33.
struct ChunkNote
{
    static constexpr uint32_t kSizeBits = 30;

    uint32_t size : kSizeBits;
    uint32_t isVideo : 1;
    uint32_t isKey : 1;

    uint32_t Id() const { return isVideo ? FourCc("00dc") : FourCc("01wb"); }
    uint32_t BytesInFile() const { return avi::kChunkHeaderBytes + LowWord(avi::PaddedSize(size)); }
};

} // namespace

struct AviWriterContext
{
    std::unique_ptr<IFile> output;
    avi::FileSummary summary;
    std::deque<ChunkNote> index;
    std::vector<uint8_t> gather = std::vector<uint8_t>(kGatherBytes);

    uint64_t MoviEnd() const { return uint64_t{avi::kFileHeaderBytes} + summary.moviBytes; }
};

namespace
{

bool StoreHeader(IFile& output, const avi::FileSummary& summary)
{
    return output.WriteAt(0, avi::MakeFileHeader(summary));
}

/// Whether the file, with this chunk and the index, stays within what the 32-bit sizes of RIFF can say.
bool HasRoomFor(const AviWriterContext& writer, uint64_t size)
{
    if (size >> ChunkNote::kSizeBits != 0)
        return false;
    const uint64_t chunkBytes = avi::kChunkHeaderBytes + avi::PaddedSize(static_cast<uint32_t>(size));
    const uint64_t indexBytes = avi::kChunkHeaderBytes + (uint64_t{writer.index.size()} + 1) * sizeof(avi::IndexEntry);
    return writer.MoviEnd() + chunkBytes + indexBytes <= kMaxFileBytes;
}

/// Copying a chunk together costs less than a call of the system for each part, unless it is very large.
bool AppendChunk(AviWriterContext& writer, ChunkNote note, std::span<const uint8_t> lead,
                 std::span<const uint8_t> payload)
{
    constexpr uint8_t kPad[] = {0};
    const std::span<const uint8_t> pad(kPad, note.size % 2);
    IFile& output = *writer.output;

    CByteWriter chunk(writer.gather);
    chunk.U32(note.Id());
    chunk.U32(note.size);
    if (note.BytesInFile() > kGatherBytes)
    {
        const std::span<const uint8_t> parts[] = {chunk.Written(), lead, payload, pad};
        uint64_t at = writer.MoviEnd();
        for (const std::span<const uint8_t> part : parts)
        {
            if (!output.WriteAt(at, part))
                return false;
            at += part.size();
        }
        return true;
    }
    chunk.Bytes(lead);
    chunk.Bytes(payload);
    chunk.Bytes(pad);
    return output.WriteAt(writer.MoviEnd(), chunk.Written());
}

/// Whether the header is due after this chunk, which the summary already counts.
bool IsHeaderDue(const avi::FileSummary& summary, ChunkNote note)
{
    if (note.isVideo && summary.video)
        return (summary.videoFrames - 1) % summary.video->u32FrameRate == 0;
    return summary.audioChunks == 1;
}

/// Adds the chunk to the file and to the context, or to neither.
bool AddChunk(AviWriterContext& writer, ChunkNote note, std::span<const uint8_t> lead, std::span<const uint8_t> payload)
{
    avi::FileSummary grown = writer.summary;
    ++(note.isVideo ? grown.videoFrames : grown.audioChunks);
    grown.moviBytes += note.BytesInFile();

    writer.index.push_back(note);
    if (AppendChunk(writer, note, lead, payload) && (!IsHeaderDue(grown, note) || StoreHeader(*writer.output, grown)))
    {
        writer.summary = grown;
        return true;
    }
    writer.index.pop_back();
    std::ignore = writer.output->Truncate(writer.MoviEnd());
    return false;
}

bool AppendIndex(AviWriterContext& writer)
{
    CByteWriter block(writer.gather);
    uint64_t blockStart = writer.MoviEnd();
    block.U32(avi::kIndex);
    block.U32(static_cast<uint32_t>(writer.index.size() * sizeof(avi::IndexEntry)));

    uint32_t chunkOffset = sizeof avi::kMovieList;
    for (const ChunkNote note : writer.index)
    {
        if (block.Remaining() < sizeof(avi::IndexEntry))
        {
            if (!writer.output->WriteAt(blockStart, block.Written()))
                return false;
            blockStart += block.Size();
            block = CByteWriter(writer.gather);
        }
        const avi::IndexEntry entry{note.Id(), note.isKey ? avi::IndexEntry::kKeyFrame : 0, chunkOffset, note.size};
        StoreLe(block.Reserve(sizeof entry).data(), entry);
        chunkOffset += note.BytesInFile();
    }
    return writer.output->WriteAt(blockStart, block.Written());
}

} // namespace

AviWriterContext* AVIW_Create(const char* path, const ContainerVideoInfo* video, const ContainerAudioInfo* audio,
                              IFileSystem& files)
{
    if (!path || (!video && !audio))
        return nullptr;
    try
    {
        auto writer = std::make_unique<AviWriterContext>();
        if (video)
            writer->summary.video.emplace(*video).u32FrameRate =
                video->u32FrameRate != 0 ? video->u32FrameRate : kDefaultFrameRate;
        if (audio)
            writer->summary.audio = *audio;
        writer->output = files.Open(path, FileMode::Create);
        return writer->output && AVIW_WriteHeader(writer.get(), false) == 0 ? writer.release() : nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

int32_t AVIW_WriteFrame(AviWriterContext* context, const ChunkFrame* frame, std::span<const uint8_t> lead)
{
    if (!context || !frame || !frame->pu8Data)
        return -1;
    const bool isVideo = frame->u32Stream == kAviWriterVideoStream && context->summary.video;
    const bool isAudio = frame->u32Stream == kAviWriterAudioStream && context->summary.audio;
    if (!isVideo && !isAudio)
        return 0;
    const uint64_t size = uint64_t{lead.size()} + frame->u32Length;
    if (!HasRoomFor(*context, size))
        return -1;
    try
    {
        const ChunkNote note{static_cast<uint32_t>(size), isVideo, isAudio || frame->u32KeyFlag == 1};
        return AddChunk(*context, note, lead, {frame->pu8Data, frame->u32Length}) ? 0 : -1;
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
}

int32_t AVIW_WriteHeader(AviWriterContext* context, bool isFinal)
{
    if (!context)
        return -1;
    avi::FileSummary summary = context->summary;
    if (isFinal)
        summary.index = AppendIndex(*context) ? avi::IndexState::Written : avi::IndexState::Lost;

    // On a full disk the index gives way, never a frame.
    const bool indexLost = summary.index == avi::IndexState::Lost;
    if (indexLost)
        std::ignore = context->output->Truncate(context->MoviEnd());
    return StoreHeader(*context->output, summary) && !indexLost ? 0 : -1;
}

int32_t AVIW_Close(AviWriterContext* context)
{
    if (!context)
        return 0;
    const bool finished = AVIW_WriteHeader(context, true) == 0;
    const bool closed = context->output->Close();
    AVIW_Free(context);
    return finished && closed ? 0 : -1;
}

void AVIW_Free(AviWriterContext* context)
{
    delete context;
}

} // namespace zt
