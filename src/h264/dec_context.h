// The decoder instance. All of it belongs to the caller's thread, except what CSliceWorkers says.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "h264/pictures/dpb.h"
#include "h264/pictures/frame_pool.h"
#include "h264/pictures/picture_order.h"
#include "h264/post/field_output.h"
#include "h264/post/watermark.h"
#include "h264/slice_workers.h"
#include "h264/syntax/nal_reader.h"
#include "h264/syntax/parameter_set_parser.h"

namespace zt
{

enum class H264Readiness
{
    NeedsSps,
    NeedsPps,
    NeedsIntraSlice,
    Decoding
};

/// What the recorder's private messages have said.
struct H264PrivateState
{
    bool bSeparateFields;
    DecPictureData stData; ///< of kind kPictureDataPrivate once a data message has come
    std::array<uint8_t, UINT8_MAX> au8Data;
};

/// The decode call in progress.
struct H264CallState
{
    uint32_t u32UserLow;
    uint32_t u32UserHigh;
    bool bPictureStarted;
};

struct H264DecContext
{
    /// Throws when memory or threads run out. A watermark key that is needed has been checked.
    H264DecContext(const DecConfig& config, const H264KernelTable& kernels);

    const H264Capacity stCapacity;
    H264CallState stCall{};
    bool bFlushed = false;

    CAlignedBuffer<> nalBuffer;
    H264NalReader stNalReader;
    H264Readiness eReadiness = H264Readiness::NeedsSps;
    H264ParameterSets stSets;
    H264PrivateState stPrivate{};
    H264SliceHeader stHeader{};

    CFramePool stPool;
    H264Dpb stDpb;
    H264PocState stPoc{};
    bool bLastHasMmco5 = false;
    std::optional<H264CurrentPicture> stCurrent;

    CFrameBlock stSpareFrame; ///< receives the results of the field output stage and of the enhancement
    std::unique_ptr<H264FieldOutputState> pstFieldOutput;
    std::unique_ptr<H264WmState> pstWatermark;

    // One of the two decodes the slice data. The workers come last, so that they end before anything they use.
    std::unique_ptr<H264SliceContext> pstSliceContext;
    std::unique_ptr<CSliceWorkers> pstWorkers;
};

} // namespace zt
