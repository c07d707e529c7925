#pragma once

#include <cstdint>
#include <string>

#include "base/frame_desc.h"
#include "base/sinks.h"
#include "ztplayer/types.h"

namespace zt
{

/// How the coded video reaches a decoder. Only H.264 tells the two apart.
enum DecodeMode : uint32_t
{
    DECODE_MODE_STREAM = 0, ///< A byte stream, cut anywhere: a picture comes out once the next one has begun.
    DECODE_MODE_FRAME = 1   ///< One whole frame per call, whose picture comes out at once.
};

/// The flags of a Decode call.
enum DecodeFlag : uint32_t
{
    DECODE_FLAG_NONE = 0,
    DECODE_FLAG_FLUSH = 1 ///< The data has ended: give out the pictures that are still held.
};

/// The value of a watermark switch that turns it on. Any other value means off.
constexpr uint32_t kWatermarkOn = 1;
constexpr const char* kDefaultWatermarkLogPath = "D:\\WATERMARK";

/// Turns coded frames into 4:2:0 pictures in memory of its own.
///
/// GetEnhance and SetEnhance may be called by any thread at any time; all else by one thread at a time.
class IVideoDecoder
{
public:
    virtual ~IVideoDecoder() = default;

    /// A decoder without enhancement writes nothing and ignores the setting.
    virtual uint32_t GetEnhance(uint32_t* enable, uint32_t* level) = 0;
    virtual uint32_t SetEnhance(uint32_t enable, uint32_t level) = 0;

    /// After a failure, which is ERR_NULL_POINTER, every Decode gives that code too.
    virtual uint32_t Open(const VideoInfo* info) = 0;
    virtual uint32_t Close() = 0;

    /// Decodes a frame; one without data asks for a picture from earlier input, whose bytes must still be there.
    ///
    /// With result 0 the picture has been delivered to the sink, and the output describes it until the next call:
    /// its DecPicture, its time, its FieldSignal in u32KeyFlag, and the input's show flag.
    ///
    /// @retval ERR_DEC_NO_OUTPUT  a flush found nothing left, or a whole H.264 frame held no picture
    /// @retval ERR_UNSPECIFIED    no picture for any other reason, such as a stream that needs more data
    /// @retval ERR_NULL_POINTER   a null argument, or the decoder is not open
    virtual uint32_t Decode(const CFrameDesc* input, CDecFrameDesc* output, uint32_t flags) = 0;

    /// Drops the pictures that are still held, without delivering them.
    virtual uint32_t Flush() = 0;

    /// The sink is borrowed and may be null.
    uint32_t SetSink(IDecodedFrameSink* sink)
    {
        m_sink = sink;
        return 0;
    }

    uint32_t DeliverPicture(const DecPicture* picture, uint32_t argument)
    {
        return m_sink ? m_sink->OnDecodedFrame(picture, argument) : 0;
    }

    /// The two watermark settings take effect at the next Open. A decoder without the check ignores them.
    virtual void SetWatermarkKey(uint32_t /*enable*/, const std::string& /*key*/) {}
    virtual uint32_t GetWatermarkResult(uint32_t* /*length*/, std::string* /*text*/) { return 0; }
    virtual void SetWatermarkLog(uint32_t /*enable*/, const std::string& /*path*/) {}

private:
    IDecodedFrameSink* m_sink = nullptr;
};

} // namespace zt
