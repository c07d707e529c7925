/*
 * Writes everything that precedes the first packet of an ASF file: the header object with its
 * children, then the head of the data object. Sizes come before contents in this format, so a size
 * field is reserved, the contents are written, and the field is filled in afterwards. WriteHeader
 * draws on the profile for the streams and on FileProperties for the state of the file, whose
 * flags decide whether it is marked as seekable and whether its data size is given.
 */
#include "asf/header_writer.h"

#include <algorithm>
#include <string_view>

#include "asf/codec_id.h"
#include "base/frame_desc.h"
#include "base/stream_formats.h"

namespace zt::asf
{
namespace
{

/// What the header says of a stream, whatever its kind.
struct Stream
{
    uint16_t number;
    bool isVideo;
    uint32_t bitRate;
    std::string_view name;
    std::string_view connectionName;
};

/// Existing recordings carry these names, for every codec and with this spelling.
Stream StreamOf(const Profile& profile, uint16_t number)
{
    // Any number other than that of the video stream is described as audio, so the caller must
    // leave out numbers beyond the stream count.
    if (number == profile.videoStream)
        return {number, true, profile.video.bitRate, "H264 Stream", "H264_Connection"};
    // The profile holds bytes and the header wants bits: 8000 bytes per second become 64000.
    return {number, false, profile.audio.bytesPerSecond * 8, "WMAduio Stream", "WMAudio Connection G7XX, AMR"};
}

/// Writes the head of an object and, on leaving the scope, puts the object's size into it.
class CObjectScope
{
public:
    // The start is taken before the GUID is written, so the size covers the head of the object as
    // well as its body.
    CObjectScope(CByteWriter& writer, const Guid& id) : m_writer(writer), m_start(writer.Size())
    {
        id.Write(writer);
        // The reserved bytes are filled in only at the end of the scope, so the span must stay
        // valid while the writer goes on.
        m_size = writer.Reserve(sizeof(uint64_t));
    }

    // Everything that belongs to the object must be written before this runs. The scope therefore
    // needs a named variable; a temporary would end at once and record the size of the head alone.
    ~CObjectScope() { CByteWriter(m_size).U64(Size()); }

    CObjectScope(const CObjectScope&) = delete;
    CObjectScope& operator=(const CObjectScope&) = delete;

