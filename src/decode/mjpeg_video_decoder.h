#pragma once

#include "base/mem_util.h"
#include "decode/jpeg/decoder.h"
#include "decode/video_decoder.h"

namespace zt
{

/// Motion-JPEG: every frame is one whole image. Whatever its sampling, the picture is delivered as 4:2:0.
/// Memory is obtained as the pictures need it; a picture for which there is none is lost, and the next one tries again.
class CMjpegVideoDecoder final : public IVideoDecoder
{
public:
    uint32_t GetEnhance(uint32_t*, uint32_t*) override { return 0; }
    uint32_t SetEnhance(uint32_t, uint32_t) override { return 0; }
    uint32_t Open(const VideoInfo* info) override;
    uint32_t Close() override;
    uint32_t Decode(const CFrameDesc* input, CDecFrameDesc* output, uint32_t flags) override;
    uint32_t Flush() override { return 0; }

private:
    /// Makes the image 4:2:0; false when memory is short.
    bool ConvertChroma(JpegDecOutput& image);

    JpegDecoderPtr m_context;

    /// The chroma of images that are not 4:2:0. It cannot be converted in place: the decoder conceals damage with what
    /// its planes still hold.
    CAlignedBuffer<> m_chroma;
};

} // namespace zt
