#pragma once

#include <cstdint>

namespace zt
{

/// The video stream of a file to be written.
struct AsfVideoParams
{
    uint32_t codecId = 0; ///< An AsfCodecId: H.264, MPEG-4 or Motion-JPEG.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitCount = 0;
    uint32_t bitRate = 0;
    uint32_t frameRate = 0;
    const uint8_t* privateData = nullptr; ///< Checked against its length, but not stored.
    uint32_t privateLength = 0;
};

/// The audio stream of a file to be written.
struct AsfAudioParams
{
    uint32_t codecId = 0; ///< An AsfCodecId: G.726, G.711, PCM or AMR.
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t privateLength = 0;
    const uint8_t* privateData = nullptr; ///< Checked against its length, but not stored.
};

namespace asf
{

/// 0, ASF_ERR_INVALID_ARG for a value out of range, or ASF_ERR_NO_STREAM for a codec that is not written.
uint32_t Validate(const AsfVideoParams& video);
uint32_t Validate(const AsfAudioParams& audio);

/// The streams of a file. A stream that the file does not have has the number 0.
struct Profile
{
    uint32_t videoStream = 0;
    uint32_t audioStream = 0;
    AsfVideoParams video;
    AsfAudioParams audio;

    uint32_t StreamCount() const { return (videoStream != 0) + (audioStream != 0); }
};

} // namespace asf
} // namespace zt
