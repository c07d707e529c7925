/*
 * Translates between codec ids and the tags that ASF headers carry, searching one table in both
 * directions.
 */
#include "asf/codec_id.h"

#include "base/bytes.h"
#include "base/code_table.h"

namespace zt
{
namespace
{

constexpr CodeRow<AsfCodecId, uint32_t> kCodecTags[] = {
    {ASF_CODEC_H264, FourCc("H264")}, {ASF_CODEC_MPEG4, FourCc("MPG4")}, {ASF_CODEC_MJPEG, FourCc("MJPG")},
    {ASF_CODEC_WMV9, FourCc("WMV9")}, {ASF_CODEC_WMV8, FourCc("WMV8")},  {ASF_CODEC_WMV7, FourCc("WMV7")},
    {ASF_CODEC_G726, 0x0045},         {ASF_CODEC_G711A, 0x0006},         {ASF_CODEC_G711U, 0x0007},
    {ASF_CODEC_PCM, 0x0001},          {ASF_CODEC_AMR, 0x00A9},           {ASF_CODEC_MPEG4_AUDIO, FourCc("MP4A")},
    {ASF_CODEC_WMA, 0x0161}};

} // namespace

AsfCodecId ASF_CodecOfTag(uint32_t tag)
{
    return FindCode(kCodecTags, tag, ASF_CODEC_NONE);
}

uint32_t ASF_TagOfCodec(uint32_t codecId)
{
    // The enum has a fixed underlying type, so the cast is valid for any number, and one without a
    // row gives 0.
    return FindValue(kCodecTags, static_cast<AsfCodecId>(codecId), 0);
}

} // namespace zt
