#include "asf/stream_params.h"

#include <algorithm>

#include "asf/codec_id.h"
#include "asf/result.h"

namespace zt::asf
{
namespace
{

constexpr uint32_t kMaxPictureSide = 2048;
constexpr uint32_t kMaxFrameRate = 30;
constexpr uint32_t kMaxBitCount = 32;
constexpr uint32_t kMaxChannels = 16;

constexpr uint32_t kSampleRates[] = {8000,  11025, 12000, 16000, 22050, 24000, 32000,
                                     44100, 48000, 64000, 88200, 96000, 176400};

bool IsUpTo(uint32_t value, uint32_t limit)
{
    return value >= 1 && value <= limit;
}

template <typename Params>
bool PrivateDataAgrees(const Params& params)
{
    return (params.privateData == nullptr) == (params.privateLength == 0);
}

/// One channel whose bits per sample, block alignment and byte rate agree.
bool IsPlainMono(const AsfAudioParams& audio, uint32_t maxBytesPerSecond)
{
    return audio.channels == 1 && audio.bytesPerSecond <= maxBytesPerSecond && audio.blockAlign != 0 &&
           audio.bitsPerSample != 0 && audio.bitsPerSample == audio.bytesPerSecond * 8 / audio.sampleRate;
}

bool IsG726(const AsfAudioParams& audio)
{
    constexpr uint32_t kMaxBytesPerSecond = 10000;
    const uint32_t bits = audio.bitsPerSample;
    const bool samplesFillBytes = bits == 2 || bits == 4 || bits == 8;
    return IsPlainMono(audio, kMaxBytesPerSecond) && (samplesFillBytes || audio.blockAlign % bits == 0);
}

bool IsG711(const AsfAudioParams& audio)
{
    constexpr uint32_t kMaxBytesPerSecond = 16000;
    return IsPlainMono(audio, kMaxBytesPerSecond) && audio.bitsPerSample == 8;
}

bool IsPcm(const AsfAudioParams& audio)
{
    constexpr uint32_t kMaxBytesPerSecond = 192000;
    const uint32_t sampleBytes = audio.bitsPerSample * audio.channels / 8;
    return audio.channels <= 2 && IsUpTo(audio.bytesPerSecond, kMaxBytesPerSecond) && audio.blockAlign != 0 &&
           sampleBytes != 0 && audio.blockAlign % sampleBytes == 0;
}

bool IsAmr(const AsfAudioParams& audio)
{
    constexpr uint32_t kSampleRate = 8000;
    constexpr uint32_t kMaxBytesPerSecond = 2000;
    constexpr uint16_t kFrameSizes[] = {13, 14, 16, 18, 20, 21, 27, 32};
    return audio.sampleRate == kSampleRate && audio.bitsPerSample == 0 && audio.channels == 1 &&
           audio.bytesPerSecond <= kMaxBytesPerSecond && std::ranges::count(kFrameSizes, audio.blockAlign) != 0;
}

uint32_t Require(bool condition)
{
    return condition ? 0 : ASF_ERR_INVALID_ARG;
}

} // namespace

uint32_t Validate(const AsfVideoParams& video)
{
    if (video.bitRate == 0 || !IsUpTo(video.height, kMaxPictureSide) || !IsUpTo(video.width, kMaxPictureSide) ||
        !IsUpTo(video.frameRate, kMaxFrameRate) || !IsUpTo(video.bitCount, kMaxBitCount) || !PrivateDataAgrees(video))
        return ASF_ERR_INVALID_ARG;
    const uint32_t codec = video.codecId;
    return codec == ASF_CODEC_H264 || codec == ASF_CODEC_MPEG4 || codec == ASF_CODEC_MJPEG ? 0 : ASF_ERR_NO_STREAM;
}

uint32_t Validate(const AsfAudioParams& audio)
{
    if (!IsUpTo(audio.channels, kMaxChannels) || std::ranges::count(kSampleRates, audio.sampleRate) == 0 ||
        !PrivateDataAgrees(audio))
        return ASF_ERR_INVALID_ARG;
    switch (audio.codecId)
    {
    case ASF_CODEC_G726:
        return Require(IsG726(audio));
    case ASF_CODEC_G711A:
    case ASF_CODEC_G711U:
        return Require(IsG711(audio));
    case ASF_CODEC_PCM:
        return Require(IsPcm(audio));
    case ASF_CODEC_AMR:
        return Require(IsAmr(audio));
    default:
        return ASF_ERR_NO_STREAM;
    }
}

} // namespace zt::asf
