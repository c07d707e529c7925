/*
 * Delivers the media chunks of an AVI file in file order, with times, and seeks by the index.
 * AVIR_Open takes the layout and sets next to the start of the movie list, from where
 * AVIR_ReadChunk moves it on chunk by chunk and advances the clock of the chunk's type.
 * AVIR_SeekTime rebuilds both clocks by counting index entries. The position and the two clocks
 * have to change together, or the times no longer fit the data.
 */
#include "input/avi_reader.h"

#include "base/avi_format.h"
#include "base/code_table.h"
#include "base/fixed_text.h"
#include "base/frame_desc.h"
#include "input/avi_layout.h"

namespace zt
{

struct AviReader
{
    CReadOnlyFileStream file;
    AviLayout layout;
    // Offset of the chunk header at which the next read starts.
    uint64_t next = 0;
    uint64_t videoClock = 0;
    uint64_t audioClock = 0;
};

namespace
{

constexpr uint32_t kHalfIdBits = 16;

// Puts the first character in the low byte, as a little-endian read of the file does: "dc" becomes
// 0x6364.
constexpr uint32_t TwoCc(const char (&text)[3])
{
    return uint32_t(text[0]) | uint32_t(text[1]) << 8;
}

constexpr CodeRow<ChunkKind, uint32_t> kKindsBySuffix[] = {
    {CHUNK_KIND_VIDEO, TwoCc("dc")},    {CHUNK_KIND_AUDIO, TwoCc("wb")},   {CHUNK_KIND_VIDEO_UNCOMPRESSED, TwoCc("db")},
    {CHUNK_KIND_PALETTE, TwoCc("pc")},  {CHUNK_KIND_DRM, TwoCc("dd")},     {CHUNK_KIND_TEXT, TwoCc("st")},
    {CHUNK_KIND_SUBTITLE, TwoCc("sb")}, {CHUNK_KIND_CHAPTER, TwoCc("ch")}, {CHUNK_KIND_FIELD_INDEX, TwoCc("ix")}};

constexpr CodeRow<ChunkKind, uint32_t> kKindsById[] = {
    {CHUNK_KIND_INDEX, avi::kIndex},       {CHUNK_KIND_JUNK, avi::kJunk},        {CHUNK_KIND_LIST, avi::kList},
    {CHUNK_KIND_RECORD, FourCc("rec ")},   {CHUNK_KIND_RIFF, avi::kRiff},        {CHUNK_KIND_RESERVED, FourCc("RES1")},
    {CHUNK_KIND_RESERVED, FourCc("RES2")}, {CHUNK_KIND_RESERVED, FourCc("RES3")}};

/// The number that two characters spell, if they are digits.
std::optional<uint32_t> NumberOf(uint32_t twoCc)
{
    // The subtraction is unsigned, so a character below '0' wraps to a huge value and one
    // comparison with 9 rejects both sides. "07" gives 7.
    const uint32_t tens = (twoCc & 0xFF) - '0';
    const uint32_t units = (twoCc >> 8) - '0';
    return tens <= 9 && units <= 9 ? std::optional(tens * 10 + units) : std::nullopt;
}

bool IsMedia(ChunkKind kind)
{
    return kind == CHUNK_KIND_AUDIO || kind == CHUNK_KIND_VIDEO || kind == CHUNK_KIND_VIDEO_UNCOMPRESSED;
}

/// Gives the frame the time of its clock, and advances that.
void Stamp(AviReader& reader, ChunkFrame& frame)
{
    // All that is not audio runs on the video clock, so the caller must pass media chunks only.
    // Streams of the same type share a clock.
    const bool audio = frame.eKind == CHUNK_KIND_AUDIO;
    uint64_t& clock = audio ? reader.audioClock : reader.videoClock;
    const uint64_t duration = audio ? reader.layout.audioFrameDuration : reader.layout.videoFrameDuration;
    frame.s64Time = static_cast<int64_t>(clock);
    frame.u32Duration = static_cast<uint32_t>(duration);
    clock += duration;
}

std::optional<avi::IndexEntry> ReadIndexEntry(CReadOnlyFileStream& file, const AviLayout& layout, uint32_t number)
{
    if (number >= layout.indexEntries)
        return std::nullopt;
    const uint64_t offset = layout.indexStart + uint64_t{number} * sizeof(avi::IndexEntry);
    CByteReader fields(file.View(offset, sizeof(avi::IndexEntry)));
    // Braces evaluate their initialisers from left to right, which keeps the four reads in the
    // order of the file.
    const avi::IndexEntry entry{fields.U32(), fields.U32(), fields.U32(), fields.U32()};
    return fields.Ok() ? std::optional(entry) : std::nullopt;
}

/// Where the offsets of the index count from, which the chunk of the first entry shows.
///
/// That chunk usually opens the movie list. Where something else does, the origin is the list's type or the start of
/// the file, as the writer chose.
int64_t IndexOrigin(CReadOnlyFileStream& file, const AviLayout& layout, const avi::IndexEntry& first)
{
    const auto movieStart = static_cast<int64_t>(layout.movieStart);
    // This origin makes the first entry point at the start of the movie list. Say the list starts
    // at 2048, but other data come first and the entry says 2100, counted from the start of the
    // file. Then the usual origin is -52 and finds those other data at 2048, 2044 leads to 4144,
    // and 0 finds the chunk at 2100. The origin can be negative, hence the signed type.
    const int64_t usual = movieStart - first.u32Offset;
    for (const int64_t origin : {usual, movieStart - int64_t{sizeof avi::kMovieList}, int64_t{0}})
    {
        uint8_t buffer[avi::kChunkHeaderBytes];
        CByteReader header(file.Sample(static_cast<uint64_t>(origin + first.u32Offset), buffer));
        if (header.U32() == first.u32ChunkId && header.U32() == first.u32Size)
            return origin;
    }
    // No candidate showed the id and size of the first entry, so the commonest layout is assumed.
    return usual;
}

} // namespace

// Splits the id into its first two characters, the low half, and its last two. "01wb" is audio of
// stream 1, and "ix01" is the index of stream 1. The table of whole ids is asked only when the
// suffix is unknown.
AviChunkClass AVIR_ClassifyChunkId(uint32_t id)
{
    const uint32_t prefix = id & ((1u << kHalfIdBits) - 1);
    const uint32_t suffix = id >> kHalfIdBits;
    if (const std::optional<uint32_t> stream = NumberOf(suffix); stream && prefix == TwoCc("ix"))
        return {CHUNK_KIND_STREAM_INDEX, *stream};

    const ChunkKind kind = FindCode(kKindsBySuffix, suffix, CHUNK_KIND_UNKNOWN);
    // Two digits spell 99 at most, so 100 cannot be mistaken for a stream.
    constexpr uint32_t kNotANumber = 100;
    return {kind != CHUNK_KIND_UNKNOWN ? kind : FindCode(kKindsById, id, CHUNK_KIND_UNKNOWN),
            NumberOf(prefix).value_or(kNotANumber)};
}

AviHandle AVIR_Open(const char* path, IFileSystem& files)
{
    // The handle owns the reader from here on, so the early returns free it.
    AviHandle reader(new AviReader);
    if (!reader->file.Open(path, files))
        return nullptr;
    const std::optional<AviLayout> layout = AviLayout::Read(reader->file);
    if (!layout)
        return nullptr;
    reader->layout = *layout;
    CopyText(reader->layout.file.s8Name, "avi");
    CopyText(reader->layout.file.s8Path, path);
    reader->next = layout->movieStart;
    return reader;
}

void AVIR_Close(AviReader* reader)
{
    delete reader;
}

const ContainerFileInfo& AVIR_GetFileInfo(const AviReader& reader)
{
    return reader.layout.file;
}

const ContainerVideoInfo& AVIR_GetVideoInfo(const AviReader& reader)
{
    return reader.layout.video;
}

const ContainerAudioInfo& AVIR_GetAudioInfo(const AviReader& reader)
{
    return reader.layout.audio;
}

ChunkResult AVIR_ReadChunk(AviReader& reader, ChunkFrame& frame)
{
    for (;;)
    {
        CByteReader header(reader.file.View(reader.next, avi::kChunkHeaderBytes));
        const auto [kind, stream] = AVIR_ClassifyChunkId(header.U32());
        const uint32_t size = header.U32();
        // Either the index or a header that falls short ends the data. EndOrFailure then tells a
        // failed read from the end of the file.
        if (!header.Ok() || kind == CHUNK_KIND_INDEX)
            return EndOrFailure(reader.file);

        const uint64_t data = reader.next + avi::kChunkHeaderBytes;
        if (!IsMedia(kind))
        {
            // For a list only its header is stepped over, so the chunks inside are read as if they
            // stood in the movie list itself. Other chunks are skipped whole.
            reader.next = kind == CHUNK_KIND_LIST ? reader.next + avi::kListHeaderBytes : data + avi::PaddedSize(size);
            continue;
        }

        // The limit keeps a damaged size from asking for a huge view. A chunk above it gets fewer
        // bytes than its size and fails like one that is cut off, before next has moved.
        const auto payload = reader.file.View(data, std::min(size, kMaxFrameBytes));
        if (payload.size() < size)
            return CHUNK_FAILED;
        reader.next = data + avi::PaddedSize(size);
        frame = {.pu8Data = payload.data(), .u32Length = size, .eKind = kind, .u32Stream = stream, .u32Valid = 1};
        Stamp(reader, frame);
        // Chunks of 900, 0 and 700 bytes in one stream give two frames, the second stamped two
        // durations after the first.
        if (size > 0)
            return CHUNK_READ;
    }
}

bool AVIR_SeekTime(AviReader& reader, uint64_t milliseconds)
{
    CReadOnlyFileStream index = reader.file.Fork();
    const std::optional<avi::IndexEntry> first = ReadIndexEntry(index, reader.layout, 0);
    if (!first)
        return false;

    // The clocks are counted in locals, so a search that fails leaves the reader's own untouched.
    uint64_t videoClock = 0;
    uint64_t audioClock = 0;
    for (uint32_t number = 0; const auto entry = ReadIndexEntry(index, reader.layout, number); ++number)
    {
        const ChunkKind kind = AVIR_ClassifyChunkId(entry->u32ChunkId).kind;
        const bool keyFrame = kind == CHUNK_KIND_VIDEO && (entry->u32Flags & avi::IndexEntry::kKeyFrame) != 0;
        // With frames of 40 ms and a target of 1000 ms, entry 25 of a video-only index is the
        // first that can match; if it is no key frame, the search goes on. An offset below that of
        // the first entry is passed over, since the origin is worked out from that entry.
        if (keyFrame && videoClock / kTicksPerMs >= milliseconds && entry->u32Offset >= first->u32Offset)
        {
            reader.next = static_cast<uint64_t>(IndexOrigin(index, reader.layout, *first) + entry->u32Offset);
            reader.videoClock = videoClock;
            reader.audioClock = audioClock;
            return true;
        }
        // Advancing after the test means that each entry is compared by its own start time.
        if (kind == CHUNK_KIND_VIDEO)
            videoClock += reader.layout.videoFrameDuration;
        else if (kind == CHUNK_KIND_AUDIO)
            audioClock += reader.layout.audioFrameDuration;
    }
    return false;
}

} // namespace zt
