/*
 * Puts the H264D_ functions behind the player's decoder interface. Open makes a context from the
 * picture size and the stored watermark settings, Decode passes one input to it and hands on at
 * most one picture, and Close frees it. The watermark setters only store their values, which the
 * next Open reads, while the enhancement settings are read again for each picture. Without a
 * context, Decode and Flush return ERR_NULL_POINTER.
 */
#include "decode/h264_video_decoder.h"

#include <algorithm>

#include "base/bytes.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

constexpr uint32_t kMacroblockSide = 16;

/// What the recorders' streams use.
constexpr uint32_t kReferenceFrames = 2;

// A partly covered macroblock counts as a whole one: 1080 samples round up to 1088 and give 68.
uint32_t Macroblocks(uint32_t samples)
{
    return RoundUp(samples, kMacroblockSide) / kMacroblockSide;
}

DecPicture Describe(const DecOutputPicture& decoded)
{
    // The crop is capped at the height, since a larger one would wrap the unsigned difference to a
    // huge value. A height of 1088 with a crop of 8 gives 1080.
    DecPicture picture{.pu8Y = decoded.pu8Y,
                       .pu8U = decoded.pu8U,
                       .pu8V = decoded.pu8V,
                       .u32Width = decoded.u32Width,
                       .u32Height = decoded.u32Height - std::min(decoded.u32CropBottom, decoded.u32Height),
                       .u32StrideY = decoded.u32StrideY,
                       .u32StrideUV = decoded.u32StrideUV,
                       .u32TimeLow = decoded.u32UserLow,
                       .u32TimeHigh = decoded.u32UserHigh};
    if (decoded.pstData)
    {
        picture.u32DataLen = decoded.pstData->u32Len;
        picture.pu8Data = const_cast<uint8_t*>(decoded.pstData->pu8Data);
    }
    return picture;
}

} // namespace

uint32_t CH264VideoDecoder::GetEnhance(uint32_t* enable, uint32_t* level)
{
    *enable = m_enhance;
    *level = m_enhanceLevel;
    return 0;
}

uint32_t CH264VideoDecoder::SetEnhance(uint32_t enable, uint32_t level)
{
    // The level goes first: Decode reads the switch before the level, so once it sees the switch
    // set here it also sees this level or a later one.
    m_enhanceLevel = level;
    m_enhance = enable;
    return 0;
}

uint32_t CH264VideoDecoder::Open(const VideoInfo* info)
{
    // Must stay alive until H264D_Create returns, as the configuration only points to it.
    const WmKeyDesc key{.u32Len = static_cast<uint32_t>(m_key.size()),
                        .pu8Data = reinterpret_cast<const uint8_t*>(m_key.data())};
    DecConfig config{.u32WidthMbs = Macroblocks(info->u32Width),
                     .u32HeightMbs = Macroblocks(info->u32Height),
                     .u32RefFrames = kReferenceFrames,
                     .u32Flags = H264D_CFG_THREADS};
    if (m_checkWatermark)
    {
        config.u32Flags |= H264D_CFG_WATERMARK;
        config.pstWmKey = &key;
        if (m_logWatermark)
            m_log.Open(m_files, m_logPath);
    }
    m_context.reset(H264D_Create(&config));
    return m_context ? 0 : ERR_NULL_POINTER;
}

// Nothing is flushed first: the pictures would only be thrown away, and the last input may be gone by now.
uint32_t CH264VideoDecoder::Close()
{
    m_log.Close();
    m_context.reset();
    return 0;
}

uint32_t CH264VideoDecoder::Decode(const CFrameDesc* input, CDecFrameDesc* output, uint32_t flags)
{
    if (!input || !output || !m_context)
        return ERR_NULL_POINTER;

    DecOutputPicture decoded{};
    if (const int32_t result = NextPicture(input->info, flags, decoded); result != H264D_RET_PICTURE)
        return result == H264D_RET_NO_PICTURE ? ERR_DEC_NO_OUTPUT : ERR_UNSPECIFIED;

    if (m_log.IsOpen())
    {
        m_log.Write(decoded);
        m_resultLength = decoded.pstData ? decoded.pstData->u32Len : 0;
    }

    // A picture that the enhancer refuses is delivered as it is.
    if (m_enhance != 0)
        H264D_EnhancePicture(m_context.get(), &decoded, m_enhanceLevel);

    output->picture = Describe(decoded);
    // The time is the one that came back with the picture, not that of this input, because a
    // picture may come out later than the input that held it.
    output->info.s64Time = static_cast<int64_t>(JoinWords(decoded.u32UserLow, decoded.u32UserHigh));
    output->info.u32KeyFlag = decoded.u32FieldSignal;
    output->info.u32Show = input->info.u32Show;
    DeliverPicture(&output->picture, 0);
    return 0;
}

int32_t CH264VideoDecoder::NextPicture(const FrameInfo& frame, uint32_t flags, DecOutputPicture& picture)
{
    const uint32_t timeLow = LowWord(frame.s64Time);
    const uint32_t timeHigh = HighWord(frame.s64Time);
    if (m_mode == DECODE_MODE_FRAME)
        return H264D_DecodeFrame(m_context.get(), frame.pu8Data, frame.u32Length, timeLow, timeHigh, &picture);
    return H264D_Decode(m_context.get(), frame.pu8Data, frame.u32Length, timeLow, timeHigh, &picture, flags);
}

uint32_t CH264VideoDecoder::Flush()
{
    if (!m_context)
        return ERR_NULL_POINTER;
    DecOutputPicture dropped{};
    // Each call without data draws out one held picture; the first result of any other kind, an
    // error included, ends the loop.
    while (H264D_Decode(m_context.get(), nullptr, 0, 0, 0, &dropped, H264D_DEC_FLUSH) == H264D_RET_PICTURE)
    {
    }
    return 0;
}

void CH264VideoDecoder::SetWatermarkKey(uint32_t enable, const std::string& key)
{
    m_checkWatermark = enable == kWatermarkOn;
    m_key = key;
}

void CH264VideoDecoder::SetWatermarkLog(uint32_t enable, const std::string& path)
{
    m_logWatermark = enable == kWatermarkOn;
    m_logPath = path;
}

// Only a picture decoded while the log is open updates this length; one without watermark data
// sets it to 0.
uint32_t CH264VideoDecoder::GetWatermarkResult(uint32_t* length, std::string*)
{
    *length = m_resultLength;
    return 0;
}

} // namespace zt
