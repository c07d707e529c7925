#pragma once

#include <cstdint>

namespace zt
{

enum AsfCodecId : uint32_t
{
    ASF_CODEC_NONE = 0,
    ASF_CODEC_H264 = 1,
    ASF_CODEC_MPEG4 = 2,
    ASF_CODEC_MJPEG = 3,
    ASF_CODEC_WMV9 = 4,
    ASF_CODEC_WMV8 = 5,
    ASF_CODEC_WMV7 = 6,
    ASF_CODEC_G726 = 7, ///< Recordings declare A-law under this id too; the bits per sample tell the two apart.
    ASF_CODEC_G711A = 8,
    ASF_CODEC_G711U = 9,
    ASF_CODEC_PCM = 10,
    ASF_CODEC_AMR = 11,
    ASF_CODEC_MPEG4_AUDIO = 12,
    ASF_CODEC_WMA = 13
};

/// The codec of a FourCC or a wave format tag; ASF_CODEC_NONE when it is not known.
AsfCodecId ASF_CodecOfTag(uint32_t tag);

/// The FourCC or wave format tag of a codec; 0 for an id that is not known.
uint32_t ASF_TagOfCodec(uint32_t codecId);

} // namespace zt
