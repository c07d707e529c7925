#pragma once

#include <cstdint>

#include "base/cpu_level.h"
#include "base/handle.h"

// The decoder for the frames of a Motion-JPEG stream: baseline sequential images of ITU-T T.81 with one grey
// component, or with three components in one interleaved scan. One thread at a time uses a context.

namespace zt
{

constexpr int32_t JPGD_ERR_NO_FRAME = -1;
constexpr int32_t JPGD_ERR_NULL = -2;

enum JpegChromaFormat : uint32_t
{
    JPEG_FMT_420 = 0,
    JPEG_FMT_422 = 1,
    JPEG_FMT_444 = 2,
    JPEG_FMT_440 = 3,
    JPEG_FMT_GRAY = 4,
    JPEG_FMT_NONE = 5
};

/// The largest frame to be decoded. A value outside 16 to 4096 means 2048.
struct JpegDecParams
{
    uint32_t u32MaxWidth;
    uint32_t u32MaxHeight;
};

/// A decoded frame. Its planes hold whole MCUs, and stay as they are while the next frame is decoded.
struct JpegDecOutput
{
    uint8_t* pu8Y = nullptr;
    uint8_t* pu8U = nullptr; ///< After a grey frame, the chroma planes and their stride mean nothing.
    uint8_t* pu8V = nullptr;
    uint32_t u32Width = 0;
    uint32_t u32Height = 0;
    uint32_t u32StrideY = 0;
    uint32_t u32StrideUV = 0;
    JpegChromaFormat u32Format = JPEG_FMT_NONE;
    uint32_t u32ErrorFlag = 0; ///< 1 when some entropy-coded interval stopped on bad data.
    uint32_t u32UserLow = 0;
    uint32_t u32UserHigh = 0;
};

struct JpegDecContext;

inline CpuLevel JPGD_GetCpuLevel()
{
    return CPU_GetLevel();
}

/// Null for null parameters, too old a processor or too little memory.
///
/// The maxima cost nothing: buffers are made for the frames that come, and again only when a frame outgrows them.
/// Planes for the largest frame would leave a 32-bit process no room for sixteen players.
JpegDecContext* JPGD_Create(const JpegDecParams* params);

/// Null is ignored.
void JPGD_Destroy(JpegDecContext* context);

/// Decodes one whole frame; the two user words come back in the output.
///
/// Damage inside the entropy-coded data does not fail a frame: the rest of that interval keeps the samples of the
/// frame before last, or mid-grey. Tables outlive their frame, and are those of Annex K until a frame brings its own.
///
/// @retval JPGD_ERR_NO_FRAME  no scan was reached, the coding is not supported or memory is short; the output is
/// emptied
/// @retval JPGD_ERR_NULL      a null pointer; the output is untouched
int32_t JPGD_Decode(JpegDecContext* context, const uint8_t* data, uint32_t length, uint32_t userLow, uint32_t userHigh,
                    JpegDecOutput* output);

using JpegDecoderPtr = Handle<JpegDecContext, JPGD_Destroy>;

} // namespace zt
