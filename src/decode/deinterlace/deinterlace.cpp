#include "ztplayer/deinterlace.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "base/cpu_level.h"
#include "base/mem_util.h"
#include "decode/deinterlace/interpolate.h"
#include "decode/grey_plane.h"

struct DeintHandle
{
    zt::DeintInterpolator pfnInterpolateLine;

    /// Luma fields with their own stride, newest first.
    std::array<zt::CGreyPlane, zt::kDeintHistoryFields> apu8FieldHist;
    zt::CGreyPlane pu8ChromaU; ///< The chroma of the last first field, with its own stride.
    zt::CGreyPlane pu8ChromaV;
    zt::CAlignedBuffer<> pu8StillCount; ///< Laid out like a luma field.
};

namespace zt
{
namespace
{

constexpr char kVersion[DEINT_VERSION_SIZE] = "1.1.0.6";

constexpr size_t kLumaFieldBytes = DEINT_MAX_Y_STRIDE * DEINT_MAX_LINES;
constexpr size_t kChromaFieldBytes = DEINT_MAX_UV_STRIDE * DEINT_MAX_LINES / 2;

/// The interpolation reads one byte beyond its last row. Row 0 is never its first, so nothing is needed in front.
constexpr size_t kHistorySlack = 1;

/// At each end of an interpolated line, these samples repeat the line above.
constexpr size_t kEdgeSamples = 2;

/// The samples of a plane, in the caller's memory or in the handle.
template <typename Sample>
struct Plane
{
    Sample* samples;
    size_t stride;
    size_t width;
    size_t rows;

    Sample* Row(size_t row) const { return samples + row * stride; }

    /// With the padding, which a stored field shows when the next one is wider.
    size_t Bytes() const { return rows * stride; }
};

using InputPlane = Plane<const uint8_t>;
using OutputPlane = Plane<uint8_t>;

CpuLevel DEINT_GetCpuLevel()
{
    return CPU_GetLevel();
}

bool AllocateBuffers(DeintHandle& handle)
{
    const auto allocateField = [](CGreyPlane& field) { return field.Reserve(kLumaFieldBytes + kHistorySlack); };
    handle.pu8StillCount = CAlignedBuffer<>(kLumaFieldBytes);
    return handle.pu8StillCount && handle.pu8ChromaU.Reserve(kChromaFieldBytes) &&
           handle.pu8ChromaV.Reserve(kChromaFieldBytes) && std::ranges::all_of(handle.apu8FieldHist, allocateField);
}

bool Within(int32_t value, int32_t least, int32_t most)
{
    return value >= least && value <= most;
}

/// What a store holds, read with the geometry of the given plane.
InputPlane Stored(CGreyPlane& store, const InputPlane& like)
{
    store.Extend(like.Bytes());
    return {store.Data(), like.stride, like.width, like.rows};
}

void Keep(const InputPlane& plane, CGreyPlane& store)
{
    store.Extend(plane.Bytes());
    std::copy_n(plane.samples, plane.Bytes(), store.Data());
}

/// A field with an odd number of lines leaves the frame one chroma row more; the last row serves for that too.
void DoubleRows(const InputPlane& field, const OutputPlane& frame)
{
    for (size_t row = 0; row < frame.rows; ++row)
        std::copy_n(field.Row(std::min(row / 2, field.rows - 1)), frame.width, frame.Row(row));
}

/// The second field is already the newest of the history.
void MergeLuma(DeintHandle& handle, const InputPlane& second, const OutputPlane& frame)
{
    std::array<InputPlane, kDeintHistoryFields> fields;
    std::ranges::transform(handle.apu8FieldHist, fields.begin(),
                           [&](CGreyPlane& store) { return Stored(store, second); });
    const InputPlane& first = fields[1];

    for (size_t row = 0; row < first.rows; ++row)
    {
        const uint8_t* const above = first.Row(row);
        uint8_t* const between = frame.Row(2 * row + 1);
        std::copy_n(above, frame.width, frame.Row(2 * row));
        if (row == 0 || row == first.rows - 1)
        {
            std::copy_n(above, frame.width, between);
            continue;
        }

        const DeintLine line{.apu8History = {fields[0].Row(row), above, fields[2].Row(row), fields[3].Row(row)},
                             .stride = first.stride,
                             .pu8StillCount = handle.pu8StillCount.Data() + row * first.stride,
                             .pu8Output = between};
        handle.pfnInterpolateLine(line, 0, frame.width - frame.width % 2);
        std::copy_n(above, kEdgeSamples, between);
        std::copy_n(above + frame.width - kEdgeSamples, kEdgeSamples, between + frame.width - kEdgeSamples);
    }
}

} // namespace
} // namespace zt

