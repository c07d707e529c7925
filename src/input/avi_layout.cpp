/*
 * Walks the outer chunks of an AVI file and gathers formats, chunk durations and the places of
 * movie list and index into an AviLayout. Run calls TakeChunk, which moves m_next behind a whole
 * chunk; for a header list TakeList sets it back to the first child, so nesting needs no stack. A
 * format chunk does not say what it describes, so it is read by the type in m_current, which the
 * stream header before it has filled.
 */
#include "input/avi_layout.h"

#include <algorithm>

#include "base/avi_format.h"
#include "base/frame_desc.h"
#include "base/stream_formats.h"

namespace zt
{
namespace
{

constexpr uint32_t kMaxStreams = 4;
constexpr uint32_t kDefaultFrameRate = 25;
constexpr uint32_t kMicrosecondsPerSecond = 1'000'000;
constexpr uint64_t kTicksPerMicrosecond = kTicksPerSecond / kMicrosecondsPerSecond;

/// The fields of "strh" that count.
struct StreamHeader
{
    uint32_t type = 0;
    uint32_t handler = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t length = 0;

    // One chunk lasts scale / rate seconds: scale 1 and rate 25 give kTicksPerSecond / 25. The
    // product is formed in 64 bits and before the division, to keep the precision. A rate of 0
    // gives nothing, and the callers choose a fallback.
    std::optional<uint64_t> FrameDuration() const
    {
        return rate != 0 ? std::optional(uint64_t{scale} * kTicksPerSecond / rate) : std::nullopt;
    }
};

/// Walks the chunks in file order, entering the header lists and stepping over all else.
class CHeaderWalk
{
public:
    explicit CHeaderWalk(CReadOnlyFileStream& stream) : m_stream(stream) {}

    std::optional<AviLayout> Run();

private:
    bool TakeChunk();
    bool TakeList(uint32_t type, uint64_t listStart);
    void TakeMainHeader(CByteReader& fields);
    void TakeStreamHeader(CByteReader& fields);
    void TakeVideoFormat(const BitmapFormat& bitmap);
    void TakeAudioFormat(const WaveFormat& wave);

