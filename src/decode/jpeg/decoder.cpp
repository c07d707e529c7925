/*
 * Manages JPEG contexts and turns the outcome of each marker walk into an output description.
 * JPGD_WalkMarkers does the decoding and leaves the planes and sizes in the context, from where
 * JPGD_Decode reports them without copying samples. The two plane sets take turns, changing over
 * only after a picture was delivered.
 */
#include "decode/jpeg/decoder.h"

#include <new>

#include "decode/jpeg/context.h"
#include "decode/jpeg/marker_walk.h"
#include "decode/jpeg/segments.h"

namespace zt
{
namespace
{

constexpr uint32_t kMinSide = 16;
constexpr uint32_t kMaxSide = 4096;
constexpr uint32_t kDefaultSide = 2048;

/// An interval may take one byte for each pixel of the largest frame, and this much more.
constexpr uint32_t kWorkBufferReserve = 65536;

// Does not clamp: 5000 becomes 2048, not 4096.
uint32_t SideOrDefault(uint32_t side)
{
    return side >= kMinSide && side <= kMaxSide ? side : kDefaultSide;
}

} // namespace

JpegDecContext* JPGD_Create(const JpegDecParams* params)
{
    const CpuLevel level = JPGD_GetCpuLevel();
    if (!params || level < CPU_LEVEL_CMOV)
        return nullptr;

    const uint32_t maxWidth = SideOrDefault(params->u32MaxWidth);
    const uint32_t maxHeight = SideOrDefault(params->u32MaxHeight);
    // With both sides at 4096 the work buffer limit is 16842752, so the product and the sum fit in
    // 32 bits.
    auto* const context = new (std::nothrow) JpegDecContext{
        .u32MaxWidth = maxWidth,
        .u32MaxHeight = maxHeight,
        .u32WorkBufSize = maxWidth * maxHeight + kWorkBufferReserve,
        .pfnIdct = level >= CPU_LEVEL_SSE2 ? JPGD_Idct8x8_SSE2 : JPGD_Idct8x8_C,
    };
    if (context)
        JPGD_SetDefaultTables(*context);
    return context;
}

void JPGD_Destroy(JpegDecContext* context)
{
    delete context;
}

int32_t JPGD_Decode(JpegDecContext* context, const uint8_t* data, uint32_t length, uint32_t userLow, uint32_t userHigh,
                    JpegDecOutput* output)
{
    if (!context || !data || !output)
        return JPGD_ERR_NULL;

    const JpegWalkResult walk = JPGD_WalkMarkers(*context, {data, length});
    if (!walk.bPicture)
    {
        *output = {.u32ErrorFlag = walk.bDamaged};
        // The plane set is not switched here, so the next frame reuses it and the last delivered
        // picture keeps its own.
        return JPGD_ERR_NO_FRAME;
    }

    const auto& [y, cb, cr] = context->astPlanes[context->u32CurSet];
    *output = {.pu8Y = y.Data(),
               .pu8U = cb.Data(),
               .pu8V = cr.Data(),
               .u32Width = context->u32Width,
               .u32Height = context->u32Height,
               .u32StrideY = context->u32StrideY,
               .u32StrideUV = context->u32StrideUV,
               .u32Format = context->u32Format,
               .u32ErrorFlag = walk.bDamaged,
               .u32UserLow = userLow,
               .u32UserHigh = userHigh};
    // Sets 0 and 1 alternate, so the planes handed out now are written over by the frame after
    // next at the earliest.
    context->u32CurSet ^= 1;
    return 0;
}

} // namespace zt
