#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/mem_util.h"
#include "base/read_only_file_stream.h"

// The format in which the recorders store their streams: a plain run of chunks, little-endian.
//
//   video: channel digit, "0dcH264" (key frame) or "1dcH264", u32 payload length, u16 extension length, u16 unused,
//          u64 time stamp in microseconds, extension, payload
//   audio: channel digit, codec digit, "wb", u16 payload length, u16 unused, payload
//
// Extension and payload are each padded to a multiple of 8 bytes.

namespace zt::ChunkStream
{

constexpr uint32_t kVideoHeaderBytes = 24;
constexpr uint32_t kAudioHeaderBytes = 8;

/// The bytes that tell what a chunk is: its channel digit and its tag.
constexpr uint32_t kTagBytes = 8;
using Tag = std::span<const uint8_t, kTagBytes>;

constexpr uint64_t Padded(uint64_t length)
{
    return RoundUp(length, 8);
}

bool IsVideo(Tag tag);

/// The codec digit's value; 0 when the tag is not that of an audio chunk.
uint32_t AudioCodec(Tag tag);

/// What the first four bytes of a chunk tell.
struct Id
{
    uint32_t channel = 0;
    bool video = false;
    bool key = false;
    uint32_t audioCodec = 0;
};

/// Nothing when the bytes are too few or are no id.
std::optional<Id> ReadId(std::span<const uint8_t> bytes);

struct Header
{
    Id id;
    uint32_t headerBytes = 0;
    uint32_t extensionBytes = 0;
    uint32_t payloadBytes = 0;
    uint64_t timeStamp = 0;
};

/// Nothing when the bytes are too few or do not begin with an id.
std::optional<Header> ReadHeader(std::span<const uint8_t> bytes);

/// Every tag has a "dc" or a "wb" in the same place. Looking at its second letter first makes the search through a
/// large file of another kind several times faster.
inline bool MayBeTag(Tag tag)
{
    return tag[3] == 'b' || tag[3] == 'c';
}

/// Moves the offset on, byte by byte, to the first tag that passes the test. False when the file ends first; the
/// offset is then the first that could not be tested yet.
template <typename Test>
bool Find(CReadOnlyFileStream& file, uint64_t& offset, Test test)
{
    constexpr size_t kStepBytes = 4096;
    for (size_t wanted = kTagBytes;; wanted = kStepBytes)
    {
        const auto bytes = file.View(offset, wanted);
        if (bytes.size() < kTagBytes)
            return false;
        const size_t places = bytes.size() - kTagBytes + 1;
        for (size_t at = 0; at < places; ++at)
        {
            if (const Tag tag = bytes.subspan(at).first<kTagBytes>(); MayBeTag(tag) && test(tag))
            {
                offset += at;
                return true;
            }
        }
        offset += places;
    }
}

/// The first key frame from the offset on. The file's latest view stays valid.
std::optional<uint64_t> FindKeyFrame(const CReadOnlyFileStream& file, uint64_t offset);

} // namespace zt::ChunkStream
