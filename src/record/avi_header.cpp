#include "record/avi_header.h"

#include "base/avi_format.h"
#include "base/stream_formats.h"

namespace zt::avi
{
namespace
{

constexpr uint32_t kHasIndex = 0x010;
constexpr uint32_t kIsInterleaved = 0x100;

constexpr uint32_t kListTypeBytes = kListHeaderBytes - kChunkHeaderBytes;
constexpr uint32_t kMovieListOffset = kFileHeaderBytes - kListHeaderBytes;

constexpr uint32_t kMicrosecondsPerSecond = 1'000'000;
constexpr uint32_t kAnyByteRate = 0xFFFFFFFF;
constexpr uint32_t kDefaultQuality = 0xFFFFFFFF;
constexpr uint32_t kSuggestedBufferBytes = 1'000'000;
constexpr uint32_t kVideoScale = 1000;
constexpr uint16_t kBitsPerPixel = 24;

/// The fields of "strh" that are not the same for every stream.
struct StreamHeader
{
    uint32_t type = 0;
    uint32_t handler = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t length = 0;
    uint32_t sampleSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

void WriteChunkHead(CByteWriter& writer, uint32_t id, uint32_t size)
{
    writer.U32(id);
    writer.U32(size);
}

void WriteListHead(CByteWriter& writer, uint32_t type, uint32_t contentBytes)
{
    WriteChunkHead(writer, kList, kListTypeBytes + contentBytes);
    writer.U32(type);
}

/// The size of the whole file less the RIFF head. A pending index counts as an empty one.
uint32_t RiffSize(const FileSummary& file)
{
    const uint32_t entries = file.index == IndexState::Written ? file.videoFrames + file.audioChunks : 0;
    const uint32_t indexBytes =
        file.index == IndexState::Lost ? 0 : kChunkHeaderBytes + entries * uint32_t{sizeof(IndexEntry)};
    return kFileHeaderBytes - kChunkHeaderBytes + file.moviBytes + indexBytes;
}

void WriteMainHeader(CByteWriter& writer, const FileSummary& file)
{
    const ContainerVideoInfo video = file.video.value_or(ContainerVideoInfo{});
    WriteChunkHead(writer, kMainHeader, kMainHeaderBytes);
    writer.U32(file.video ? kMicrosecondsPerSecond / video.u32FrameRate : 0);
    writer.U32(kAnyByteRate);
    writer.U32(0); // padding granularity
    writer.U32(kIsInterleaved | (file.index == IndexState::Lost ? 0 : kHasIndex));
    writer.U32(file.videoFrames);
    writer.U32(0); // initial frames
    writer.U32((file.videoFrames > 0) + (file.audioChunks > 0));
    writer.U32(kSuggestedBufferBytes);
    writer.U32(video.u32Width);
    writer.U32(video.u32Height);
    writer.Zeros(4 * sizeof(uint32_t)); // reserved
}

template <typename Format>
void WriteStreamList(CByteWriter& writer, const StreamHeader& stream, const Format& format)
{
    WriteListHead(writer, kStreamList, 2 * kChunkHeaderBytes + kStreamHeaderBytes + Format::kBytes);
    WriteChunkHead(writer, kStreamHeader, kStreamHeaderBytes);
    writer.U32(stream.type);
    writer.U32(stream.handler);
    writer.Zeros(3 * sizeof(uint32_t)); // flags, priority and language, initial frames
    writer.U32(stream.scale);
    writer.U32(stream.rate);
    writer.U32(0); // start
    writer.U32(stream.length);
    writer.U32(kSuggestedBufferBytes);
    writer.U32(kDefaultQuality);
    writer.U32(stream.sampleSize);
    writer.U32(0); // left and top
    writer.U16(static_cast<uint16_t>(stream.width));
    writer.U16(static_cast<uint16_t>(stream.height));
    WriteChunkHead(writer, kStreamFormat, Format::kBytes);
    format.Write(writer);
}

void WriteVideoStreamList(CByteWriter& writer, const ContainerVideoInfo& video, uint32_t frames)
{
    const uint32_t codec = video.eClass == AVI_VIDEO_MJPEG ? FourCc("MJPG") : FourCc("H264");
    const StreamHeader stream{.type = kVideoStream,
                              .handler = codec,
                              .scale = kVideoScale,
                              .rate = video.u32FrameRate * kVideoScale,
                              .length = frames,
                              .width = video.u32Width,
                              .height = video.u32Height};
    const BitmapFormat format{video.u32Width, video.u32Height, kBitsPerPixel, codec, video.u32Width * video.u32Height};
    WriteStreamList(writer, stream, format);
}

void WriteAudioStreamList(CByteWriter& writer, const ContainerAudioInfo& audio, uint32_t chunks)
{
    // The rate that existing recordings state: 105/400 of the sample rate, worked out in signed 32 bits.
    constexpr uint32_t kRateNumerator = 105;
    constexpr int32_t kRateDenominator = 400;
    const auto rate = static_cast<int32_t>(audio.u32SampleRate * audio.u32BlockAlign * kRateNumerator);

    const StreamHeader stream{.type = kAudioStream,
                              .scale = audio.u32BlockAlign,
                              .rate = static_cast<uint32_t>(rate / kRateDenominator),
                              .length = chunks,
                              .sampleSize = audio.u32BlockAlign};
    const WaveFormat format{TagOfAudioCode(audio.eCode),
                            static_cast<uint16_t>(audio.u32Channels),
                            audio.u32SampleRate,
                            audio.u32BitRate / 8,
                            static_cast<uint16_t>(audio.u32BlockAlign),
                            static_cast<uint16_t>(audio.u32BitsPerSample)};
    WriteStreamList(writer, stream, format);
}

} // namespace

std::array<uint8_t, kFileHeaderBytes> MakeFileHeader(const FileSummary& file)
{
    std::array<uint8_t, kFileHeaderBytes> header{};
    CByteWriter writer(header);
    WriteChunkHead(writer, kRiff, RiffSize(file));
    writer.U32(kAviForm);

    WriteListHead(writer, kHeaderList, kMovieListOffset - 2 * kListHeaderBytes);
    WriteMainHeader(writer, file);
    if (file.video && file.videoFrames > 0)
        WriteVideoStreamList(writer, *file.video, file.videoFrames);
    if (file.audio && file.audioChunks > 0)
        WriteAudioStreamList(writer, *file.audio, file.audioChunks);
    const auto junkBytes = static_cast<uint32_t>(kMovieListOffset - kChunkHeaderBytes - writer.Size());
    WriteChunkHead(writer, kJunk, junkBytes);
    writer.Zeros(junkBytes);

    WriteListHead(writer, kMovieList, file.moviBytes);
    return header;
}

} // namespace zt::avi