    size_t Size() const { return m_writer.Size() - m_start; }

private:
    CByteWriter& m_writer;
    size_t m_start;
    std::span<uint8_t> m_size;
};

/// ASCII text as UTF-16 with a terminator.
void WriteText(CByteWriter& writer, std::string_view text)
{
    for (const char character : text)
        writer.U16(static_cast<uint16_t>(character));
    writer.U16(0);
}

uint16_t TextBytes(std::string_view text)
{
    // Must agree with what WriteText writes, terminator included: "en-us" takes (5 + 1) * 2 = 12
    // bytes.
    return static_cast<uint16_t>((text.size() + 1) * sizeof(uint16_t));
}

/// The type-specific data of a video stream (9.2).
void WriteVideoFormat(CByteWriter& writer, const AsfVideoParams& video)
{
    constexpr uint8_t kReservedFlags = 2;
    writer.U32(video.width);
    writer.U32(video.height);
    writer.U8(kReservedFlags);
    // The size of the bitmap format precedes it, so this has to equal the number of bytes written
    // next.
    writer.U16(BitmapFormat::kBytes);
    BitmapFormat{video.width, video.height, static_cast<uint16_t>(video.bitCount), ASF_TagOfCodec(video.codecId)}.Write(
        writer);
}

/// The type-specific data of an audio stream (9.1).
void WriteAudioFormat(CByteWriter& writer, const AsfAudioParams& audio)
{
    const WaveFormat format{static_cast<uint16_t>(ASF_TagOfCodec(audio.codecId)),
                            static_cast<uint16_t>(audio.channels),
                            audio.sampleRate,
                            audio.bytesPerSecond,
                            audio.blockAlign,
                            audio.bitsPerSample};
    format.Write(writer);
}

/// The Stream Properties Object (3.3).
void WriteStreamProperties(CByteWriter& writer, const Profile& profile, const Stream& stream)
{
    const CObjectScope object(writer, kStreamPropertiesObject);
    (stream.isVideo ? kVideoMedia : kAudioMedia).Write(writer);
    kNoErrorCorrection.Write(writer);
    writer.U64(0); // time offset
    // Reserved here because the length of the format is known only after it has been written; the
    // last line of the function fills it in.
    CByteWriter formatSize(writer.Reserve(sizeof(uint32_t)));
    writer.U32(0); // bytes of error correction data
    // The stream number takes the low bits of this field, from which the header reader takes it
    // with kStreamNumberMask.
    writer.U16(stream.number);
    writer.U32(0); // reserved

    // Taken after the fixed fields, so that the length counts the format alone.
    const size_t formatStart = writer.Size();
    if (stream.isVideo)
        WriteVideoFormat(writer, profile.video);
    else
        WriteAudioFormat(writer, profile.audio);
    formatSize.U32(static_cast<uint32_t>(writer.Size() - formatStart));
}

// The name count in the properties promises exactly one name behind them, so the count and the
// writes at the end must change together.
void WriteExtendedStreamProperties(CByteWriter& writer, const Profile& profile, const Stream& stream, bool seekable)
{
    const CObjectScope object(writer, kExtendedStreamPropertiesObject);
    const ExtendedStreamProperties properties{.u32BitRate = stream.bitRate,
                                              .u32BufferWindowMs = kBufferWindowMs,
                                              .u32Flags = seekable ? ExtendedStreamProperties::kSeekable : 0,
                                              .u16StreamNumber = stream.number,
                                              .u64TimePerFrame = stream.isVideo ? TimePerFrame(profile) : 0,
                                              .u16NameCount = 1};
    properties.Write(writer);
    // An index into the language list, where 0 is its single entry.
    writer.U16(0); // language
    writer.U16(TextBytes(stream.name));
    WriteText(writer, stream.name);
}

/// The Language List Object (4.6), into which every stream and stream name must point.
void WriteLanguageList(CByteWriter& writer)
{
    constexpr std::string_view kLanguage = "en-us";
    const CObjectScope object(writer, kLanguageListObject);
    writer.U16(1); // languages
    // This length field is a single byte; the 12 bytes of the text fit.
    writer.U8(static_cast<uint8_t>(TextBytes(kLanguage)));
    WriteText(writer, kLanguage);
}

/// The Metadata Object (4.7). A connection name has no field of its own and goes here, as an attribute of its stream.
void WriteMetadata(CByteWriter& writer, std::span<const Stream> streams)
{
    constexpr std::string_view kAttribute = "ConnectionName";
    constexpr uint16_t kTextType = 0;
    const CObjectScope object(writer, kMetadataObject);
    writer.U16(static_cast<uint16_t>(streams.size()));
    for (const Stream& stream : streams)
    {
        writer.U16(0); // reserved
        writer.U16(stream.number);
        // Both lengths come before both texts. For a video stream they are 30 for the attribute
        // name and 32 for "H264_Connection".
        writer.U16(TextBytes(kAttribute));
        writer.U16(kTextType);
        writer.U32(TextBytes(stream.connectionName));
        WriteText(writer, kAttribute);
        WriteText(writer, stream.connectionName);
    }
}

/// The Header Extension Object (3.4).
void WriteHeaderExtension(CByteWriter& writer, const Profile& profile, std::span<const Stream> streams, bool seekable)
{
    constexpr uint16_t kReserved = 6;
    const CObjectScope object(writer, kHeaderExtensionObject);
    kHeaderExtensionReserved.Write(writer);
    writer.U16(kReserved);
    CByteWriter childrenSize(writer.Reserve(sizeof(uint32_t)));
    WriteLanguageList(writer);
    for (const Stream& stream : streams)
        WriteExtendedStreamProperties(writer, profile, stream, seekable);
    WriteMetadata(writer, streams);
    // The object is still open, so Size counts its head and fixed fields too; taking them off
    // leaves the children. The header reader relies on these filling the extension to its end.
    childrenSize.U32(static_cast<uint32_t>(object.Size() - kHeaderExtensionBytes));
}

// The properties are taken by value, so setting the bit rate does not reach the caller's record.
void WriteFileProperties(CByteWriter& writer, FileProperties file, std::span<const Stream> streams)
{
    uint64_t bitRate = 0;
    for (const Stream& stream : streams)
        bitRate += stream.bitRate;
    // The sum has 64 bits and is capped, not cut: 3000000000 and 2000000000 give 4294967295 and
    // not a small remainder.
    file.u32MaxBitRate = LowWord(std::min<uint64_t>(bitRate, UINT32_MAX));

    const CObjectScope object(writer, kFilePropertiesObject);
    file.Write(writer);
}

/// The Header Object (3.1).
void WriteHeaderObject(CByteWriter& writer, const Profile& profile, const FileProperties& file)
{
    // The file properties and the header extension. Together with two streams the header announces
    // 4 objects; this number must follow any object added below.
    constexpr uint32_t kObjectsBesideStreams = 2;
    constexpr uint8_t kReserved[] = {1, 2};
    const Stream numbered[] = {StreamOf(profile, 1), StreamOf(profile, 2)};
    // Both entries are always made, but the span covers only the streams that exist. This relies
    // on streams being numbered from 1 without gaps.
    const std::span streams(numbered, profile.StreamCount());

    const CObjectScope object(writer, kHeaderObject);
    writer.U32(kObjectsBesideStreams + profile.StreamCount());
    writer.Bytes(kReserved);
    WriteFileProperties(writer, file, streams);
    for (const Stream& stream : streams)
        WriteStreamProperties(writer, profile, stream);
    // Each stream gets the seekable flag of the file as a whole.
    WriteHeaderExtension(writer, profile, streams, (file.u32Flags & FileProperties::kSeekable) != 0);
}

/// The head of the Data Object (5.1). A size of 0 says that the packets go on to the end of the file.
void WriteDataHead(CByteWriter& writer, const FileProperties& file)
{
    constexpr uint8_t kReserved[] = {1, 1};
    const bool unfinished = (file.u32Flags & FileProperties::kBroadcast) != 0;
    // No CObjectScope here: the size of this object includes the packets, which this function does
    // not write.
    kDataObject.Write(writer);
    // For 10 packets of 3200 bytes this is the head plus 32000.
    writer.U64(unfinished ? 0 : kDataObjectBytes + file.u64PacketCount * file.u32PacketBytes);
    file.stFileId.Write(writer);
    writer.U64(file.u64PacketCount);
    writer.Bytes(kReserved);
}

} // namespace

uint64_t TimePerFrame(const Profile& profile)
{
    // The frame rate must not be 0 when there is a video stream. Without one it is not looked at,
    // so an unset rate does no harm.
    return profile.videoStream != 0 ? kTicksPerSecond / profile.video.frameRate : 0;
}

void WriteHeader(CByteWriter& writer, const Profile& profile, const FileProperties& file)
{
    WriteHeaderObject(writer, profile, file);
    WriteDataHead(writer, file);
}

} // namespace zt::asf
