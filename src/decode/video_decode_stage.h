#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "base/frame_desc.h"
#include "base/handle.h"
#include "base/mem_util.h"
#include "base/sinks.h"
#include "decode/video_decoder.h"
#include "platform/file.h"
#include "ztplayer/deinterlace.h"

namespace zt
{

/// The player's video decoding component: it owns the decoder of the current stream and merges separate fields.
///
/// The enhancement and watermark functions may be called by any thread at any time, also from inside the sink.
/// All others are called by one thread at a time: whoever opens or closes has first stopped the thread that decodes.
/// m_mutex guards the settings and the decoder pointer; it is not held while a decoder opens, decodes or closes.
class CVideoDecodeStage
{
public:
    /// The file system receives the watermark log.
    explicit CVideoDecodeStage(IFileSystem& files = SystemFiles());
    ~CVideoDecodeStage();

    /// The setting lives in the decoder: without one nothing is kept or written, and every Open starts with it off.
    uint32_t SetEnhance(uint32_t enable, uint32_t level);
    uint32_t GetEnhance(uint32_t* enable, uint32_t* level);

    /// Both take effect at the next Open of an H.264 stream.
    void SetWatermarkKey(uint32_t enable, const std::string& key);
    void SetWatermarkLog(uint32_t enable, const std::string& path);

    /// The sink, which is borrowed, receives every picture as it was decoded: before any merging of fields.
    uint32_t SetSink(IDecodedFrameSink* sink);

    /// Replaces the decoder with one for the stream. The mode is a DecodeMode.
    ///
    /// @retval ERR_NULL_POINTER  a null record, a video type without a decoder, a watermark key that is not eight
    ///                           characters long, or too little memory
    uint32_t Open(const VideoInfo* info, uint32_t mode);
    uint32_t Close();

    /// Lends the decoder until the next Open or Close; ERR_NULL_POINTER without one.
    uint32_t GetDecoder(IVideoDecoder** decoder);

    /// IVideoDecoder::Decode and then PostProcess into the output. A picture that does not fit there is dropped, and
    /// the decoder is asked for its next one. With result 0 the output is to be shown only if its show flag says so.
    uint32_t Decode(const CFrameDesc* input, CDecFrameDesc* output, uint32_t flags);
    uint32_t Flush();

    /// CopyPicture for a frame, DeinterlacePicture for a field.
    uint32_t PostProcess(const CDecFrameDesc* picture, CDecFrameDesc* output);

    /// Copies the planes and the attached data into an output that owns a buffer; ERR_NO_BUFFER when they do not fit.
    /// An output without a buffer is made to describe the picture where it lies.
    static uint32_t CopyPicture(const CDecFrameDesc* picture, CDecFrameDesc* output);

    /// Keeps a first field, and clears the output's show flag. A second field completes a frame of twice the lines,
    /// in the output's buffer or else in one of the stage. A field that cannot be merged goes through CopyPicture.
    ///
    /// @retval ERR_OPERATE_FAILED  no memory for the stage's buffer
    uint32_t DeinterlacePicture(const CDecFrameDesc* field, CDecFrameDesc* output);

private:
    struct WatermarkSetting
    {
        uint32_t u32Enable = 0;
        std::string text;
    };

    void InstallDecoder(uint32_t videoType, uint32_t mode);
    IVideoDecoder* Decoder();
    std::span<uint8_t> MergeBuffer();
    bool Merge(const CDecFrameDesc& field, const DecPicture& frame);

    IFileSystem& m_files;
    Handle<DeintHandle, VN_ReleaseDeinterlace> m_deinterlacer; ///< Null when it could not be made.
    CAlignedBuffer<> m_mergeBuffer;                            ///< Made when first needed.

    std::mutex m_mutex;
    std::unique_ptr<IVideoDecoder> m_decoder;
    IDecodedFrameSink* m_sink = nullptr;
    WatermarkSetting m_watermarkKey;
    WatermarkSetting m_watermarkLog{.text = kDefaultWatermarkLogPath};
};

} // namespace zt
