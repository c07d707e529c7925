#include "base/avi_format.h"

#include <algorithm>

#include "base/code_table.h"

namespace zt::avi
{
namespace
{

constexpr uint32_t kH264Handlers[] = {FourCc("H264"), FourCc("h264"), FourCc("X264"), FourCc("x264"), FourCc("avc1"),
                                      FourCc("VSS1"), FourCc("VSSH"), FourCc("vssh"), FourCc("NJVC"), FourCc("njvc")};

constexpr uint32_t kMpeg4Handlers[] = {FourCc("XVID"), FourCc("xvid"), FourCc("DIVX"), FourCc("divx"), FourCc("DIV3"),
                                       FourCc("div3"), FourCc("DIV4"), FourCc("div4"), FourCc("DX50"), FourCc("dx50"),
                                       FourCc("MP4S"), FourCc("mp4s"), FourCc("M4S2"), FourCc("m4s2"), FourCc("MPG4")};

constexpr uint32_t kJpegHandlers[] = {FourCc("MJPG"), FourCc("mjpg"), FourCc("LJPG"), FourCc("JPGL"), FourCc("JPEG"),
                                      FourCc("jpeg"), FourCc("IJPG"), FourCc("MJLS"), FourCc("AVRn")};

/// The writer uses the last tag of a code.
constexpr CodeRow<AviAudioCode, uint16_t> AviAudioTagTable[] = {
    {AVI_AUDIO_PCM, 0x0001},  {AVI_AUDIO_ADPCM, 0x0002}, {AVI_AUDIO_G711A, 0x0006}, {AVI_AUDIO_G711U, 0x0007},
    {AVI_AUDIO_G726, 0x0045}, {AVI_AUDIO_G726, 0x0064},  {AVI_AUDIO_G726, 0x0085},  {AVI_AUDIO_G726, 0x0140},
    {AVI_AUDIO_AMR, 0x7A21},  {AVI_AUDIO_AMR, 0x7A22}};

} // namespace

AviVideoClass VideoClassOfHandler(uint32_t handler)
{
    const auto among = [handler](std::span<const uint32_t> family) { return std::ranges::count(family, handler) > 0; };
    if (among(kH264Handlers))
        return AVI_VIDEO_H264;
    if (among(kMpeg4Handlers))
        return AVI_VIDEO_MPEG4;
    return among(kJpegHandlers) ? AVI_VIDEO_MJPEG : AVI_VIDEO_OTHER;
}

AviAudioCode AudioCodeOfTag(uint16_t formatTag)
{
    return FindCode(AviAudioTagTable, formatTag, AVI_AUDIO_NONE);
}

uint16_t TagOfAudioCode(AviAudioCode code)
{
    return FindValue(AviAudioTagTable, code, 0);
}

} // namespace zt::avi
