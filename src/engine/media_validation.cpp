#include "engine/media_validation.h"

#include <algorithm>

#include "audio/coded_format.h"
#include "base/snap_picture.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr uint32_t kMinPictureWidth = 128;
constexpr uint32_t kMinPictureHeight = 4;
constexpr uint32_t kMaxFrameRate = 30;
constexpr uint32_t kMaxChannels = 16;

constexpr int32_t kMaxG711ByteRate = 16'000;
constexpr int32_t kMaxG726ByteRate = 10'000;
constexpr int32_t kMaxAmrByteRate = 2'000;
constexpr int32_t kMaxPcmByteRate = 192'000;
constexpr uint32_t kAmrSampleRate = 8000;

constexpr uint32_t kSampleRates[] = {8000,  11025, 12000, 16000, 22050, 24000, 32000,
                                     44100, 48000, 64000, 88200, 96000, 176400};

bool IsWithin(uint32_t value, uint32_t lowest, uint32_t highest)
{
    return value >= lowest && value <= highest;
}

bool IsAmong(uint32_t value, const auto& values)
{
    return std::ranges::count(values, value) != 0;
}

/// The words of an AudioFormat as the checks see them: signed, and wide enough that no division or product traps.
struct SignedFormat
{
    explicit SignedFormat(const AudioFormat& format)
        : sampleRate(int32_t(format.u32SampleRate)), bits(int32_t(format.u32BitsPerSample)),
          bitRate(int32_t(format.u32BitRate)), blockAlign(int32_t(format.u32BlockAlign)),
          channels(int32_t(format.u32Channels)), byteRate(bitRate / 8)
    {
    }

    int64_t sampleRate, bits, bitRate, blockAlign, channels, byteRate;
};

bool IsValidMonoCode(const SignedFormat& format, int32_t maxByteRate)
{
    return format.bits != 0 && format.channels == 1 && format.bitRate / format.sampleRate == format.bits &&
           format.byteRate <= maxByteRate && format.blockAlign != 0;
}

bool IsValidG726(const SignedFormat& format)
{
    const bool codesFillBytes = format.bits == 2 || format.bits == 4 || format.bits == 8;
    return IsValidMonoCode(format, kMaxG726ByteRate) && (codesFillBytes || format.blockAlign % format.bits == 0);
}

bool IsValidAmr(const SignedFormat& format)
{
    return format.sampleRate == kAmrSampleRate && format.bits == 0 && format.channels == 1 &&
           format.byteRate <= kMaxAmrByteRate && IsAmrSpeechFrameSize(uint32_t(format.blockAlign));
}

// The product is taken in 32 bits like the words themselves, so that a huge sample size wraps as it does there.
bool IsValidPcm(const SignedFormat& format)
{
    const int64_t sampleBytes = int32_t(uint32_t(format.bits) * uint32_t(format.channels)) / 8;
    return sampleBytes != 0 && format.channels <= 2 && format.byteRate >= 1 && format.byteRate <= kMaxPcmByteRate &&
           format.blockAlign != 0 && format.blockAlign % sampleBytes == 0;
}

uint32_t Verdict(bool valid)
{
    return valid ? 0 : ERR_INVALID_PARAM;
}

} // namespace

uint32_t ValidateVideoInfo(const VideoInfo* video)
{
    if (!video)
        return ERR_NULL_POINTER;
    if (!IsWithin(video->u32BitRate, 1, INT32_MAX) || !IsWithin(video->u32FrameRate, 1, kMaxFrameRate) ||
        !IsWithin(video->u32Height, kMinPictureHeight, kMaxPictureHeight) ||
        !IsWithin(video->u32Width, kMinPictureWidth, kMaxPictureWidth))
        return ERR_INVALID_PARAM;
    return IsWithin(video->u32VideoType, VIDEO_TYPE_MPEG4, VIDEO_TYPE_MJPEG) ? 0 : ERR_UNSUPPORTED_CODEC;
}

uint32_t ValidateAudioFormat(const AudioFormat* format)
{
    if (!format || !IsWithin(format->u32Channels, 1, kMaxChannels) || !IsAmong(format->u32SampleRate, kSampleRates))
        return ERR_INVALID_PARAM;

    const SignedFormat words(*format);
    switch (format->u32AudioType)
    {
    case AUDIO_TYPE_G711A:
    case AUDIO_TYPE_G711U:
        return Verdict(IsValidMonoCode(words, kMaxG711ByteRate));
    case AUDIO_TYPE_ADPCM:
        return 0;
    case AUDIO_TYPE_G726:
        return Verdict(IsValidG726(words));
    case AUDIO_TYPE_AMR:
        return Verdict(IsValidAmr(words));
    case AUDIO_TYPE_PCM:
        return Verdict(IsValidPcm(words));
    default:
        return ERR_UNSUPPORTED_CODEC;
    }
}

} // namespace zt
