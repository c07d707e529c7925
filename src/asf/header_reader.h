#pragma once

#include <cstdint>
#include <optional>

#include "asf/codec_id.h"
#include "base/read_only_file_stream.h"
#include "base/stream_formats.h"

namespace zt
{

/// What the header of an ASF file tells of its media. Of several streams of one kind, the last counts.
struct AsfMediaInfo
{
    char s8Name[32] = {};
    char s8Path[512] = {};

    /// The duration, without the preroll; 0 for a file that was never finished.
    uint32_t u32Hours = 0;
    uint32_t u32Minutes = 0;
    uint32_t u32Seconds = 0;

    uint32_t u32StreamCount = 0;
    uint32_t u32VideoStream = 0; ///< 0 when there is none.
    uint32_t u32AudioStream = 0; ///< 0 when there is none.

    AsfCodecId eVideoCodec = ASF_CODEC_NONE;
    BitmapFormat stVideo;
    uint32_t u32VideoBitRate = 0;
    uint32_t u32FrameRate = 0;

    AsfCodecId eAudioCodec = ASF_CODEC_NONE;
    WaveFormat stAudio;
};

namespace asf
{

/// Where the data packets lie, and how their times are to be taken.
struct PacketLayout
{
    uint64_t firstPacket = 0;
    uint32_t packetBytes = 0;
    std::optional<uint64_t> packetCount; ///< Unknown in a file that was never finished.
    uint64_t prerollMs = 0;
};

struct Header
{
    AsfMediaInfo media; ///< Without name and path.
    PacketLayout layout;
};

bool BeginsWithHeader(CReadOnlyFileStream& file);

/// Nothing when the header is damaged or cut off, or the packets have no fixed size.
std::optional<Header> ReadHeader(CReadOnlyFileStream& file);

} // namespace asf
} // namespace zt
