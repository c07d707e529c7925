#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/container_info.h"

// The RIFF AVI definitions that the reader and the writer share.

namespace zt::avi
{

constexpr uint32_t kRiff = FourCc("RIFF");
constexpr uint32_t kAviForm = FourCc("AVI ");
constexpr uint32_t kList = FourCc("LIST");
constexpr uint32_t kHeaderList = FourCc("hdrl");
constexpr uint32_t kMainHeader = FourCc("avih");
constexpr uint32_t kStreamList = FourCc("strl");
constexpr uint32_t kStreamHeader = FourCc("strh");
constexpr uint32_t kStreamFormat = FourCc("strf");
constexpr uint32_t kMovieList = FourCc("movi");
constexpr uint32_t kIndex = FourCc("idx1");
constexpr uint32_t kJunk = FourCc("JUNK");
constexpr uint32_t kVideoStream = FourCc("vids");
constexpr uint32_t kAudioStream = FourCc("auds");

constexpr uint32_t kChunkHeaderBytes = 8; ///< Id and size.
constexpr uint32_t kListHeaderBytes = 12; ///< Id, size and list type.
constexpr uint32_t kMainHeaderBytes = 56;
constexpr uint32_t kStreamHeaderBytes = 56;

/// One entry of "idx1", as it lies in the file.
struct IndexEntry
{
    static constexpr uint32_t kKeyFrame = 0x10;

    uint32_t u32ChunkId;
    uint32_t u32Flags;
    uint32_t u32Offset; ///< Of the chunk's id, usually counted from the "movi" list type.
    uint32_t u32Size;   ///< Without the pad byte.
};
static_assert(sizeof(IndexEntry) == 16);

/// Chunk data is padded to an even length.
constexpr uint64_t PaddedSize(uint32_t size)
{
    return uint64_t{size} + size % 2;
}

AviVideoClass VideoClassOfHandler(uint32_t handler);

/// AVI_AUDIO_NONE for a tag that is not known.
AviAudioCode AudioCodeOfTag(uint16_t formatTag);

/// 0 for AVI_AUDIO_NONE.
uint16_t TagOfAudioCode(AviAudioCode code);

} // namespace zt::avi