using namespace zt;

int32_t VN_InitDeinterlace(DeintHandle** handle)
{
    if (!handle)
        return DEINT_ERR_NULL;
    *handle = nullptr;
    const CpuLevel level = DEINT_GetCpuLevel();
    if (level < CPU_LEVEL_SSE)
        return DEINT_ERR_INIT;

    std::unique_ptr<DeintHandle> made(new (std::nothrow) DeintHandle{
        .pfnInterpolateLine = level >= CPU_LEVEL_SSE2 ? DEINT_InterpolateLine_SSE2 : DEINT_InterpolateLine_C});
    if (!made || !AllocateBuffers(*made))
        return DEINT_ERR_INIT;
    *handle = made.release();
    return 0;
}

int32_t VN_Deinterlace(DeintHandle* handle, uint8_t* outY, uint8_t* outU, uint8_t* outV, const uint8_t* inY,
                       const uint8_t* inU, const uint8_t* inV, int32_t width, int32_t lines, int32_t inYStride,
                       int32_t inUVStride, int32_t outYStride, int32_t outUVStride, int32_t mode)
{
    if (!handle || !inY || !outY || !outU || !outV)
        return DEINT_ERR_NULL;
    if (!Within(width, DEINT_MIN_WIDTH, DEINT_MAX_WIDTH) || !Within(lines, DEINT_MIN_LINES, DEINT_MAX_LINES) ||
        !Within(inYStride, width, DEINT_MAX_Y_STRIDE) || !Within(inUVStride, width / 2, DEINT_MAX_UV_STRIDE) ||
        outYStride < width || outUVStride < width / 2)
        return DEINT_ERR_SIZE;
    if (mode != DEINT_MODE_STORE && mode != DEINT_MODE_MERGE)
        return DEINT_ERR_MODE;
    if (mode == DEINT_MODE_STORE && (!inU || !inV))
        return DEINT_ERR_NULL;

    const InputPlane y{inY, size_t(inYStride), size_t(width), size_t(lines)};
    const InputPlane u{inU, size_t(inUVStride), y.width / 2, y.rows / 2};
    const InputPlane v{inV, u.stride, u.width, u.rows};

    // The oldest field makes room for this one.
    std::rotate(handle->apu8FieldHist.begin(), handle->apu8FieldHist.end() - 1, handle->apu8FieldHist.end());
    Keep(y, handle->apu8FieldHist.front());

    if (mode == DEINT_MODE_STORE)
    {
        Keep(u, handle->pu8ChromaU);
        Keep(v, handle->pu8ChromaV);
        return 0;
    }
    DoubleRows(Stored(handle->pu8ChromaU, u), {outU, size_t(outUVStride), u.width, y.rows});
    DoubleRows(Stored(handle->pu8ChromaV, v), {outV, size_t(outUVStride), v.width, y.rows});
    MergeLuma(*handle, y, {outY, size_t(outYStride), y.width, 2 * y.rows});
    return 0;
}

int32_t VN_ReleaseDeinterlace(DeintHandle* handle)
{
    if (!handle)
        return DEINT_ERR_NULL;
    delete handle;
    return 0;
}

int32_t VN_GetVersion(char** version)
{
    if (!version || !*version)
        return DEINT_ERR_NULL;
    std::ranges::copy(kVersion, *version);
    return 0;
}
