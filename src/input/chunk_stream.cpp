/*
 * Recognises and decodes the chunk headers of a stream whose ids end in "dc" for video and "wb"
 * for audio. ReadId judges the four id bytes, and ReadHeader builds on it to read the fields that
 * follow. IsVideo also demands the H264 codec behind the id, which ReadHeader steps over
 * unchecked.
 */
#include "input/chunk_stream.h"

#include "base/bytes.h"

namespace zt::ChunkStream
{
namespace
{

constexpr size_t kIdBytes = 4;
constexpr uint32_t kVideoCodec = FourCc("H264");

bool HasVideoId(std::span<const uint8_t> id)
{
    return id[2] == 'd' && id[3] == 'c' && (id[1] == '0' || id[1] == '1');
}

uint32_t AudioCodecOfId(std::span<const uint8_t> id)
{
    // The second character is the codec number: "05wb" gives 5. Since valid numbers start at 1, 0
    // can stand for "not audio". The caller must supply four bytes.
    return id[2] == 'w' && id[3] == 'b' && id[1] >= '1' && id[1] <= '7' ? id[1] - '0' : 0;
}

} // namespace

bool IsVideo(Tag tag)
{
    return HasVideoId(tag) && LoadLe<uint32_t>(&tag[kIdBytes]) == kVideoCodec;
}

uint32_t AudioCodec(Tag tag)
{
    return AudioCodecOfId(tag);
}

std::optional<Id> ReadId(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kIdBytes)
        return std::nullopt;
    const bool video = HasVideoId(bytes);
    const Id id{static_cast<uint8_t>(bytes[0] - '0'), video, video && bytes[1] == '0', AudioCodecOfId(bytes)};
    return id.video || id.audioCodec != 0 ? std::optional(id) : std::nullopt;
}

std::optional<Header> ReadHeader(std::span<const uint8_t> bytes)
{
    const std::optional<Id> id = ReadId(bytes);
    if (!id)
        return std::nullopt;

    Header header{*id, id->video ? kVideoHeaderBytes : kAudioHeaderBytes};
    if (bytes.size() < header.headerBytes)
        return std::nullopt;
    // Video fields start behind the whole tag, audio fields right behind the id. Audio has only a
    // 16-bit length.
    CByteReader fields(bytes.subspan(id->video ? kTagBytes : kIdBytes));
    if (id->video)
    {
        header.payloadBytes = fields.U32();
        header.extensionBytes = fields.U16();
        fields.U16(); // unused
        header.timeStamp = fields.U64();
    }
    else
    {
        header.payloadBytes = fields.U16();
    }
    return header;
}

std::optional<uint64_t> FindKeyFrame(const CReadOnlyFileStream& file, uint64_t offset)
{
    // The search runs on a fork, so the caller's stream can stay const.
    CReadOnlyFileStream search = file.Fork();
    const bool found = Find(search, offset, [](Tag tag) { return IsVideo(tag) && tag[1] == '0'; });
    return found ? std::optional(offset) : std::nullopt;
}

} // namespace zt::ChunkStream
