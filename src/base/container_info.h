#pragma once

#include <cstdint>

#include "ztplayer/types.h"

// The records in which the AVI reader, the AVI writer and the device recording reader describe a file.

namespace zt
{

/// What a chunk id stands for. Mind that audio is 1 here and 2 in StreamKind.
enum ChunkKind : uint32_t
{
    CHUNK_KIND_UNKNOWN = 0,
    CHUNK_KIND_AUDIO = 1,              ///< "nnwb"
    CHUNK_KIND_VIDEO = 2,              ///< "nndc"
    CHUNK_KIND_VIDEO_UNCOMPRESSED = 3, ///< "nndb"
    CHUNK_KIND_PALETTE = 4,            ///< "nnpc"
    CHUNK_KIND_STREAM_INDEX = 5,       ///< "ixnn"
    CHUNK_KIND_DRM = 7,                ///< "nndd"
    CHUNK_KIND_TEXT = 8,               ///< "nnst"
    CHUNK_KIND_SUBTITLE = 9,           ///< "nnsb"
    CHUNK_KIND_CHAPTER = 10,           ///< "nnch"
    CHUNK_KIND_FIELD_INDEX = 11,       ///< "nnix"
    CHUNK_KIND_JUNK = 13,
    CHUNK_KIND_RESERVED = 14, ///< "RES1" to "RES3"
    CHUNK_KIND_RIFF = 15,
    CHUNK_KIND_LIST = 23,
    CHUNK_KIND_INDEX = 24, ///< "idx1"
    CHUNK_KIND_RECORD = 25 ///< "rec "
};

/// One frame of a chunked file. Times are ticks of 100 ns.
struct ChunkFrame
{
    int64_t s64Time = 0;
    int64_t s64Time2 = 0;
    const uint8_t* pu8Data = nullptr; ///< From a reader: valid until its next read.
    uint32_t u32Length = 0;
    ChunkKind eKind = CHUNK_KIND_UNKNOWN;
    uint32_t u32Stream = 0; ///< The stream number: a reader's is the file's, the writer's is 1 video, 2 audio.
    uint32_t u32Duration = 0;
    uint32_t u32KeyFlag = 0;
    uint32_t u32Valid = 0;
};

enum AviVideoClass : uint32_t
{
    AVI_VIDEO_H264 = 0,
    AVI_VIDEO_MPEG4 = 1,
    AVI_VIDEO_MJPEG = 2,
    AVI_VIDEO_OTHER = 3
};

enum AviAudioCode : uint32_t
{
    AVI_AUDIO_AMR = 4,
    AVI_AUDIO_G711A = 5,
    AVI_AUDIO_G711U = 6,
    AVI_AUDIO_G726 = 7,
    AVI_AUDIO_PCM = 8,
    AVI_AUDIO_ADPCM = 9,
    AVI_AUDIO_NONE = 10
};

/// The stream number of a kind of stream that the file does not have.
constexpr uint32_t kNoStream = ~uint32_t{0};

struct ContainerFileInfo
{
    char s8Name[256] = {};
    char s8Path[256] = {};
    uint32_t u32Duration = 0; ///< Whole seconds.
    uint32_t u32StreamCount = 0;
    uint32_t u32VideoStream = kNoStream;
    uint32_t u32AudioStream = kNoStream;
    uint32_t u32Seekable = 0;
};

struct ContainerVideoInfo
{
    AviVideoClass eClass = AVI_VIDEO_H264;
    uint32_t u32Height = 0;
    uint32_t u32Width = 0;
    uint32_t u32BitRate = 0;
    uint32_t u32FrameRate = 0;
};

/// The video of a file that has none.
constexpr ContainerVideoInfo kNoVideo{AVI_VIDEO_OTHER};

struct ContainerAudioInfo
{
    AviAudioCode eCode = AVI_AUDIO_NONE;
    uint32_t u32SampleRate = 0;
    uint32_t u32BitsPerSample = 0;
    uint32_t u32BitRate = 0;
    uint32_t u32BlockAlign = 0;
    uint32_t u32Channels = 0;
    uint32_t u32Reserved0 = 0;
    uint32_t u32Reserved1 = 0;
    uint32_t u32Reserved2 = 0;
};

VideoInfo ToVideoInfo(const ContainerVideoInfo& video);
ContainerVideoInfo ToContainerInfo(const VideoInfo& video);

/// PCM has no counterpart in either direction and becomes "none". u32Reserved2 does not travel: it comes out as 0.
AudioFormat ToAudioFormat(const ContainerAudioInfo& audio);
ContainerAudioInfo ToContainerInfo(const AudioFormat& audio);

} // namespace zt