    CReadOnlyFileStream& m_stream;
    uint64_t m_next = avi::kListHeaderBytes;
    AviLayout m_layout;
    uint32_t m_microsecondsPerFrame = 0;
    // Counts the stream lists entered so far, so the current stream has the number m_streamLists -
    // 1.
    uint32_t m_streamLists = 0;
    StreamHeader m_current;
};

std::optional<AviLayout> CHeaderWalk::Run()
{
    uint8_t buffer[avi::kListHeaderBytes];
    CByteReader form(m_stream.Sample(0, buffer));
    const uint32_t id = form.U32();
    // The RIFF size does not count its own chunk header, which is added here. The sum has 64 bits,
    // so a size near the 32-bit limit does not wrap.
    const uint64_t riffEnd = avi::kChunkHeaderBytes + uint64_t{form.U32()};
    if (id != avi::kRiff || form.U32() != avi::kAviForm)
        return std::nullopt;

    // The sizes of a recording that was never finished cannot be relied on, so only the movie list has to be there.
    while (m_layout.movieStart == 0)
    {
        if (!TakeChunk())
            return std::nullopt;
    }
    // m_next now stands behind the movie list, where the index usually follows. A chunk that
    // cannot be taken here merely ends the walk, and what has been gathered still counts.
    while (m_next < riffEnd && TakeChunk())
    {
    }
    // A seek lands on a key video frame, which a file without video does not have, whatever its index holds.
    if (m_layout.file.u32VideoStream == kNoStream)
        m_layout.file.u32Seekable = 0;
    return m_layout;
}

bool CHeaderWalk::TakeChunk()
{
    constexpr uint32_t kLongestHeader = std::max(avi::kMainHeaderBytes, avi::kStreamHeaderBytes);
    const uint64_t start = m_next;
    // Near the end of the file the view may be shorter than asked for. Only id and size have to be
    // there for the walk to go on.
    CByteReader chunk(m_stream.View(start, avi::kChunkHeaderBytes + kLongestHeader));
    const uint32_t id = chunk.U32();
    const uint32_t size = chunk.U32();
    if (!chunk.Ok())
        return false;
    // This comes before the switch because TakeList may set m_next back. RIFF pads chunks to an
    // even length, so 5 bytes of data take up 6.
    m_next += avi::kChunkHeaderBytes + avi::PaddedSize(size);

    // Bounded by the chunk's own size, so that a header which is too short fails at the closing
    // Ok() instead of taking its fields from the next chunk.
    CByteReader fields(chunk.Rest().first(std::min<size_t>(size, chunk.Remaining())));
    switch (id)
    {
    case avi::kList:
        return TakeList(chunk.U32(), start);
    case avi::kMainHeader:
        TakeMainHeader(fields);
        break;
    case avi::kStreamHeader:
        TakeStreamHeader(fields);
        break;
    case avi::kStreamFormat:
        if (m_current.type == avi::kVideoStream)
            TakeVideoFormat(BitmapFormat::Read(fields));
        else if (m_current.type == avi::kAudioStream)
            TakeAudioFormat(WaveFormat::Read(fields));
        break;
    case avi::kIndex:
        m_layout.indexStart = start + avi::kChunkHeaderBytes;
        // The division drops an incomplete last entry: with entries of 16 bytes, a size of 40
        // gives 2.
        m_layout.indexEntries = size / sizeof(avi::IndexEntry);
        m_layout.file.u32Seekable = 1;
        break;
    default:
        break;
    }
    return fields.Ok();
}

bool CHeaderWalk::TakeList(uint32_t type, uint64_t listStart)
{
    const uint64_t firstChild = listStart + avi::kListHeaderBytes;
    if (type == avi::kHeaderList || type == avi::kStreamList)
        m_next = firstChild;
    // The first movie list counts. It is not entered, so m_next stays behind it.
    if (type == avi::kMovieList && m_layout.movieStart == 0)
        m_layout.movieStart = firstChild;
    if (type == avi::kStreamList)
    {
        // Without this, a format chunk that lacks its stream header would be read by the type of
        // the previous stream.
        m_current = {};
        ++m_streamLists;
    }
    return m_streamLists <= kMaxStreams;
}

void CHeaderWalk::TakeMainHeader(CByteReader& fields)
{
    m_microsecondsPerFrame = fields.U32();
    fields.Skip(3 * sizeof(uint32_t)); // byte rate, granularity, flags
    const uint64_t totalFrames = fields.U32();
    fields.U32(); // initial frames
    m_layout.file.u32StreamCount = fields.U32();
    // Whole seconds, rounded down: 250 frames of 40,000 microseconds give 10. totalFrames has 64
    // bits, which keeps the product from wrapping.
    m_layout.file.u32Duration = static_cast<uint32_t>(totalFrames * m_microsecondsPerFrame / kMicrosecondsPerSecond);
}

void CHeaderWalk::TakeStreamHeader(CByteReader& fields)
{
    m_current.type = fields.U32();
    m_current.handler = fields.U32();
    fields.Skip(3 * sizeof(uint32_t)); // flags, priority and language, initial frames
    m_current.scale = fields.U32();
    m_current.rate = fields.U32();
    fields.U32(); // start
    m_current.length = fields.U32();
}

void CHeaderWalk::TakeVideoFormat(const BitmapFormat& bitmap)
{
    // The stream header goes before the main header, and the default serves when neither helps.
    // Division rounds down: rate 30000 and scale 1001 give 29, and 40,000 microseconds per frame
    // give 25.
    uint32_t frameRate = kDefaultFrameRate;
    if (m_current.scale != 0)
        frameRate = m_current.rate / m_current.scale;
    else if (m_microsecondsPerFrame != 0)
        frameRate = kMicrosecondsPerSecond / m_microsecondsPerFrame;

    m_layout.video = {avi::VideoClassOfHandler(m_current.handler), bitmap.u32Height, bitmap.u32Width, 0, frameRate};
    m_layout.videoFrameDuration = m_current.FrameDuration().value_or(m_microsecondsPerFrame * kTicksPerMicrosecond);
    m_layout.file.u32VideoStream = m_streamLists - 1;
}

void CHeaderWalk::TakeAudioFormat(const WaveFormat& wave)
{
    m_layout.audio = {.eCode = avi::AudioCodeOfTag(wave.u16FormatTag),
                      .u32SampleRate = wave.u32SampleRate,
                      .u32BitsPerSample = wave.u16BitsPerSample,
                      .u32BitRate = wave.u32BytesPerSecond * 8,
                      .u32BlockAlign = wave.u16BlockAlign,
                      .u32Channels = wave.u16Channels,
                      .u32Reserved1 = m_current.length};
    // With no rate in the stream header the duration is 0, and the reader's audio clock then
    // stands still.
    m_layout.audioFrameDuration = m_current.FrameDuration().value_or(0);
    m_layout.file.u32AudioStream = m_streamLists - 1;
}

} // namespace

std::optional<AviLayout> AviLayout::Read(CReadOnlyFileStream& stream)
{
    return CHeaderWalk(stream).Run();
}

} // namespace zt
