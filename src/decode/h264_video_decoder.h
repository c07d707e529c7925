#pragma once

#include <atomic>

#include "decode/video_decoder.h"
#include "decode/watermark_log.h"
#include "h264/decoder.h"
#include "platform/file.h"

namespace zt
{

/// H.264, with the optional picture enhancement and watermark check. Of a stream's crop only the bottom is applied.
class CH264VideoDecoder final : public IVideoDecoder
{
public:
    /// The mode is a DecodeMode. The file system receives the watermark log.
    explicit CH264VideoDecoder(uint32_t mode, IFileSystem& files = SystemFiles()) : m_mode(mode), m_files(files) {}

    uint32_t GetEnhance(uint32_t* enable, uint32_t* level) override;
    uint32_t SetEnhance(uint32_t enable, uint32_t level) override;
    uint32_t Open(const VideoInfo* info) override;
    uint32_t Close() override;
    uint32_t Decode(const CFrameDesc* input, CDecFrameDesc* output, uint32_t flags) override;
    uint32_t Flush() override;

    void SetWatermarkKey(uint32_t enable, const std::string& key) override;
    void SetWatermarkLog(uint32_t enable, const std::string& path) override;

    /// Gives the length of the result that was logged last. The text is left alone.
    uint32_t GetWatermarkResult(uint32_t* length, std::string* text) override;

private:
    static constexpr uint32_t kDefaultEnhanceLevel = 40;

    int32_t NextPicture(const FrameInfo& frame, uint32_t flags, DecOutputPicture& picture);

    const uint32_t m_mode;
    IFileSystem& m_files;
    H264DecoderPtr m_context;

    bool m_checkWatermark = false;
    bool m_logWatermark = false;
    std::string m_key;
    std::string m_logPath = kDefaultWatermarkLogPath;
    CWatermarkLog m_log;
    uint32_t m_resultLength = 0;

    std::atomic<uint32_t> m_enhance = 0;
    std::atomic<uint32_t> m_enhanceLevel = kDefaultEnhanceLevel;
};

} // namespace zt
