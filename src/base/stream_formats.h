#pragma once

#include <cstdint>

#include "base/bytes.h"

// The two format blocks that AVI and ASF both use to describe a stream.

namespace zt
{

/// No video frame that the live input cuts, a recording holds or a file reader delivers is longer.
constexpr uint32_t kMaxFrameBytes = 4'713'984;

/// BITMAPINFOHEADER, with one plane and without resolution or palette.
struct BitmapFormat
{
    static constexpr uint32_t kBytes = 40;

    uint32_t u32Width = 0;
    uint32_t u32Height = 0;
    uint16_t u16BitCount = 0;
    uint32_t u32Compression = 0; ///< A FourCC.
    uint32_t u32ImageBytes = 0;

    static BitmapFormat Read(CByteReader& reader);
    void Write(CByteWriter& writer) const;
};

/// WAVEFORMATEX without codec data. Reading stops before the count of those bytes, which old files leave out.
struct WaveFormat
{
    static constexpr uint32_t kBytes = 18;

    uint16_t u16FormatTag = 0;
    uint16_t u16Channels = 0;
    uint32_t u32SampleRate = 0;
    uint32_t u32BytesPerSecond = 0;
    uint16_t u16BlockAlign = 0;
    uint16_t u16BitsPerSample = 0;

    static WaveFormat Read(CByteReader& reader);
    void Write(CByteWriter& writer) const;
};

} // namespace zt
