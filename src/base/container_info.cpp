#include "base/container_info.h"

#include "base/code_table.h"

namespace zt
{
namespace
{

constexpr CodeRow<AviVideoClass, uint32_t> kVideoTypes[] = {
    {AVI_VIDEO_H264, VIDEO_TYPE_H264}, {AVI_VIDEO_MPEG4, VIDEO_TYPE_MPEG4}, {AVI_VIDEO_MJPEG, VIDEO_TYPE_MJPEG}};

constexpr CodeRow<AviAudioCode, uint32_t> kAudioTypes[] = {{AVI_AUDIO_AMR, AUDIO_TYPE_AMR},
                                                           {AVI_AUDIO_G711A, AUDIO_TYPE_G711A},
                                                           {AVI_AUDIO_G711U, AUDIO_TYPE_G711U},
                                                           {AVI_AUDIO_G726, AUDIO_TYPE_G726},
                                                           {AVI_AUDIO_ADPCM, AUDIO_TYPE_ADPCM}};

/// The two audio records differ only in their first word.
template <typename To, typename Codec, typename From>
To WithCodec(Codec codec, const From& audio)
{
    return {codec,
            audio.u32SampleRate,
            audio.u32BitsPerSample,
            audio.u32BitRate,
            audio.u32BlockAlign,
            audio.u32Channels,
            audio.u32Reserved0,
            audio.u32Reserved1,
            0};
}

} // namespace

VideoInfo ToVideoInfo(const ContainerVideoInfo& video)
{
    return {FindValue(kVideoTypes, video.eClass, VIDEO_TYPE_NONE), video.u32Height, video.u32Width, video.u32BitRate,
            video.u32FrameRate};
}

ContainerVideoInfo ToContainerInfo(const VideoInfo& video)
{
    return {FindCode(kVideoTypes, video.u32VideoType, AVI_VIDEO_OTHER), video.u32Height, video.u32Width,
            video.u32BitRate, video.u32FrameRate};
}

AudioFormat ToAudioFormat(const ContainerAudioInfo& audio)
{
    return WithCodec<AudioFormat>(FindValue(kAudioTypes, audio.eCode, AUDIO_TYPE_NONE), audio);
}

ContainerAudioInfo ToContainerInfo(const AudioFormat& audio)
{
    return WithCodec<ContainerAudioInfo>(FindCode(kAudioTypes, audio.u32AudioType, AVI_AUDIO_NONE), audio);
}

} // namespace zt
