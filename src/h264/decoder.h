// The interface of the H.264 decoder: Baseline, Main and High profile streams of I and P slices, 8-bit 4:2:0, frames
// and field pictures (no MBAFF), CAVLC and CABAC.
//
// An instance is used by one thread at a time and takes no lock for its caller. It allocates everything at creation.
#pragma once

#include <cstdint>
#include <memory>

namespace zt
{

/// Results of the entry points.
constexpr int32_t H264D_RET_PICTURE = 0;     ///< the output record holds a picture
constexpr int32_t H264D_RET_NEED_DATA = -1;  ///< H264D_Decode used up its input without a picture
constexpr int32_t H264D_RET_NO_PICTURE = -2; ///< nothing is left to flush, or H264D_DecodeFrame started no picture
constexpr int32_t H264D_RET_BAD_ARG = -3;

/// Bits of DecConfig::u32Flags.
constexpr uint32_t H264D_CFG_POC_ORDER = 0x01;     ///< output in picture order count order, not in decoding order
constexpr uint32_t H264D_CFG_WATERMARK = 0x02;     ///< extract the watermark of every picture; needs pstWmKey
constexpr uint32_t H264D_CFG_WATERMARK_OFF = 0x04; ///< overrides H264D_CFG_WATERMARK
constexpr uint32_t H264D_CFG_FIELD_OUTPUT = 0x10;  ///< deinterlace pictures that were coded as two fields
constexpr uint32_t H264D_CFG_THREADS = 0x20;       ///< four slice workers; they do not filter across slice edges

/// Bit of the flags of H264D_Decode.
constexpr uint32_t H264D_DEC_FLUSH = 0x01;

/// Values of DecPictureData::u32Kind.
constexpr uint32_t kPictureDataWatermarkTop = 0; ///< of the top field, or of the frame
constexpr uint32_t kPictureDataWatermarkBottom = 1;
constexpr uint32_t kPictureDataPrivate = 240;

constexpr uint32_t kWatermarkKeyBytes = 8;
constexpr uint32_t kWatermarkBytes = 16;

/// Bytes that travel with a picture. A watermark result is followed by a zero byte.
struct DecPictureData
{
    uint32_t u32Kind;
    uint32_t u32Len;
    const uint8_t* pu8Data;
    const DecPictureData* pstNext; ///< from the top field's watermark result to the bottom field's
};

/// The user's watermark key: u32Kind is 0 and u32Len is kWatermarkKeyBytes. H264D_Create copies the bytes.
using WmKeyDesc = DecPictureData;

/// The sizes that an instance can be created for.
constexpr uint32_t kLeastWidthMbs = 2;
constexpr uint32_t kMostWidthMbs = 352;
constexpr uint32_t kLeastHeightMbs = 6;
constexpr uint32_t kMostHeightMbs = 256;

/// What an instance is created for. Streams that are larger, or that need more reference frames, are refused.
struct DecConfig
{
    uint32_t u32WidthMbs;      ///< a value out of range means 120
    uint32_t u32HeightMbs;     ///< a value out of range means 68
    uint32_t u32RefFrames;     ///< 0 means 4; at most 16
    uint32_t u32Flags;         ///< H264D_CFG_*
    const WmKeyDesc* pstWmKey; ///< read only when the watermark check is on
};

/// The coded size of a picture and its macroblocks by kind. The two fields of a frame count together.
struct DecPictureStats
{
    uint32_t u32CodedBytes;
    uint32_t u32Intra4x4;
    uint32_t u32Intra8x8;
    uint32_t u32Intra16x16;
    uint32_t u32P16x16;
    uint32_t u32P16x8;
    uint32_t u32P8x16;
    uint32_t u32P8x8;
    uint32_t u32PSkip;
    uint32_t u32IPcm;
};

/// A decoded frame. What it points to is the decoder's, to be read only, and stays valid until the next decode call.
struct DecOutputPicture
{
    uint8_t* pu8Y;
    uint8_t* pu8U;
    uint8_t* pu8V;
    uint32_t u32Width; ///< whole macroblocks: the crop is reported, not applied
    uint32_t u32Height;
    uint32_t u32StrideY;
    uint32_t u32StrideUV;
    uint32_t u32CropLeft; ///< the four crops are in luma samples
    uint32_t u32CropRight;
    uint32_t u32CropTop;
    uint32_t u32CropBottom;
    uint32_t u32Slot;
    uint32_t u32FieldSignal; ///< while the recorder signals separate fields: 1 for an even frame_num, 2 for an odd one
    uint32_t u32Incomplete;  ///< macroblocks are missing; never set with H264D_CFG_THREADS
    uint32_t u32Idr;
    uint32_t u32UserLow; ///< the user values of the call that decoded the picture's first slice
    uint32_t u32UserHigh;
    int32_t s32Poc;
    const DecPictureData* pstData; ///< the watermark results, else the latest private data, else null
    const uint32_t* pu32Stats;     ///< the ten words of a DecPictureStats
};

struct H264DecContext;

/// Returns null for a null configuration, an unacceptable watermark key, too old a processor or lack of resources.
H264DecContext* H264D_Create(const DecConfig* config);

/// Drops the pictures that the instance still holds. Null is ignored.
void H264D_Destroy(H264DecContext* context);

/// Stream mode: takes the next bytes of an Annex B stream, cut anywhere, and returns at most one picture.
///
/// After H264D_RET_PICTURE part of the input may be unread: keep it alive and call again without data until the result
/// is H264D_RET_NEED_DATA. New data drops what was unread. Calls without data and with H264D_DEC_FLUSH end the stream
/// and return the remaining pictures, then H264D_RET_NO_PICTURE. Damaged and unsupported units are skipped silently.
int32_t H264D_Decode(H264DecContext* context, const uint8_t* data, uint32_t length, uint32_t userLow, uint32_t userHigh,
                     DecOutputPicture* picture, uint32_t flags);

/// Whole-buffer mode: decodes one access unit and returns its picture at once, or H264D_RET_NO_PICTURE.
///
/// After the first field of a pair the other field's lines are stale. Not to be mixed with H264D_Decode on one
/// instance, except for a flush before the instance is destroyed.
int32_t H264D_DecodeFrame(H264DecContext* context, const uint8_t* data, uint32_t length, uint32_t userLow,
                          uint32_t userHigh, DecOutputPicture* picture);

/// Points pu8Y of a picture just returned at a tone-mapped copy of its luma. The level has no effect.
///
/// @retval H264D_RET_BAD_ARG  a null pointer, or a picture below 97 x 33 samples; nothing is changed
int32_t H264D_EnhancePicture(H264DecContext* context, DecOutputPicture* picture, uint32_t level);

struct H264DecContextDeleter
{
    void operator()(H264DecContext* context) const { H264D_Destroy(context); }
};
using H264DecoderPtr = std::unique_ptr<H264DecContext, H264DecContextDeleter>;

} // namespace zt
