/*
 * Translates the fields of an AudioFormat into codec modes, AMR frame sizes and a PCM layout. The
 * functions are lookups that keep no state; AmrModeOf and IsAmrSpeechFrameSize share one constant
 * table.
 */
#include "audio/coded_format.h"

#include <algorithm>
#include <array>
#include <climits>

namespace zt
{
namespace
{

/// By AmrMode, in the storage format.
constexpr std::array<uint32_t, 8> kAmrFrameSizes = {13, 14, 16, 18, 20, 21, 27, 32};
constexpr uint32_t kAmrFramesPerSecond = 50;

std::optional<VoiceMode> G726ModeOf(uint32_t bitRate)
{
    switch (bitRate)
    {
    case 16000:
        return VOICE_MODE_G726_16_MSB;
    case 24000:
        return VOICE_MODE_G726_24_MSB;
    case 32000:
        return VOICE_MODE_G726_32_MSB;
    case 40000:
        return VOICE_MODE_G726_40_MSB;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<VoiceMode> VoiceModeOf(const AudioFormat& format)
{
    switch (format.u32AudioType)
    {
    case AUDIO_TYPE_G711A:
        return VOICE_MODE_G711A;
    case AUDIO_TYPE_G711U:
        return VOICE_MODE_G711U;
    case AUDIO_TYPE_ADPCM:
        return VOICE_MODE_DVI4;
    case AUDIO_TYPE_G726:
        return G726ModeOf(format.u32BitRate);
    default:
        return std::nullopt;
    }
}

AmrMode AmrModeOf(const AudioFormat& format)
{
    for (size_t mode = 0; mode < kAmrFrameSizes.size(); ++mode)
    {
        // The rate counts whole stored bytes, first byte and padding included: mode 7 has 32 * 8 *
        // 50 = 12800 bit/s. A nominal codec rate such as 4750 matches no entry and gets
        // AMR_MODE_MR122.
        if (format.u32BitRate == kAmrFrameSizes[mode] * CHAR_BIT * kAmrFramesPerSecond)
            return static_cast<AmrMode>(mode);
    }
    return AMR_MODE_MR122;
}

bool IsAmrSpeechFrameSize(uint32_t bytes)
{
    // Binary search needs the table in ascending order.
    return std::ranges::binary_search(kAmrFrameSizes, bytes);
}

AudioFormat PcmFormatOf(const AudioFormat& format)
{
    constexpr uint32_t kSampleBytes = sizeof(int16_t);
    // Sample size and bit rate are computed, not taken from the input, whose values may describe
    // coded data. 8000 Hz mono gives a block align of 2 and 128000 bit/s.
    const uint32_t blockAlign = kSampleBytes * format.u32Channels;
    return {.u32AudioType = AUDIO_TYPE_PCM,
            .u32SampleRate = format.u32SampleRate,
            .u32BitsPerSample = kSampleBytes * CHAR_BIT,
            .u32BitRate = format.u32SampleRate * blockAlign * CHAR_BIT,
            .u32BlockAlign = blockAlign,
            .u32Channels = format.u32Channels};
}

} // namespace zt
